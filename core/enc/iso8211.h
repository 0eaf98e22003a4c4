// ISO/IEC 8211 records: the leader, directory and field area of each record of a file held in
// memory, and the error type of the whole S-57 reader. Knows nothing of S-57 itself.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/base.h"

namespace navorin::enc {

struct S57Error {
  enum class Kind : std::uint8_t {
    Truncated,      // name: the structure or subfield cut off
    Invalid,        // name: what is malformed
    NoParameters,
    UpdateOrder,    // have, next: the cell's update number, the file's
    RecordVersion,  // have = the update's version, next = the stored one
    Missing,        // name: "vector record" or "feature record"
    File,           // name: the file error's own text
  };
  Kind kind = Kind::Invalid;
  std::string name;
  std::uint32_t have = 0;
  std::uint32_t next = 0;

  static S57Error truncated(std::string what) { return {Kind::Truncated, std::move(what)}; }
  static S57Error invalid(std::string what) { return {Kind::Invalid, std::move(what)}; }
  static S57Error no_parameters() { return {Kind::NoParameters, {}}; }
  static S57Error update_order(std::uint32_t have, std::uint32_t next) {
    return {Kind::UpdateOrder, {}, have, next};
  }
  static S57Error record_version(std::uint16_t update, std::uint16_t stored) {
    return {Kind::RecordVersion, {}, update, stored};
  }
  static S57Error missing(std::string what) { return {Kind::Missing, std::move(what)}; }
  static S57Error file(std::string text) { return {Kind::File, std::move(text)}; }

  std::string message() const;
  Error to_error() const { return Error{message()}; }
  bool operator==(const S57Error&) const = default;
};

// For test failure output.
inline void PrintTo(const S57Error& e, std::ostream* os) { *os << e.message(); }

// The value of an S-57 reading step, or the error that ended it.
template <typename T>
class [[nodiscard]] S57Result {
 public:
  S57Result(T value) : v_(std::move(value)) {}
  S57Result(S57Error error) : v_(std::move(error)) {}
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const S57Error& error() const { return std::get<1>(v_); }
  std::string message() const { return error().message(); }

 private:
  std::variant<T, S57Error> v_;
};

// Success, or the error that ended the step.
using S57Status = std::optional<S57Error>;

// One field of a data record; data is a view into the file's bytes, without the field
// terminator.
struct Iso8211Field {
  std::string tag;
  std::string_view data;
};

struct Iso8211Record {
  std::vector<Iso8211Field> fields;
  // The first field with this tag, or null.
  const Iso8211Field* find(std::string_view tag) const;
};

// Splits a whole file into its data records (the data descriptive record is checked and
// dropped). Fields are views into `bytes`, which must outlive the result.
S57Result<std::vector<Iso8211Record>> parse_iso8211_record(std::string_view bytes);

// ISO 8859-1 bytes as UTF-8 text.
std::string latin1_text(std::string_view bytes);

// A read position over one field's bytes.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view data) : data_(data) {}
  S57Result<std::uint8_t> take_u8(const char* name);
  S57Result<std::int16_t> take_i16(const char* name);
  S57Result<std::uint16_t> take_u16(const char* name);
  S57Result<std::int32_t> take_i32(const char* name);
  S57Result<std::uint32_t> take_u32(const char* name);
  // Up to the unit terminator 0x1F (skipped) or the end of the field.
  S57Result<std::string> take_text(const char* name);
  S57Result<std::string> take_fixed_text(std::size_t n, const char* name);
  // Raw bytes of a text subfield, without decoding.
  S57Result<std::string_view> take_raw_text(const char* name);

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  bool at_end() const { return pos_ >= data_.size(); }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

}  // namespace navorin::enc
