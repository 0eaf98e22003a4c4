// Framing of one NMEA 0183 line: TAG block, character set, start character, checksum,
// address field. Each step is one pass over the line; fields are slices of it.
#include <charconv>

#include "marine/nmea0183.h"

namespace navorin::marine {

namespace {
const char* kHex = "0123456789ABCDEF";

// Writes exactly two digits, high nibble first and in upper case: 0x0A becomes "0A". Checksums in
// messages and in written TAG blocks both depend on that fixed width.
void append_hex(std::string& out, std::uint8_t b) {
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

// Returns -1 for anything that is not a hex digit, so callers must test the sign before using the
// result. Lower case is accepted on input although append_hex writes only upper case.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool digit_or_upper(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }
}  // namespace

// Only the members that belong to the kind are read: given and computed for a mismatch, text for
// an unsupported type, and sentence_type, field and text for an invalid field. Code that builds an
// error of those kinds has to fill them.
std::string SentenceError::message() const {
  switch (kind) {
    case Kind::NonAscii: return "sentence contains non-ASCII characters";
    case Kind::NoStartCharacter: return "sentence does not start with '$' or '!'";
    case Kind::ChecksumNotHex: return "checksum is not two hex digits";
    case Kind::ChecksumMismatch: {
      std::string s = "checksum mismatch: sentence says ";
      append_hex(s, given);
      s += ", computed ";
      append_hex(s, computed);
      return s;
    }
    case Kind::MalformedTagBlock: return "TAG block (\\...\\ before the sentence) is malformed";
    case Kind::BadAddressField: return "address field is not a 2-letter talker + 3-letter sentence type";
    case Kind::UnsupportedType: return "unsupported sentence type " + text;
    case Kind::InvalidField: return sentence_type + ": invalid " + field + ": " + text;
  }
  return "sentence error";
}

// XOR of all bytes, so an empty range gives 0 and "AB" gives 0x41 ^ 0x42 = 0x03. The caller must
// leave out the start character and the "*".
std::uint8_t sentence_checksum(std::string_view bytes) {
  std::uint8_t x = 0;
  for (char c : bytes) x ^= static_cast<std::uint8_t>(c);
  return x;
}

// Exactly two characters are required, so any trailing text after the digits makes the checksum
// unreadable. "1F" gives 1 * 16 + 15 = 31.
std::optional<std::uint8_t> read_checksum_digits(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  int hi = hex_value(text[0]), lo = hex_value(text[1]);
  if (hi < 0 || lo < 0) return std::nullopt;
  return static_cast<std::uint8_t>(hi * 16 + lo);
}

namespace {
// The checksum test shared by TAG blocks and sentences: `body` runs up to the end of the
// given digits; returns the part before "*".
Parsed<std::string_view> check_star(std::string_view body) {
  auto star = body.find('*');
  // A checksum is optional: without "*" the whole body passes unchecked and unchanged.
  if (star == std::string_view::npos) return body;
  auto given = read_checksum_digits(body.substr(star + 1));
  if (!given) return SentenceError::of(SentenceError::Kind::ChecksumNotHex);
  auto data = body.substr(0, star);
  auto computed = sentence_checksum(data);
  if (computed != *given) {
    auto e = SentenceError::of(SentenceError::Kind::ChecksumMismatch);
    e.given = *given;
    e.computed = computed;
    return e;
  }
  return data;
}
}  // namespace

Parsed<TagBlock> split_tag_block(std::string_view line) {
  TagBlock tb;
  if (line.empty() || line[0] != '\\') {
    tb.rest = line;
    return tb;
  }
  // The search starts at 1 to skip the opening backslash. The body between the two excludes both,
  // hence the length close - 1.
  auto close = line.find('\\', 1);
  if (close == std::string_view::npos) return SentenceError::of(SentenceError::Kind::MalformedTagBlock);
  auto body = line.substr(1, close - 1);
  tb.rest = line.substr(close + 1);
  auto keys = check_star(body);
  if (!keys) return keys.error();
  std::string_view list = keys.value();
  while (true) {
    auto comma = list.find(',');
    auto item = list.substr(0, comma);
    // Empty items, as in "s:A,,c:5" or an empty block, are skipped rather than refused. An item
    // without a colon fails the whole line.
    if (!item.empty()) {
      auto colon = item.find(':');
      if (colon == std::string_view::npos) return SentenceError::of(SentenceError::Kind::MalformedTagBlock);
      auto value = item.substr(colon + 1);
      // A colon at index 1 means the key is one character long, so "sx:1" is not taken for "s". If
      // a key is repeated, the last value wins.
      if (colon == 1 && item[0] == 's') {
        tb.source = value;
      } else if (colon == 1 && item[0] == 'c') {
        std::int64_t t = 0;
        // from_chars would accept a leading minus sign, so the digits are tested separately. Its
        // error code is still needed for a number too large for 64 bits.
        bool digits = !value.empty();
        for (char c : value) digits = digits && c >= '0' && c <= '9';
        auto r = std::from_chars(value.data(), value.data() + value.size(), t);
        if (!digits || r.ec != std::errc() || r.ptr != value.data() + value.size())
          return SentenceError::of(SentenceError::Kind::MalformedTagBlock);
        tb.time = t;
      }
      // Other keys (and keys longer than one character) carry nothing the plotter keeps.
    }
    // This exit must come before remove_prefix: npos + 1 wraps to 0, which would remove nothing
    // and loop forever.
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return tb;
}

Parsed<FramedSentence> frame_sentence(std::string_view text) {
  using K = SentenceError::Kind;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  // The cast matters because char may be signed, in which case bytes from 128 up would compare as
  // negative.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 128) return SentenceError::of(K::NonAscii);
  if (text.empty() || (text[0] != '$' && text[0] != '!')) return SentenceError::of(K::NoStartCharacter);
  // The checksum is tested before the address, so a damaged line is reported as a mismatch and not
  // as an unknown sentence type.
  auto data = check_star(text.substr(1));
  if (!data) return data.error();
  std::string_view d = data.value();

  auto comma = d.find(',');
  std::string_view address = d.substr(0, comma);
  FramedSentence fs;
  if (address.empty()) return SentenceError::of(K::BadAddressField);
  // Must precede the length test: "PABCD" has five characters and would otherwise be split into
  // talker "PA" and type "BCD". The error carries the whole address.
  if (address[0] == 'P') {
    auto e = SentenceError::of(K::UnsupportedType);
    e.text = std::string(address);
    return e;
  }
  if (address.size() < 2 || !digit_or_upper(address[0]) || !digit_or_upper(address[1]) || address.size() != 5)
    return SentenceError::of(K::BadAddressField);
  // The talker may hold digits, but the three type characters must be upper-case letters.
  for (int i = 2; i < 5; ++i)
    if (address[i] < 'A' || address[i] > 'Z') return SentenceError::of(K::BadAddressField);
  fs.talker = {address[0], address[1]};
  fs.sentence_type = {address[2], address[3], address[4]};
  // No comma means no fields at all, while "HDT," has one empty field. Empty fields are kept
  // because the parsers address fields by position. The slices point into the caller's text, which
  // must outlive the result.
  if (comma != std::string_view::npos) {
    std::string_view rest = d.substr(comma + 1);
    fs.fields.reserve(20);
    while (true) {
      auto c = rest.find(',');
      fs.fields.push_back(rest.substr(0, c));
      if (c == std::string_view::npos) break;
      rest.remove_prefix(c + 1);
    }
  }
  return fs;
}

std::string write_tag_block(std::int64_t time, std::optional<std::string_view> source) {
  std::string body = "c:";
  char buf[24];
  // 24 bytes always hold a sign and 19 digits, so the result code is not tested. The buffer is not
  // null-terminated, which is why the append stops at r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, time);
  body.append(buf, r.ptr);
  if (source) {
    body += ",s:";
    // A source that holds a separator would change the block's meaning: those characters go.
    for (char c : *source)
      if (c != ',' && c != '*' && c != '\\' && c >= 32 && c < 127) body += c;
  }
  std::string out = "\\" + body + "*";
  // The sum covers only the text between the opening backslash and the "*", as check_star expects.
  // Time 1 without a source gives \c:1*68\.
  append_hex(out, sentence_checksum(body));
  out += '\\';
  return out;
}

}  // namespace navorin::marine
