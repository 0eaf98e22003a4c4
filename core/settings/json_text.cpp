/*
 * Writes, parses and compares JSON values and counts characters, with no state kept between calls.
 * Both writers end in append_json_value: compact text goes straight there, while append_pretty
 * lays out non-empty objects and arrays itself and hands over scalars and empty containers. The
 * comparison and the range check go by a number's stored type, so 5 and 5.0 are never
 * interchangeable.
 */
#include "settings/json_text.h"

#include "base/base.h"

namespace navorin::settings {

namespace {

// The level is the depth of v itself: members go one level deeper and the closing bracket returns
// to it. In {"a":[1]} the name gets 2 spaces, the 1 gets 4 and the ] gets 2.
void append_pretty(std::string& out, const Json& v, int level) {
  auto indent = [&](int n) {
    out += '\n';
    out.append(static_cast<size_t>(2 * n), ' ');
  };
  if (v.is_object() && !v.empty()) {
    out += '{';
    bool first = true;
    for (const auto& [name, member] : v.items()) {
      if (!first) out += ',';
      first = false;
      indent(level + 1);
      append_json_string(out, name);
      out += ": ";
      append_pretty(out, member, level + 1);
    }
    indent(level);
    out += '}';
  } else if (v.is_array() && !v.empty()) {
    out += '[';
    bool first = true;
    for (const auto& item : v) {
      if (!first) out += ',';
      first = false;
      indent(level + 1);
      append_pretty(out, item, level + 1);
    }
    indent(level);
    out += ']';
  } else {
    append_compact_json(out, v);
  }
}

// Decodes one code point; a malformed byte counts as one character of its own.
char32_t next_code_point(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b : b & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is skipped, so the bytes after it are read afresh: E2 82 41 counts as
    // three characters, the last being a plain "A".
    if ((c >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += len;
  return cp;
}

}  // namespace

void append_compact_json(std::string& out, const Json& v) { append_json_value(out, v); }

std::string compact_json(const Json& v) {
  std::string out;
  append_compact_json(out, v);
  return out;
}

std::string pretty_json(const Json& v) {
  std::string out;
  append_pretty(out, v, 0);
  return out;
}

bool json_exactly_equal(const Json& a, const Json& b) {
  bool ai = a.is_number_integer(), bi = b.is_number_integer();
  if (ai || bi) {
    if (!ai || !bi) return false;
    // Signed and unsigned forms of one whole number are the same integer.
    if (a.is_number_unsigned() != b.is_number_unsigned()) {
      const Json& s = a.is_number_unsigned() ? b : a;
      const Json& u = a.is_number_unsigned() ? a : b;
      // The sign is tested before the cast, because -1 would turn into 2^64-1 and equal that
      // unsigned value.
      return s.get<std::int64_t>() >= 0 &&
             static_cast<std::uint64_t>(s.get<std::int64_t>()) == u.get<std::uint64_t>();
    }
    return a == b;
  }
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::number_float:
      return a.get<double>() == b.get<double>();
    // Containers recurse instead of using ==, which would take [5] and [5.0] for equal.
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (!json_exactly_equal(a[i], b[i])) return false;
      return true;
    }
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      // One step on each side is enough: Json keeps members sorted by name, and the equal sizes
      // keep ib inside b.
      auto ib = b.begin();
      for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib)
        if (ia.key() != ib.key() || !json_exactly_equal(ia.value(), ib.value())) return false;
      return true;
    }
    default:
      return a == b;
  }
}

std::optional<Json> parse_json(std::string_view text) {
  auto v = parse_outside_json(text);
  if (!v) return std::nullopt;
  return std::move(*v);
}

std::optional<std::int64_t> json_integer_in(const Json& v, std::int64_t lo, std::int64_t hi) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    // A negative hi is ruled out before the cast, which would make it a huge limit. Unsigned
    // values come first because is_number_integer is true for them too.
    if (hi < 0 || u > static_cast<std::uint64_t>(hi)) return std::nullopt;
    auto s = static_cast<std::int64_t>(u);
    if (s < lo) return std::nullopt;
    return s;
  }
  if (v.is_number_integer()) {
    auto s = v.get<std::int64_t>();
    if (s < lo || s > hi) return std::nullopt;
    return s;
  }
  return std::nullopt;
}

std::size_t count_characters(std::string_view utf8) {
  std::size_t n = 0;
  for (size_t i = 0; i < utf8.size();) {
    next_code_point(utf8, i);
    ++n;
  }
  return n;
}

}  // namespace navorin::settings
