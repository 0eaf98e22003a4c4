// ISO/IEC 8211 records: the leader, directory and field area of each record of a file held in
// memory, with the errors of that layer. Knows nothing of S-57 itself.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/base.h"

namespace navorin::enc {

// What is wrong with an ISO 8211 file or field: the named structure or subfield is cut off,
// or malformed.
struct Iso8211Error {
  enum class Kind : std::uint8_t { Truncated, Invalid };
  Kind kind = Kind::Invalid;
  std::string name;

  static Iso8211Error truncated(std::string what) { return {Kind::Truncated, std::move(what)}; }
  static Iso8211Error invalid(std::string what) { return {Kind::Invalid, std::move(what)}; }

  std::string message() const;
  bool operator==(const Iso8211Error&) const = default;
};

// For test failure output.
inline void PrintTo(const Iso8211Error& e, std::ostream* os) { *os << e.message(); }

template <typename T>
using Iso8211Result = Outcome<T, Iso8211Error>;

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
Iso8211Result<std::vector<Iso8211Record>> parse_iso8211_record(std::string_view bytes);

// ISO 8859-1 bytes as UTF-8 text.
std::string latin1_text(std::string_view bytes);

// A read position over one field's bytes.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view data) : data_(data) {}
  Iso8211Result<std::uint8_t> take_u8(const char* name);
  Iso8211Result<std::int16_t> take_i16(const char* name);
  Iso8211Result<std::uint16_t> take_u16(const char* name);
  Iso8211Result<std::int32_t> take_i32(const char* name);
  Iso8211Result<std::uint32_t> take_u32(const char* name);
  // Up to the unit terminator 0x1F (skipped) or the end of the field.
  Iso8211Result<std::string> take_text(const char* name);
  Iso8211Result<std::string> take_fixed_text(std::size_t n, const char* name);
  // Raw bytes of a text subfield, without decoding.
  Iso8211Result<std::string_view> take_raw_text(const char* name);

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  bool at_end() const { return pos_ >= data_.size(); }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

}  // namespace navorin::enc
