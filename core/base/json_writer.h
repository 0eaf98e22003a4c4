// A compact JSON writer straight into one text buffer, with the document's number rules:
// doubles as the shortest round trip ("2.0"), non-finite as null, integers plain.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "base/json_value.h"

namespace navorin {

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
  // A key written in the program's text: plain ASCII that needs no escaping, so it goes out
  // as it is (the document has hundreds of them per ship list).
  template <std::size_t N>
  JsonWriter& key(const char (&k)[N]) {
    // The comma, the quoted key and the colon in one append.
    char buf[N + 3];
    char* o = buf;
    if (after_key_)
      after_key_ = false;
    else if (need_comma_)
      *o++ = ',';
    need_comma_ = true;
    *o++ = '"';
    std::memcpy(o, k, N - 1);
    o += N - 1;
    *o++ = '"';
    *o++ = ':';
    out_.append(buf, static_cast<std::size_t>(o - buf));
    after_key_ = true;
    return *this;
  }

  JsonWriter& null() { return raw("null"); }
  JsonWriter& boolean(bool b) { return raw(b ? "true" : "false"); }
  JsonWriter& number(double v) {
    // Most numbers of a document were in the last one too (positions, the route, the trail):
    // their texts are kept by bit pattern, as the shortest round trip costs far more.
    auto* memo = number_memo();
    if (!memo) {
      comma();
      write_number(v);
      return *this;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    auto& slot = (*memo)[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kMemoBits)];
    if (slot.size && slot.bits == bits) {
      // The comma and the kept text in one append.
      char buf[1 + sizeof slot.text];
      std::size_t n = 0;
      if (after_key_)
        after_key_ = false;
      else if (need_comma_)
        buf[n++] = ',';
      need_comma_ = true;
      std::memcpy(buf + n, slot.text, sizeof slot.text);
      out_.append(buf, n + slot.size);
      return *this;
    }
    comma();
    const std::size_t before = out_.size();
    write_number(v);
    const std::size_t size = out_.size() - before;
    if (size < sizeof slot.text) {
      slot.bits = bits;
      slot.size = static_cast<std::uint8_t>(size);
      std::memcpy(slot.text, out_.data() + before, size);
    }
    return *this;
  }

 private:
  struct MemoSlot {
    std::uint64_t bits = 0;
    std::uint8_t size = 0;  // 0: empty
    char text[23];
  };
  static constexpr int kMemoBits = 13;
  // One table (256 KiB) per thread that writes documents (a document is written on one
  // thread), made once the thread has written this many numbers: the short-lived job threads,
  // which write a few answers, made a table each as they came and went.
  static constexpr unsigned kMemoAfter = 4096;
  static std::array<MemoSlot, (1u << kMemoBits)>* number_memo() {
    thread_local std::unique_ptr<std::array<MemoSlot, (1u << kMemoBits)>> memo;
    thread_local unsigned written = 0;
    if (!memo && ++written > kMemoAfter) memo = std::make_unique<std::array<MemoSlot, (1u << kMemoBits)>>();
    return memo.get();
  }

  void write_number(double v) { append_json_number(out_, v); }

 public:
  JsonWriter& integer(std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return raw(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  JsonWriter& unsigned_integer(std::uint64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return raw(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  JsonWriter& text(std::string_view s) {
    comma();
    // Short plain ASCII (names, states, words) in one append; anything else is escaped.
    if (s.size() <= 64) {
      bool plain = true;
      for (char c : s) plain &= c >= 0x20 && c != '"' && c != '\\' && static_cast<unsigned char>(c) < 0x80;
      if (plain) {
        char buf[66];
        buf[0] = '"';
        std::memcpy(buf + 1, s.data(), s.size());
        buf[s.size() + 1] = '"';
        out_.append(buf, s.size() + 2);
        return *this;
      }
    }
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
    comma();
    out_ += json;
    return *this;
  }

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

  // The text buffer itself, for a section its owner appends in place (after the comma).
  std::string& append_in_place() {
    comma();
    return out_;
  }

  // Shorthands for object members.
  template <typename K, typename T>
  JsonWriter& member(const K& k, const T& v) {
    key(k);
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
    need_comma_ = false;
    return *this;
  }
  JsonWriter& close(char c) {
    out_ += c;
    need_comma_ = true;
    after_key_ = false;
    return *this;
  }

  std::string& out_;
  bool need_comma_ = false;
  bool after_key_ = false;
};

}  // namespace navorin
