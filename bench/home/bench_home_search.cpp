// Prints how long the home screen takes to narrow 10,000 tasks as a search
// is typed letter by letter and as deadline filters are switched, and how
// long the list then takes to redraw. Run it with QT_QPA_PLATFORM=offscreen.
#include "app/main/AppEntry.h"
#include "app/screens/HomeTaskFilter.h"
#include "app/widgets/TaskListModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Matches the count stated in the file's header comment; `manyTasks` reserves this many and the
// header row prints it.
constexpr int kTaskCount = 10000;

// Derives every field from the index i, so runs are comparable. For example, i = 7 gives name
// "viagem 7", category Trabalho, no notes, a deadline 23 days ago, priority 3 and status Done.
// Every fifth task has no deadline, and the others fall between 30 days before and 30 days after
// `now`.
QList<Task> manyTasks(const QDateTime& now) {
    static const QStringList words{u"relatório"_s, u"reunião"_s, u"compras"_s, u"casa"_s,
                                   u"pagar"_s,     u"ligar"_s,   u"estudar"_s, u"viagem"_s};
    static const QStringList categories{u"Geral"_s, u"Casa"_s, u"Trabalho"_s, u"Estudos"_s};
    QList<Task> tasks;
    tasks.reserve(kTaskCount);
    for (int i = 0; i < kTaskCount; ++i) {
        Task::Fields fields;
        fields.id = QString::number(i);
        fields.name = words[i % words.size()] + u' ' + QString::number(i);
        fields.category = categories[(i / 3) % categories.size()];
        fields.notes = i % 4 == 0 ? u"Lembrar de levar os documentos"_s : QString();
        if (i % 5 != 0)
            fields.deadline = now.addSecs(static_cast<qint64>((i % 61) - 30) * 86400);
        fields.priority = 1 + i % 5;
        fields.manualOrder = i;
        // Spreads the added dates over the last 0 to 89 days.
        fields.dateAdded = now.addDays(-(i % 90));
        fields.status = i % 7 == 0 ? TaskStatus::Done : TaskStatus::Pending;
        tasks.append(Task(fields));
    }
    return tasks;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    AppEntry::prepareProcess();
    QTextStream out(stdout);
    const QDateTime now = QDateTime::currentDateTime();
    const QList<Task> tasks = manyTasks(now);

    TaskListModel model;
    // Fills the model with all tasks before the window exists, so the first frame shows the full
    // list.
    model.setTasks(tasks, now);

    QQmlApplicationEngine engine;
    AppEntry::configureEngine(engine);
    QQmlComponent component(&engine);
    // An inline window wrapping the list. The alias lifts the list's `tasks` property to the root
    // so it can be set below.
    component.setData("import QtQuick\nimport Velmar\nWindow { width: 420; height: 860; visible: "
                      "true; property alias tasks: list.tasks\n TaskListView { id: list; "
                      "anchors.fill: parent } }",
                      QUrl::fromLocalFile(u"/bench/home/List.qml"_s));
    std::unique_ptr<QObject> root(component.create());
    // A failed `create` returns null, and the cast of null is null, so this one check covers both
    // a load failure and a root that is not a window.
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        out << "the list could not be loaded: " << component.errorString() << "\n";
        return 1;
    }
    window->setProperty("tasks", QVariant::fromValue(&model));
    // Renders the full list once before timing starts, so the first measured redraw is not also
    // the first frame.
    window->grabWindow();

    out << "tasks: " << kTaskCount << "\n";
    out << "step                      visible   filter ms   model ms   redraw ms\n";
    // Times three phases with one restarted timer: filtering the full list, replacing the model's
    // rows and rendering through `grabWindow`. Nanoseconds divided by 1e6 give fractional
    // milliseconds. The field widths match the header columns, and the width is reset to 0 so the
    // newline is not padded.
    auto measure = [&](const QString& step, const QString& search,
                       std::optional<HomeTaskFilter::Deadline> range) {
        QElapsedTimer timer;
        timer.start();
        const QList<Task> shown = HomeTaskFilter::apply(tasks, search, range, now);
        const double filterMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        model.setTasks(shown, now);
        const double modelMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        window->grabWindow();
        const double redrawMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        out << qSetFieldWidth(26) << Qt::left << step << qSetFieldWidth(10) << Qt::right
            << shown.size() << qSetFieldWidth(12) << QString::number(filterMs, 'f', 2)
            << qSetFieldWidth(11) << QString::number(modelMs, 'f', 2) << qSetFieldWidth(12)
            << QString::number(redrawMs, 'f', 2) << qSetFieldWidth(0) << "\n";
    };

    QString typed;
    // Twelve steps, one per character of "relatório 12": "r", "re" and so on up to the full text.
    for (const QChar letter : u"relatório 12"_s) {
        typed.append(letter);
        measure(u"type \"%1\""_s.arg(typed), typed, std::nullopt);
    }
    // Erases back one character at a time. The last step measures the empty search.
    while (!typed.isEmpty()) {
        typed.chop(1);
        measure(u"erase to \"%1\""_s.arg(typed), typed, std::nullopt);
    }
    const QStringList labels = HomeTaskFilter::deadlineLabels();
    // One step per deadline filter with an empty search; each label shares its index with
    // `deadlineFromIndex`.
    for (int i = 0; i < HomeTaskFilter::kDeadlineCount; ++i)
        measure(u"filter %1"_s.arg(labels[i]), {}, HomeTaskFilter::deadlineFromIndex(i));
    measure(u"no filter"_s, {}, std::nullopt);
    // Returns without entering the event loop; all work is done by the direct calls above.
    return 0;
}
