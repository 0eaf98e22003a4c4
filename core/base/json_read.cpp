/*
 * Turns both failures, too much depth and bad syntax, into error results; the parser runs with
 * exceptions off and marks bad text as discarded instead.
 */
#include "base/json_read.h"

namespace navorin {

std::string json_nesting_message(int limit) { return "it nests deeper than " + std::to_string(limit) + " levels"; }

Result<nlohmann::json> parse_outside_json(std::string_view text, int limit) {
  if (json_nested_deeper(text, limit)) return make_error(json_nesting_message(limit));
  auto v = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (v.is_discarded()) return make_error("it isn't JSON");
  return v;
}

}  // namespace navorin
