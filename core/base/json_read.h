// A depth-checked parse for JSON that comes from outside the program (files, servers, stored
// values): every level costs stack in each recursive walk that follows (copies, writers,
// checks), so a text nested deeper than kJsonDepthLimit is refused before it is parsed.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/base.h"

namespace navorin {

// "it nests deeper than {limit} levels"
std::string json_nesting_message(int limit = kJsonDepthLimit);

// Parses one whole text. The error reads "it nests deeper than 128 levels" or "it isn't JSON".
Result<nlohmann::json> parse_outside_json(std::string_view text, int limit = kJsonDepthLimit);

}  // namespace navorin
