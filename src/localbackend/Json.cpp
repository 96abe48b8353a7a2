/*
 * Parses JSON through nlohmann's parser callback and throws as soon as an object or array opens
 * deeper than the given limit.
 */
#include "localbackend/Json.h"

namespace localbackend {

Json parseJsonLimited(const std::string& text, int maxDepth) {
    const Json::parser_callback_t guard = [maxDepth](int depth, Json::parse_event_t event, Json&) {
        if (depth > maxDepth && (event == Json::parse_event_t::object_start ||
                                 event == Json::parse_event_t::array_start))
            throw Json::other_error::create(501, "nested too deeply", nullptr);
        return true;
    };
    return Json::parse(text, guard);
}

} // namespace localbackend
