// JSON texts as the settings write them: compact or pretty, object members in ascending byte
// order of their names, numbers through the base writers; and the small text rules the
// checks share (exact value equality, character counts, white space).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/base.h"

namespace navorin::settings {

using Json = nlohmann::json;

// Compact text: no white space; integers as integers, other numbers shortest with "5.0"
// for whole ones.
void append_compact_json(std::string& out, const Json& v);
std::string compact_json(const Json& v);

// Pretty text: two spaces per level, "name": value, [] and {} for empty ones, no final
// line break.
std::string pretty_json(const Json& v);

// Equality that keeps integers and floating-point numbers apart: 5 differs from 5.0.
bool json_exactly_equal(const Json& a, const Json& b);

// Parses one whole text; nothing when it is not JSON or nests too deep (base/json_read.h).
std::optional<Json> parse_json(std::string_view text);

// The value of a JSON integer when it lies in [lo, hi]; floating-point numbers never do.
std::optional<std::int64_t> json_integer_in(const Json& v, std::int64_t lo, std::int64_t hi);

// Unicode scalar values in a UTF-8 text.
std::size_t count_characters(std::string_view utf8);

}  // namespace navorin::settings
