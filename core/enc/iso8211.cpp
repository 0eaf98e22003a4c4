/*
 * Splits the bytes of a file into records and fields, then reads binary and text subfields out of
 * one field. The parser walks record by record, checks each leader before using its numbers, and
 * hands back fields whose data points into the caller's bytes. A FieldCursor then runs over one
 * such field. Its take methods share one position, so they must be called in the order in which
 * the subfields are stored, and a take that fails leaves the position unchanged.
 */
#include "enc/iso8211.h"

#include <cstring>
#include <limits>

namespace navorin::enc {

std::string Iso8211Error::message() const {
  if (kind == Kind::Truncated) return "file ends too early: " + name;
  return "not valid ISO 8211: " + name;
}

// Scans in directory order. The result points into fields, so it is valid only while the record
// lives and fields is not changed.
const Iso8211Field* Iso8211Record::find(std::string_view tag) const {
  for (const auto& f : fields)
    if (f.tag == tag) return &f;
  return nullptr;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for an empty view too, so a number of zero width passes and has to be refused separately.
bool all_digits(std::string_view s) {
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// Digits accumulated with saturation; the caller has checked that they are digits.
std::size_t digits_value(std::string_view s) {
  std::size_t v = 0;
  constexpr std::size_t max = std::numeric_limits<std::size_t>::max();
  for (char c : s) {
    std::size_t d = static_cast<std::size_t>(c - '0');
    // The limit is compared before multiplying, so v * 10 + d cannot wrap. Once v is at the
    // maximum, every further digit keeps it there.
    v = v > (max - d) / 10 ? max : v * 10 + d;
  }
  return v;
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return false;
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Each code point must use its shortest form: C0 AF decodes to 0x2F, which is below 0x80, and
    // is refused. Surrogates and values above 0x10FFFF are refused as well.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

}  // namespace

Iso8211Result<std::vector<Iso8211Record>> parse_iso8211_record(std::string_view bytes) {
  std::vector<Iso8211Record> out;
  std::size_t offset = 0;
  bool first = true;
  while (offset < bytes.size()) {
    std::string_view rest = bytes.substr(offset);
    if (rest.size() < 24) return Iso8211Error::truncated("leader");
    std::string_view leader = rest.substr(0, 24);
    if (!all_digits(leader.substr(0, 5))) return Iso8211Error::invalid("record length");
    if (!all_digits(leader.substr(12, 5))) return Iso8211Error::invalid("field area address");
    if (!is_digit(leader[20])) return Iso8211Error::invalid("field length size");
    if (!is_digit(leader[21])) return Iso8211Error::invalid("field position size");
    if (!is_digit(leader[23])) return Iso8211Error::invalid("field tag size");
    const std::size_t record_length = digits_value(leader.substr(0, 5));
    const std::size_t area = digits_value(leader.substr(12, 5));
    const std::size_t len_size = static_cast<std::size_t>(leader[20] - '0');
    const std::size_t pos_size = static_cast<std::size_t>(leader[21] - '0');
    const std::size_t tag_size = static_cast<std::size_t>(leader[23] - '0');
    // The tag size must be 4 because the slicing below has that width fixed. A record length of at
    // least 24 also makes offset advance on each round, so the loop ends.
    if (tag_size != 4 || record_length <= 23 || area <= 23) return Iso8211Error::invalid("record leader");
    if (rest.size() < record_length) return Iso8211Error::truncated("record");
    // 24 leader bytes and one directory terminator put the field area at 25 or later; with 24,
    // area - 25 below would wrap. A length of exactly area - 1 passes here and is reported by the
    // next check.
    if (area < 25 || record_length < area - 1) return Iso8211Error::truncated("directory");
    if (record_length < area) return Iso8211Error::truncated("field area");

    const std::size_t entry_size = 4 + len_size + pos_size;
    // Widths 3 and 4 make entries of 11 bytes, so an area address of 47 leaves 22 bytes, or two
    // entries. The fixed 4 keeps the divisor above zero.
    const std::size_t entries = (area - 25) / entry_size;
    const std::string_view directory = rest.substr(24, area - 25);
    const std::string_view field_area = rest.substr(area, record_length - area);

    // A zero width would pass all_digits and read as 0, so it is refused here, with the checks in
    // the same order as in the loop below. A directory without entries may have zero widths, since
    // nothing uses them.
    if (entries > 0 && (len_size == 0 || pos_size == 0)) {
      std::string_view tag = directory.substr(0, 4);
      if (!valid_utf8(tag)) return Iso8211Error::invalid("field tag");
      if (len_size == 0) return Iso8211Error::invalid("field length");
      if (!all_digits(directory.substr(4, len_size))) return Iso8211Error::invalid("field length");
      return Iso8211Error::invalid("field position");
    }

    Iso8211Record record;
    record.fields.reserve(entries);
    for (std::size_t e = 0; e < entries; ++e) {
      std::string_view entry = directory.substr(e * entry_size, entry_size);
      std::string_view tag = entry.substr(0, 4);
      std::string_view len_digits = entry.substr(4, len_size);
      std::string_view pos_digits = entry.substr(4 + len_size, pos_size);
      if (!valid_utf8(tag)) return Iso8211Error::invalid("field tag");
      if (!all_digits(len_digits)) return Iso8211Error::invalid("field length");
      if (!all_digits(pos_digits)) return Iso8211Error::invalid("field position");
      const std::size_t flen = digits_value(len_digits);
      const std::size_t fpos = digits_value(pos_digits);
      // The sum saturates instead of wrapping, so a large position cannot come out as a small end
      // and pass the bounds check.
      const std::size_t end = fpos > std::numeric_limits<std::size_t>::max() - flen
                                  ? std::numeric_limits<std::size_t>::max()
                                  : fpos + flen;
      if (end > field_area.size()) return Iso8211Error::truncated("field data");
      std::string_view data = field_area.substr(fpos, flen);
      // Only one terminator is cut, and only after the bounds check, which counts it as part of
      // the field.
      if (!data.empty() && data.back() == '\x1e') data.remove_suffix(1);
      record.fields.push_back(Iso8211Field{std::string(tag), data});
    }
    if (!first) out.push_back(std::move(record));
    first = false;
    offset += record_length;
  }
  return out;
}

// A Latin-1 byte equals its code point, so bytes from 0x80 up become exactly two: 0xE9 gives 0xC3
// 0xA9.
std::string latin1_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

Iso8211Result<std::uint8_t> FieldCursor::take_u8(const char* name) {
  if (remaining() < 1) return Iso8211Error::truncated(name);
  return static_cast<std::uint8_t>(data_[pos_++]);
}

// The low byte comes first. Building the value byte by byte works for any host byte order and
// alignment: FE FF gives 0xFFFE, which take_i16 turns into -2.
Iso8211Result<std::uint16_t> FieldCursor::take_u16(const char* name) {
  if (remaining() < 2) return Iso8211Error::truncated(name);
  auto b = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
  pos_ += 2;
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

Iso8211Result<std::int16_t> FieldCursor::take_i16(const char* name) {
  auto v = take_u16(name);
  if (!v) return v.error();
  return static_cast<std::int16_t>(*v);
}

Iso8211Result<std::uint32_t> FieldCursor::take_u32(const char* name) {
  if (remaining() < 4) return Iso8211Error::truncated(name);
  auto b = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
  pos_ += 4;
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
}

Iso8211Result<std::int32_t> FieldCursor::take_i32(const char* name) {
  auto v = take_u32(name);
  if (!v) return v.error();
  return static_cast<std::int32_t>(*v);
}

// At the end of the field this gives an empty text, not an error, unlike the takes of fixed width.
// From "ab", 0x1F, "cd" it returns "ab" and leaves the position at 3.
Iso8211Result<std::string_view> FieldCursor::take_raw_text(const char* name) {
  if (pos_ > data_.size()) return Iso8211Error::truncated(name);
  std::string_view rest = data_.substr(pos_);
  std::size_t end = rest.find('\x1f');
  if (end == std::string_view::npos) {
    pos_ = data_.size();
    return rest;
  }
  pos_ += end + 1;
  return rest.substr(0, end);
}

Iso8211Result<std::string> FieldCursor::take_text(const char* name) {
  auto raw = take_raw_text(name);
  if (!raw) return raw.error();
  return latin1_text(*raw);
}

Iso8211Result<std::string> FieldCursor::take_fixed_text(std::size_t n, const char* name) {
  // substr would silently shorten the text, so the length is checked first. n counts stored bytes;
  // the UTF-8 result can be longer.
  if (remaining() < n) return Iso8211Error::truncated(name);
  std::string out = latin1_text(data_.substr(pos_, n));
  pos_ += n;
  return out;
}

}  // namespace navorin::enc
