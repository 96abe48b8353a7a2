#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace localbackend {

/// The one JSON type of the server: keeps key order, so rows come back in
/// column order and echoed maps look like what the client sent.
using Json = nlohmann::ordered_json;

/// Parses `text` as JSON, refusing documents nested deeper than `maxDepth`
/// (a deep enough document would exhaust the stack when written back out).
/// Throws Json::exception on malformed or over-deep input.
Json parseJsonLimited(const std::string& text, int maxDepth = 64);

} // namespace localbackend
