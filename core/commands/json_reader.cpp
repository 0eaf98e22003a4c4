// The strict reader of command texts. It goes through the text once, left to right, and stops at
// the first fault. Positions are kept as a byte index and turned into line and column only
// when a refusal is written, so reading pays nothing for them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "commands/buffered.h"
#include "commands/commands.h"

namespace navorin {

namespace {

// Turns JSON text into buffered values, or into a refusal that names a fault and its position. One
// Reader holds the text, a cursor and a nesting budget; its parse functions advance that cursor
// and return false once a fault is recorded, so a false is passed straight up. For a command,
// read_tagged has the `cmd` tag taken from an object or the first place of an array, checked
// against the known tags, and the other members kept as buffered values. What follows the outer
// value is checked last. Further functions write values for messages and shorten tags and refusals
// for the log.
constexpr int kDepthBudget = 128;  // levels allowed: kDepthBudget - 1

// Takes an int so that the -1 of peek() at the end of the text is simply not a digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes one to four bytes with six bits in each continuation byte: 0x20AC gives E2 82 AC.
// Surrogates are not checked here; parse_unicode_escape refuses or pairs them before it calls.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    // C0 and C1 could only start overlong forms, and F5 and above only values past U+10FFFF, so
    // the ranges leave them out. A stray continuation byte (80 to BF) ends in the refusal too.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    // Has to come before the loop, which reads s[i + k] without a bound of its own.
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0 and ED A0 80 to D800, so
    // the finished code point has to be looked at.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += len;
  }
  return true;
}

// The index counts the bytes up to and including the one at fault, so the column starts at 1
// without an addition. A line break as the last byte counted gives column 0 of the next line.
// Columns are bytes, not characters.
std::string position_suffix(std::string_view s, std::size_t index) {
  index = std::min(index, s.size());
  std::size_t line = 1, start_of_line = 0;
  for (std::size_t k = 0; k < index; ++k) {
    if (s[k] == '\n') {
      ++line;
      start_of_line = k + 1;
    }
  }
  return " at line " + std::to_string(line) + " column " + std::to_string(index - start_of_line);
}

// The power of ten of a number text's leading digit (1e5 and 123456 give 5, 0.01 gives -2),
// for a number that is not zero.
long long decimal_magnitude(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  std::size_t e = std::min(text.find_first_of("eE"), text.size());
  std::string_view mantissa = text.substr(0, e);
  std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  long long magnitude;
  // With a whole part other than zero, the magnitude is its digit count less one: 123456.7 has its
  // point at 6 and gives 5.
  if (mantissa.substr(0, point) != "0") {
    magnitude = static_cast<long long>(point) - 1;
  } else {
    // 0.01 has its point at 1 and its first nonzero digit at 3, which gives -2. A mantissa of
    // zeros alone would leave npos here, so parse_number tests significand_zero before it calls.
    std::size_t nonzero = mantissa.find_first_of("123456789", point);
    magnitude = -static_cast<long long>(nonzero - point);
  }
  long long exp = 0;
  bool negative = false;
  std::size_t k = e + 1;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  // The cap keeps the sum from overflowing, whatever the number of exponent digits.
  for (; k < text.size(); ++k) exp = std::min(exp * 10 + (text[k] - '0'), 1000000LL);
  return magnitude + (negative ? -exp : exp);
}

// Control characters of a text as Rust's debug form writes them (\n, \t, \0, \u{1b}), so that
// a refusal naming an unknown tag stays one line of text.
void append_escaped_controls(std::string& out, std::string_view s) {
  static const char* digits = "0123456789abcdef";
  for (unsigned char c : s) {
    if (c >= 0x20 && c != 0x7F) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        out += "\\u{";
        // The hex digits are not padded: 0x1b gives two of them, 0x07 only one.
        if (c >= 0x10) out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xF]);
        out.push_back('}');
    }
  }
}

