/*
 * Appends a parsed JSON value to a text buffer by recursing through arrays and objects, one stack
 * level per nesting level, so the input's depth must be bounded beforehand. All output goes to the
 * end of the caller's string, and json_value_text starts from an empty one.
 */
#include "base/json_value.h"

#include <array>
#include <charconv>

#include "base/base.h"

namespace navorin {

namespace {
template <typename Int>
void append_integer(std::string& out, Int v) {
  // The longest 64-bit integer takes 20 characters, so to_chars can't run out of room and its
  // error code isn't checked.
  std::array<char, 24> buf;
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  out.append(buf.data(), r.ptr);
}
}  // namespace

void append_json_value(std::string& out, const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case T::number_integer: append_integer(out, v.get<std::int64_t>()); break;
    // Read as unsigned, since 18446744073709551615 would come out as -1 through the signed branch.
    case T::number_unsigned: append_integer(out, v.get<std::uint64_t>()); break;
    case T::number_float: append_json_number(out, v.get<double>()); break;
    case T::string: append_json_string(out, v.get_ref<const std::string&>()); break;
    case T::array: {
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        append_json_value(out, item);
      }
      out += ']';
      break;
    }
    case T::object: {
      // nlohmann::json keeps its members in a std::map: ascending byte order already.
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, it.key());
        out += ':';
        append_json_value(out, it.value());
      }
      out += '}';
      break;
    }
    // Binary and discarded values also end up here.
    default: out += "null"; break;
  }
}

std::string json_value_text(const nlohmann::json& v) {
  std::string out;
  append_json_value(out, v);
  return out;
}

}  // namespace navorin
