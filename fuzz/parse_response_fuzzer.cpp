// Feeds arbitrary replies to the assistant's reply parser. It must never
// crash, and what it returns must keep the promises callers rely on.
#include "app/services/GroqResponseParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const GroqResponse response = GroqResponseParser::parse(reply);

    // Blocks are only ever removed, and the text is trimmed.
    if (response.text.size() > reply.size() || response.text != response.text.trimmed())
        std::abort();
    for (const QString& id : response.deleteIds)
        if (id.isEmpty())
            std::abort();
    for (const MoveAction& move : response.moveActions)
        if (move.id.isEmpty() || move.newCategory.isEmpty())
            std::abort();
    for (const EditAction& edit : response.editActions)
        if (edit.id.isEmpty() || (edit.clearDeadline && edit.deadline))
            std::abort();
    for (const SubtaskAction& add : response.subtaskActions)
        if (add.id.isEmpty() || add.subtasks.isEmpty())
            std::abort();
    for (const TaskAction& create : response.taskActions)
        if (create.deadline && !create.deadline->isValid())
            std::abort();
    return 0;
}