// Keeps only a view, so the text must outlive the Reader; refusal() still counts lines in it. The
// cursor never moves back, so one Reader serves one outer value, and refusal() has a meaning only
// after a call has returned false.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  // The fault met: its text, and the byte index of its position when it has one.
  struct Fault {
    std::string message;
    bool positioned = false;
    std::size_t index = 0;
  };

  std::string refusal() const {
    return fault_.positioned ? fault_.message + position_suffix(s_, fault_.index) : fault_.message;
  }

  // The outermost value of a command (first pass).
  bool read_command(TaggedMembers& out);
  // One plain value, for tests and tools.
  bool read_any(BufferedValue& out) { return parse_value(out); }
  // After the value: white space only.
  bool end() {
    if (peek_ws() >= 0) return peek_error("trailing characters");
    return true;
  }

  // The tag of a command for a log line: found without keeping any member.
  std::optional<std::string> find_tag_text();

 private:
  // Skips white space and gives the next byte without taking it, or -1 at the end.
  int peek_ws() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      // The cast keeps a byte of 0xFF apart from the -1 that marks the end.
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++i_;
    }
    return -1;
  }
  int peek() const { return i_ < s_.size() ? static_cast<unsigned char>(s_[i_]) : -1; }

  bool fail_at(std::string message, std::size_t index) {
    fault_.message = std::move(message);
    fault_.positioned = true;
    fault_.index = index;
    return false;
  }
  // A fault at the last byte taken.
  bool error(std::string message) { return fail_at(std::move(message), i_); }
  // A fault at the byte looked at and not taken.
  bool peek_error(std::string message) {
    // i_ bytes have been taken, so the byte looked at is number i_ + 1. At the end of the text
    // there is no such byte, and the index stops at the size.
    return fail_at(std::move(message), std::min(s_.size(), i_ + 1));
  }
  // A fault found by the envelope, placed where reading stands once the outer value was closed.
  bool plain_fault(std::string message) {
    fault_.message = std::move(message);
    fault_.positioned = false;
    return false;
  }
  void place_fault() {
    if (!fault_.positioned) {
      fault_.positioned = true;
      fault_.index = i_;
    }
  }

  bool parse_value(BufferedValue& out);
  bool parse_ident(const char* rest);
  bool parse_number(bool positive, BufferedValue& out);
  bool parse_string(std::string& out);
  bool parse_escape(std::string& out);
  bool parse_unicode_escape(std::string& out);
  bool decode_hex(std::uint16_t& out);
  bool parse_array_items(BufferedArray& items, bool first);
  bool parse_object_members(BufferedObject& members);
  bool next_key(bool& first, bool& have);
  bool object_colon();
  bool end_seq();
  bool end_map();
  // The budget starts at 128 and reaching 0 fails, so 127 nested levels pass and the 128th bracket
  // is refused. This bounds the recursion of parse_value. A failed read does not give its level
  // back, since reading ends there.
  bool enter() {
    if (--depth_ == 0) return peek_error("recursion limit exceeded");
    return true;
  }
  void leave() { ++depth_; }

  bool read_tag(std::size_t& variant);
  bool invalid_type_at_peek(const char* expected);
  bool read_tagged_map(TaggedMembers& out);
  bool read_tagged_seq(TaggedMembers& out);

  std::string_view s_;
  std::size_t i_ = 0;
  int depth_ = kDepthBudget;
  Fault fault_;
};

// parse_value has already taken the first letter. A wrong byte is taken before it is refused, so
// the position is that of the mismatch: `nulx` fails at column 4.
bool Reader::parse_ident(const char* rest) {
  for (const char* p = rest; *p; ++p) {
    if (i_ >= s_.size()) return error("EOF while parsing a value");
    if (s_[i_++] != *p) return error("expected ident");
  }
  return true;
}

