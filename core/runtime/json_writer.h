// A compact JSON writer straight into one text buffer, with the document's number rules:
// doubles as the shortest round trip ("2.0"), non-finite as null, integers plain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "base/json_value.h"

namespace navorin::runtime {

// Appends JSON piece by piece to a string the caller owns, placing separators itself so that
// callers just name keys and values in order. Each key, scalar and opening bracket passes through
// comma(), and two flags carry what it needs to know: whether something precedes at this level,
// and whether a key is waiting for its value. No nesting stack is kept, so the caller must balance
// the begin and end calls and follow every key with exactly one value.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }

  JsonWriter& key(std::string_view k) {
    comma();
    append_json_string(out_, k);
    out_ += ':';
    after_key_ = true;
    return *this;
  }

  JsonWriter& null() { return raw("null"); }
  JsonWriter& boolean(bool b) { return raw(b ? "true" : "false"); }
  JsonWriter& number(double v) {
    comma();
    append_json_number(out_, v);
    return *this;
  }
  JsonWriter& integer(std::int64_t v) { return raw(std::to_string(v)); }
  JsonWriter& unsigned_integer(std::uint64_t v) { return raw(std::to_string(v)); }
  JsonWriter& text(std::string_view s) {
    comma();
    append_json_string(out_, s);
    return *this;
  }
  // A JSON value of any kind, by the same rules.
  JsonWriter& value(const nlohmann::json& v) {
    comma();
    append_json_value(out_, v);
    return *this;
  }
  // Already-written JSON (a section its owner wrote).
  JsonWriter& raw(std::string_view json) {
    // The text goes in unchecked, so it must be exactly one complete JSON value.
    comma();
    out_ += json;
    return *this;
  }

  // An empty optional still writes null, because a key already written needs a value.
  JsonWriter& number(const std::optional<double>& v) { return v ? number(*v) : null(); }
  JsonWriter& opt_text(const std::optional<std::string>& s) { return s ? text(std::string_view(*s)) : null(); }
  JsonWriter& integer(const std::optional<std::int64_t>& v) { return v ? integer(*v) : null(); }
  JsonWriter& boolean(const std::optional<bool>& v) { return v ? boolean(*v) : null(); }
  // [a, b]
  JsonWriter& pair(double a, double b) {
    begin_array();
    number(a);
    number(b);
    return end_array();
  }
  JsonWriter& texts(const std::vector<std::string>& list) {
    begin_array();
    for (auto& s : list) text(std::string_view(s));
    return end_array();
  }

  // Shorthands for object members.
  template <typename T>
  JsonWriter& member(std::string_view k, const T& v) {
    key(k);
    // bool is tested first: it is not a signed type, so it would otherwise reach the last branch
    // and be written as 1 or 0.
    if constexpr (std::is_same_v<T, bool>) return boolean(v);
    else if constexpr (std::is_same_v<T, std::optional<bool>>) return boolean(v);
    else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, std::optional<double>>) return number(v);
    else if constexpr (std::is_same_v<T, std::optional<std::string>>) return opt_text(v);
    else if constexpr (std::is_same_v<T, std::string>) return text(std::string_view(v));
    else if constexpr (std::is_convertible_v<T, std::string_view>) return text(std::string_view(v));
    else if constexpr (std::is_same_v<T, std::optional<std::int64_t>>) return integer(v);
    else if constexpr (std::is_signed_v<T>) return integer(static_cast<std::int64_t>(v));
    else return unsigned_integer(static_cast<std::uint64_t>(v));
  }

 private:
  // Right after a key the separator is skipped, and need_comma_ stays true from the key itself. So
  // key a, 1, key b, null gives "a":1,"b":null.
  void comma() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (need_comma_) out_ += ',';
    need_comma_ = true;
  }
  JsonWriter& open(char c) {
    comma();
    out_ += c;
    // The first item inside a bracket takes no comma.
    need_comma_ = false;
    return *this;
  }
  JsonWriter& close(char c) {
    out_ += c;
    // The closed container now counts as an item of its parent, so the next sibling gets a comma.
    need_comma_ = true;
    after_key_ = false;
    return *this;
  }

  std::string& out_;
  bool need_comma_ = false;
  bool after_key_ = false;
};

}  // namespace navorin::runtime