// Numbers: a whole number without sign that fits 64 bits stays unsigned, one with a minus sign
// that fits stays signed, everything else is a double (correctly rounded by from_chars).
bool Reader::parse_number(bool positive, BufferedValue& out) {
  // The minus sign was taken by parse_value, so the number's text starts one byte back; from_chars
  // needs the sign as part of it.
  const std::size_t start = positive ? i_ : i_ - 1;
  if (i_ >= s_.size()) return error("EOF while parsing a value");
  char first = s_[i_++];
  std::uint64_t significand = 0;
  bool whole_fits = true;
  bool significand_zero = true;
  if (first == '0') {
    // After a leading zero only a point or an exponent may follow: 01 is refused at the 1.
    if (is_digit(peek())) return peek_error("invalid number");
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    significand_zero = false;
    while (is_digit(peek())) {
      auto digit = static_cast<std::uint64_t>(s_[i_] - '0');
      // Asks whether significand * 10 + digit would pass the maximum, without computing it.
      // 18446744073709551615 still fits; with 6 as its last digit, the bound (max - 6) / 10 falls
      // one below the significand and the number becomes a double.
      if (whole_fits && significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
        whole_fits = false;
      if (whole_fits) significand = significand * 10 + digit;
      ++i_;
    }
  } else {
    return error("invalid number");
  }
  bool is_float = !whole_fits;
  if (peek() == '.') {
    ++i_;
    if (!is_digit(peek())) {
      return peek() >= 0 ? peek_error("invalid number") : peek_error("EOF while parsing a value");
    }
    while (is_digit(peek())) {
      // Digits on both sides of the point count, so 0.0 stays a zero that no exponent can push out
      // of range.
      if (s_[i_] != '0') significand_zero = false;
      ++i_;
    }
    is_float = true;
  }
  if (peek() == 'e' || peek() == 'E') {
    ++i_;
    bool positive_exp = true;
    if (peek() == '+') {
      ++i_;
    } else if (peek() == '-') {
      positive_exp = false;
      ++i_;
    }
    if (i_ >= s_.size()) return error("EOF while parsing a value");
    char d = s_[i_++];
    if (!is_digit(d)) return error("invalid number");
    std::int64_t exp = d - '0';
    while (is_digit(peek())) {
      ++i_;
      exp = exp * 10 + (s_[i_ - 1] - '0');
      // exp has 64 bits and is tested after each digit, so the loop ends long before exp itself
      // could overflow.
      if (exp > std::numeric_limits<std::int32_t>::max()) {
        // An exponent beyond 32 bits: infinity is refused, anything else is zero.
        if (!significand_zero && positive_exp) return error("number out of range");
        while (is_digit(peek())) ++i_;
        out.data = positive ? 0.0 : -0.0;
        return true;
      }
    }
    is_float = true;
  }
  if (!is_float) {
    if (positive) {
      out.data = significand;
    } else if (significand == 0) {
      // An integer cannot carry the sign of -0, so this one whole number becomes a double.
      out.data = -0.0;
    } else if (significand <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
      // The negative range reaches one further than the positive, so -9223372036854775808 is still
      // an integer. Subtracting from 0 is done unsigned, because its positive counterpart does not
      // fit std::int64_t.
      out.data = static_cast<std::int64_t>(0 - significand);
    } else {
      // Fits 64 bits without its sign but lies below the signed range, as -9223372036854775809
      // does.
      out.data = -static_cast<double>(significand);
    }
    return true;
  }
  double value = 0;
  auto r = std::from_chars(s_.data() + start, s_.data() + i_, value);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large is refused; too small to hold is zero, as a reader that scales would give.
    if (!significand_zero && decimal_magnitude(s_.substr(start, i_ - start)) > 0)
      return error("number out of range");
    value = positive ? 0.0 : -0.0;
  } else if (r.ec != std::errc()) {
    return error("invalid number");
  }
  out.data = value;
  return true;
}

bool Reader::decode_hex(std::uint16_t& out) {
  // Relies on i_ never passing the size, else the unsigned subtraction would wrap. The cursor is
  // moved to the end so that the fault is placed there and not at the escape.
  if (s_.size() - i_ < 4) {
    i_ = s_.size();
    return error("EOF while parsing a string");
  }
  int v = 0;
  for (int k = 0; k < 4; ++k) {
    int h = hex_value(static_cast<unsigned char>(s_[i_++]));
    if (h < 0) return error("invalid escape");
    v = v * 16 + h;
  }
  out = static_cast<std::uint16_t>(v);
  return true;
}

bool Reader::parse_unicode_escape(std::string& out) {
  std::uint16_t n = 0;
  if (!decode_hex(n)) return false;
  if (n >= 0xDC00 && n <= 0xDFFF) return error("lone leading surrogate in hex escape");
  if (n < 0xD800 || n > 0xDBFF) {
    append_utf8(out, n);
    return true;
  }
  // A leading surrogate: a trailing one must follow as a second escape.
  if (i_ >= s_.size()) return error("EOF while parsing a string");
  if (s_[i_++] != '\\') return error("unexpected end of hex escape");
  if (i_ >= s_.size()) return error("EOF while parsing a string");
  if (s_[i_++] != 'u') return error("unexpected end of hex escape");
  std::uint16_t n2 = 0;
  if (!decode_hex(n2)) return false;
  if (n2 < 0xDC00 || n2 > 0xDFFF) return error("lone leading surrogate in hex escape");
  // Each half gives ten bits: for D83D DE00, 0x3D << 10 | 0x200 is 0xF600, and adding 0x10000
  // gives U+1F600.
  append_utf8(out, ((static_cast<std::uint32_t>(n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
  return true;
}

bool Reader::parse_escape(std::string& out) {
  if (i_ >= s_.size()) return error("EOF while parsing a string");
  switch (s_[i_++]) {
    case '"': out.push_back('"'); return true;
    case '\\': out.push_back('\\'); return true;
    case '/': out.push_back('/'); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'u': return parse_unicode_escape(out);
    default: return error("invalid escape");
  }
}

// After the opening quote.
bool Reader::parse_string(std::string& out) {
  // Callers reuse one string for several names, and read_tagged_map may have moved the last name
  // out of it.
  out.clear();
  std::size_t start = i_;
  const std::size_t n = s_.size();
  bool ascii = true;  // only texts with other bytes need the UTF-8 check
  for (;;) {
    // Passes over a run of plain bytes, which is copied in one append at the next quote or
    // backslash; start marks where the run began.
    while (i_ < n) {
      auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      if (c >= 0x80) ascii = false;
      ++i_;
    }
    if (i_ == n) return error("EOF while parsing a string");
    char c = s_[i_];
    if (c == '"') {
      out.append(s_.data() + start, i_ - start);
      ++i_;
      // The whole text is checked once, at its end. Escapes add complete characters only, so a raw
      // sequence cut short by an escape still fails. The closing quote has been taken, so the
      // fault is placed on it.
      if (!ascii && !valid_utf8(out)) return error("invalid unicode code point");
      return true;
    }
    if (c == '\\') {
      out.append(s_.data() + start, i_ - start);
      ++i_;
      if (!parse_escape(out)) return false;
      // The escape's result is already in out, so the next run starts behind it.
      start = i_;
      continue;
    }
    ++i_;
    return error("control character (\\u0000-\\u001F) found while parsing a string");
  }
}

// The elements of an array after its opening bracket (and after the tag when `first` is false).
bool Reader::parse_array_items(BufferedArray& items, bool first) {
  for (;;) {
    int c = peek_ws();
    // The bracket is left in place for end_seq, so true means that the cursor stands on it.
    if (c == ']') return true;
    if (c == ',' && !first) {
      ++i_;
      c = peek_ws();
    } else if (c < 0) {
      return peek_error("EOF while parsing a list");
    } else if (first) {
      // No separator is due before the first element. `[,1]` therefore reaches parse_value, which
      // refuses the comma as "expected value".
      first = false;
    } else {
      return peek_error("expected `,` or `]`");
    }
    // Only a comma can lead here with a closing bracket, as in `[1,]`, because a bracket without
    // one has returned above.
    if (c == ']') return peek_error("trailing comma");
    if (c < 0) return peek_error("EOF while parsing a value");
    items.emplace_back();
    if (!parse_value(items.back())) return false;
  }
}

// Before a member name: true with `have` false at the closing brace.
bool Reader::next_key(bool& first, bool& have) {
  int c = peek_ws();
  have = false;
  // The brace stays for end_map to take. When have is true, the opening quote is already taken and
  // the caller must go on with parse_string.
  if (c == '}') return true;
  if (c == ',' && !first) {
    ++i_;
    c = peek_ws();
  } else if (c < 0) {
    return peek_error("EOF while parsing an object");
  } else if (first) {
    first = false;
  } else {
    return peek_error("expected `,` or `}`");
  }
  if (c == '"') {
    ++i_;
    have = true;
    return true;
  }
  if (c == '}') return peek_error("trailing comma");
  if (c < 0) return peek_error("EOF while parsing a value");
  return peek_error("key must be a string");
}

bool Reader::object_colon() {
  int c = peek_ws();
  if (c == ':') {
    ++i_;
    return true;
  }
  if (c < 0) return peek_error("EOF while parsing an object");
  return peek_error("expected `:`");
}

bool Reader::parse_object_members(BufferedObject& members) {
  bool first = true;
  for (;;) {
    bool have = false;
    if (!next_key(first, have)) return false;
    if (!have) return true;
    members.emplace_back();
    auto& m = members.back();
    // Members keep the order of the text, and repeated names are all kept, since nothing here
    // compares them.
    if (!parse_string(m.name) || !object_colon() || !parse_value(m.value)) return false;
  }
}

// Takes the bracket that parse_array_items stopped at. read_command also calls it after an
// envelope fault, just to move the cursor.
bool Reader::end_seq() {
  int c = peek_ws();
  if (c == ']') {
    ++i_;
    return true;
  }
  if (c == ',') {
    ++i_;
    return peek_ws() == ']' ? peek_error("trailing comma") : peek_error("trailing characters");
  }
  if (c < 0) return peek_error("EOF while parsing a list");
  return peek_error("trailing characters");
}

// The counterpart for objects. After a repeated `cmd` the cursor stands behind that name, so a
// colon can be met here; the fault this records is then overwritten by read_command.
bool Reader::end_map() {
  int c = peek_ws();
  if (c == '}') {
    ++i_;
    return true;
  }
  if (c == ',') return peek_error("trailing comma");
  if (c < 0) return peek_error("EOF while parsing an object");
  return peek_error("trailing characters");
}

// Chooses by the first byte and recurses through the array and object readers. out is set before
// the value is complete, so after a false it may hold a partial value that must not be used.
bool Reader::parse_value(BufferedValue& out) {
  int c = peek_ws();
  switch (c) {
    case -1:
      return peek_error("EOF while parsing a value");
    case 'n':
      ++i_;
      out.data = BufferedValue::Null{};
      return parse_ident("ull");
    case 't':
      ++i_;
      out.data = true;
      return parse_ident("rue");
    case 'f':
      ++i_;
      out.data = false;
      return parse_ident("alse");
    case '-':
      ++i_;
      return parse_number(false, out);
    case '"': {
      ++i_;
      std::string text;
      if (!parse_string(text)) return false;
      out.data = std::move(text);
      return true;
    }
    case '[': {
      if (!enter()) return false;
      ++i_;
      auto& items = out.data.emplace<BufferedArray>();
      if (!parse_array_items(items, true) || !end_seq()) return false;
      leave();
      return true;
    }
    case '{': {
      if (!enter()) return false;
      ++i_;
      auto& members = out.data.emplace<BufferedObject>();
      if (!parse_object_members(members) || !end_map()) return false;
      leave();
      return true;
    }
    default:
      if (is_digit(c)) return parse_number(true, out);
      return peek_error("expected value");
  }
}

// A value where a text was wanted: read as far as its kind is known, then refused.
bool Reader::invalid_type_at_peek(const char* expected) {
  int c = peek();
  BufferedValue v;
  switch (c) {
    case 'n':
    case 't':
    case 'f':
    case '-':
      if (!parse_value(v)) return false;
      break;
    case '[':
      // The bracket is not taken and its contents are not read, as describe_value needs only the
      // kind.
      v.data = BufferedArray{};
      break;
    case '{':
      v.data = BufferedObject{};
      break;
    default:
      if (!is_digit(c)) return peek_error("expected value");
      if (!parse_value(v)) return false;
  }
  return error("invalid type: " + describe_value(v) + ", expected " + expected);
}

bool Reader::read_tag(std::size_t& variant) {
  int c = peek_ws();
  if (c < 0) return peek_error("EOF while parsing a value");
  if (c != '"') return invalid_type_at_peek("variant identifier");
  ++i_;
  std::string tag;
  if (!parse_string(tag)) return false;
  // The tag is matched as soon as it is read, so an unknown one is refused before anything behind
  // it is looked at.
  auto found = match_command_tag(tag);
  if (!found) return error(found.message());
  variant = *found;
  return true;
}

bool Reader::read_tagged_map(TaggedMembers& out) {
  bool first = true, have_tag = false;
  std::string name;
  for (;;) {
    bool have = false;
    if (!next_key(first, have)) return false;
    if (!have) break;
    if (!parse_string(name)) return false;
    if (name == "cmd") {
      // Refused on the name alone: the second value is not read, whatever it is.
      if (have_tag) return plain_fault("duplicate field `cmd`");
      if (!object_colon() || !read_tag(out.variant)) return false;
      have_tag = true;
    } else {
      out.members.emplace_back();
      auto& m = out.members.back();
      m.name = std::move(name);
      if (!object_colon() || !parse_value(m.value)) return false;
    }
  }
  if (!have_tag) return plain_fault("missing field `cmd`");
  return true;
}

bool Reader::read_tagged_seq(TaggedMembers& out) {
  int c = peek_ws();
  if (c == ']') return plain_fault("missing field `cmd`");
  if (c < 0) return peek_error("EOF while parsing a list");
  if (!read_tag(out.variant)) return false;
  // Passing false makes a comma necessary after the tag: `["x" 1]` is refused at the 1, while
  // `["x"]` goes through this call with no elements.
  return parse_array_items(out.elements, false);
}

bool Reader::read_command(TaggedMembers& out) {
  int c = peek_ws();
  if (c == '{' || c == '[') {
    if (!enter()) return false;
    ++i_;
    bool ok;
    if (c == '{') {
      out.array_form = false;
      ok = read_tagged_map(out);
    } else {
      out.array_form = true;
      ok = read_tagged_seq(out);
    }
    if (!ok) {
      // A fault of the envelope is placed where reading stands once the closing bracket or
      // brace has been looked for.
      if (!fault_.positioned) {
        // end_map and end_seq write to fault_ when they fail, so the envelope's fault is copied
        // first and put back after. For `{}` the brace is taken, the cursor becomes 2, and the
        // missing tag is reported at column 2.
        Fault envelope = fault_;
        if (c == '{') {
          end_map();
        } else {
          end_seq();
        }
        fault_ = std::move(envelope);
        place_fault();
      }
      return false;
    }
    if (!(c == '{' ? end_map() : end_seq())) return false;
    leave();
    return true;
  }
  // The value is read in full before its kind is refused, so broken text gets its own syntax fault
  // and only a well-formed one, such as 5, gets this message.
  BufferedValue v;
  if (!parse_value(v)) return false;
  return error("invalid type: " + describe_value(v) + ", expected internally tagged enum Command");
}

// Stops at the first tag, so the text behind it is not checked and an unknown tag is returned too.
// A fault ahead of the tag, or a tag that is not a string, gives nullopt.
std::optional<std::string> Reader::find_tag_text() {
  int c = peek_ws();
  std::string tag;
  if (c == '[') {
    ++i_;
    if (peek_ws() != '"') return std::nullopt;
    ++i_;
    if (!parse_string(tag)) return std::nullopt;
    return tag;
  }
  if (c != '{') return std::nullopt;
  ++i_;
  bool first = true;
  std::string name;
  for (;;) {
    bool have = false;
    if (!next_key(first, have) || !have) return std::nullopt;
    if (!parse_string(name) || !object_colon()) return std::nullopt;
    if (name == "cmd") {
      if (peek_ws() != '"') return std::nullopt;
      ++i_;
      if (!parse_string(tag)) return std::nullopt;
      return tag;
    }
    // A member ahead of the tag has to be parsed to find where it ends; its value is dropped on
    // each round.
    BufferedValue skipped;
    if (!parse_value(skipped)) return std::nullopt;
  }
}

// Rust-style debug text of a string: quotes, backslashes and line breaks escaped.
void append_debug_string(std::string& out, std::string_view s) {
  out.push_back('"');
  for (std::size_t k = 0; k < s.size(); ++k) {
    char c = s[k];
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else {
      // Goes byte by byte, which leaves multi-byte characters whole because bytes from 0x80 up are
      // copied unchanged.
      append_escaped_controls(out, s.substr(k, 1));
    }
  }
  out.push_back('"');
}

}  // namespace

void append_float_text(std::string& out, double v) {
  if (v != v) {
    out += "NaN";
    return;
  }
  if (v == std::numeric_limits<double>::infinity()) {
    out += "inf";
    return;
  }
  if (v == -std::numeric_limits<double>::infinity()) {
    out += "-inf";
    return;
  }
  // A test of v < 0 would miss negative zero, which is written as -0.0.
  if (std::signbit(v)) {
    out.push_back('-');
    v = -v;
  }
  if (v == 0) {
    out += "0.0";
    return;
  }
  // Shortest digits and their decimal exponent, then the layout: plain for decimal points
  // within 16 digits (or 5 zeros after the point), exponent form beyond.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  std::size_t epos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, epos))
    if (c != '.') digits.push_back(c);
  int sci_exp = 0;
  // to_chars writes a plus sign, as in 1.2e+03, and from_chars does not accept one, so it is
  // stepped over; a minus is read as part of the number.
  std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  sci_exp);
  const int length = static_cast<int>(digits.size());
  // For 1200 the digits are 12 and sci_exp is 3, so kk is 4 and k is 2. These two numbers choose
  // the layout below.
  const int kk = sci_exp + 1;  // position of the decimal point
  const int k = kk - length;   // value = digits * 10^k
  if (k >= 0 && kk <= 16) {
    // 1200 gets its two zeros back and becomes 1200.0. The limit falls between 1e15, where kk is
    // 16 and all digits are written, and 1e16, where kk is 17 and the exponent form is used.
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    // The point falls inside the digits: 12.5 has digits 125 and kk 2, so it is split into 12 and
    // 5.
    out.append(digits, 0, static_cast<std::size_t>(kk));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    // 0.00001 has kk -4 and is written with four zeros after the point; 0.000001 has kk -5 and
    // becomes 1e-6.
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else if (length == 1) {
    out += digits;
    out.push_back('e');
    out += std::to_string(kk - 1);
  } else {
    // With several digits the point goes after the first: 1.25e20 has digits 125 and kk 21, and
    // the exponent written is kk - 1.
    out.push_back(digits[0]);
    out.push_back('.');
    out.append(digits, 1);
    out.push_back('e');
    out += std::to_string(kk - 1);
  }
}

std::string float_text(double v) {
  std::string s;
  append_float_text(s, v);
  return s;
}

// Writes numbers and strings in full. refusal_for_log finds them by the quotes and the words
// before the backtick used here, so a change of wording has to be made in both.
std::string describe_value(const BufferedValue& v) {
  switch (v.kind()) {
    case BufferedValue::kNull: return "null";
    case BufferedValue::kBool: return std::get<bool>(v.data) ? "boolean `true`" : "boolean `false`";
    case BufferedValue::kUnsigned: return "integer `" + std::to_string(std::get<std::uint64_t>(v.data)) + "`";
    case BufferedValue::kNegative: return "integer `" + std::to_string(std::get<std::int64_t>(v.data)) + "`";
    case BufferedValue::kFloat: return "floating point `" + float_text(std::get<double>(v.data)) + "`";
    case BufferedValue::kString: {
      std::string out = "string ";
      append_debug_string(out, std::get<std::string>(v.data));
      return out;
    }
    case BufferedValue::kArray: return "sequence";
    case BufferedValue::kObject: return "map";
  }
  return "value";
}

FirstPass read_tagged(std::string_view text) {
  FirstPass pass;
  Reader reader(text);
  TaggedMembers members;
  if (!reader.read_command(members)) {
    pass.refusal = reader.refusal();
    return pass;
  }
  // Text after the command does not discard it: trailing and members are then both set, while a
  // fault inside the command sets refusal alone.
  if (!reader.end()) pass.trailing = reader.refusal();
  pass.members = std::move(members);
  return pass;
}

ReadValue read_json_value(std::string_view text) {
  ReadValue result;
  Reader reader(text);
  BufferedValue v;
  // end() may run only once the value has been read. Unlike in read_tagged, text behind the value
  // refuses the whole.
  if (!reader.read_any(v) || !reader.end()) {
    result.refusal = reader.refusal();
    return result;
  }
  result.value = std::move(v);
  return result;
}

Result<std::size_t> match_command_tag(std::string_view tag) {
  if (auto found = find_command_tag(tag)) return *found;
  std::string message = "unknown variant `";
  append_escaped_controls(message, tag);
  return make_error(message + "`, expected one of " + command_tag_list());
}

std::optional<std::string> command_tag_for_log(std::string_view text) {
  Reader reader(text);
  auto tag = reader.find_tag_text();
  if (!tag) return std::nullopt;
  constexpr std::size_t kMaxLogged = 64;
  std::string out;
  // The limit counts bytes of the tag before escaping. One byte can become four characters, so the
  // result is at most 64 * 4 + 3 = 259 long.
  for (std::size_t k = 0; k < tag->size() && k < kMaxLogged; ++k) {
    auto c = static_cast<unsigned char>((*tag)[k]);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      static const char* digits = "0123456789abcdef";
      out += "\\x";
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 0xF]);
    }
  }
  if (tag->size() > kMaxLogged) out += "...";
  return out;
}

std::string refusal_for_log(std::string_view r) {
  std::string out;
  for (std::size_t i = 0; i < r.size();) {
    if (r[i] == '"') {
      // Looks for the closing quote and steps over a backslash together with the byte behind it,
      // so an escaped quote does not end the string. Without a closing quote, the rest of the text
      // is left out.
      std::size_t j = i + 1;
      while (j < r.size() && r[j] != '"') j += r[j] == '\\' ? 2 : 1;
      out += "\"...\"";
      i = j + 1;
      continue;
    }
    // Numbers are quoted as integer `5` or floating point `5.0`; field names as `lat` stay.
    for (std::string_view lead : {std::string_view("integer `"), std::string_view("floating point `")}) {
      if (r.substr(i, lead.size()) == lead) {
        out += lead;
        // Searches behind the lead, whose own backtick would otherwise be found: integer `42`
        // becomes integer `...`. With no closing backtick the rest is left out.
        auto end = r.find('`', i + lead.size());
        out += "...`";
        i = end == std::string_view::npos ? r.size() : end + 1;
        // Leaves the loop over the leads and passes by the single-byte copy below, since i already
        // stands behind the number.
        goto next;
      }
    }
    out += r[i++];
  next:;
  }
  return out;
}

}  // namespace navorin
