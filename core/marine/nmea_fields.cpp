// Field readers and writers shared by every NMEA 0183 sentence parser.
#include <charconv>
#include <cmath>

#include "marine/nmea_util.h"

namespace navorin::marine {

namespace {
// Turns the text of single fields, or of small groups of fields, into typed values and back.
// Readers fetch their text through field_at, report an empty field as success without a value, and
// send text that does not fit to invalid_field. Numbers pass through parse_number or read_digits,
// which check the syntax themselves before a value is accepted. The writers mirror this: an unset
// value becomes an empty field, and rounding comes before the choice of sign or hemisphere letter,
// so that the two agree. Nothing is kept between calls.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool all_digits(std::string_view s) {
  for (char c : s)
    if (!is_digit(c)) return false;
  // An empty string counts as not digits, which is how read_digits turns down a lone "-" after
  // read_i8 has cut off the sign.
  return !s.empty();
}
// An index past the end gives an empty view, so a shortened sentence needs no length check in the
// readers. The view points into the caller's text.
std::string_view field_at(const Fields& f, std::size_t i) { return i < f.list.size() ? f.list[i] : std::string_view{}; }

// Digits only, no sign; nullopt when not digits or above `max`.
std::optional<std::uint64_t> read_digits(std::string_view s, std::uint64_t max) {
  if (!all_digits(s)) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Testing after each digit, not once at the end, stops a long run of digits before it can wrap
    // around. With max 255, "2560" fails at its fourth digit.
    if (v > max) return std::nullopt;
  }
  return v;
}
}  // namespace

std::optional<double> parse_number(std::string_view s) {
  // Syntax first: [-]digits[.digits], at least one digit; no "+", no exponent, no blanks.
  std::size_t i = 0;
  // One leading minus is allowed; a second one fails in the loop because it is neither a digit nor
  // a dot.
  if (i < s.size() && s[i] == '-') ++i;
  std::size_t digits = 0;
  bool dot = false;
  for (; i < s.size(); ++i) {
    if (is_digit(s[i])) {
      ++digits;
    } else if (s[i] == '.' && !dot) {
      dot = true;
    } else {
      return std::nullopt;
    }
  }
  // Rejects "", "-", "." and "-.", and so guarantees that s[0] exists in the code below.
  if (digits == 0) return std::nullopt;
  double v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto r = std::from_chars(b, e, v);
  // Checking ptr as well as ec matters: from_chars succeeds on a valid prefix and would leave the
  // remaining text unnoticed.
  if (r.ec != std::errc() || r.ptr != e) {
    // Forms such as ".5" or "12." that from_chars may not take whole: write them out in full.
    std::string t;
    t.reserve(s.size() + 2);
    std::size_t j = 0;
    // The comma joins both assignments under the `if`: copy the sign and start after it. "-.5"
    // becomes "-0.5" and "12." becomes "12.0".
    if (s[0] == '-') t += '-', j = 1;
    if (j < s.size() && s[j] == '.') t += '0';
    t.append(s.substr(j));
    if (t.back() == '.') t += '0';
    auto r2 = std::from_chars(t.data(), t.data() + t.size(), v);
    // A number too large for a double also ends here, since from_chars reports it as out of range
    // both times.
    if (r2.ec != std::errc() || r2.ptr != t.data() + t.size()) return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

SentenceError invalid_field(const Fields& f, std::string_view name, std::size_t index) {
  SentenceError e = SentenceError::of(SentenceError::Kind::InvalidField);
  // The error owns copies of its texts, so it stays usable after the sentence line is gone.
  // `index` picks the offending field, which in a group need not be the first.
  e.text = std::string(field_at(f, index));
  e.sentence_type = std::string(f.type);
  e.field = std::string(name);
  return e;
}

Parsed<std::optional<double>> read_number(const Fields& f, std::size_t i, std::string_view name) {
  auto s = field_at(f, i);
  if (s.empty()) return std::optional<double>{};
  auto v = parse_number(s);
  if (!v) return invalid_field(f, name, i);
  return v;
}

Parsed<std::optional<double>> read_non_negative(const Fields& f, std::size_t i, std::string_view name) {
  auto r = read_number(f, i, name);
  // The order of tests matters: value() is looked at only after ok(), and the optional is
  // dereferenced only when set. Errors and empty fields pass through unchanged.
  if (r.ok() && r.value() && *r.value() < 0) return invalid_field(f, name, i);
  return r;
}

Parsed<std::optional<double>> read_angle(const Fields& f, std::size_t i, std::string_view name) {
  auto r = read_number(f, i, name);
  // The range is half open: 0 and 359.9 pass, 360 is an error and is not wrapped to 0.
  if (r.ok() && r.value() && (*r.value() < 0 || *r.value() >= 360)) return invalid_field(f, name, i);
  return r;
}

Parsed<std::optional<std::uint8_t>> read_u8(const Fields& f, std::size_t i, std::string_view name) {
  auto s = field_at(f, i);
  if (s.empty()) return std::optional<std::uint8_t>{};
  auto v = read_digits(s, 255);
  if (!v) return invalid_field(f, name, i);
  return std::optional<std::uint8_t>(static_cast<std::uint8_t>(*v));
}

Parsed<std::optional<std::uint16_t>> read_u16(const Fields& f, std::size_t i, std::string_view name) {
  auto s = field_at(f, i);
  if (s.empty()) return std::optional<std::uint16_t>{};
  auto v = read_digits(s, 65535);
  if (!v) return invalid_field(f, name, i);
  return std::optional<std::uint16_t>(static_cast<std::uint16_t>(*v));
}

Parsed<std::optional<std::int8_t>> read_i8(const Fields& f, std::size_t i, std::string_view name) {
  auto s = field_at(f, i);
  if (s.empty()) return std::optional<std::int8_t>{};
  bool neg = s[0] == '-';
  // The limits differ because int8_t reaches one further below zero: "-128" reads, "128" does not.
  // The digits are read without their sign and negated as int, so 128 is held without overflow.
  auto v = read_digits(neg ? s.substr(1) : s, neg ? 128 : 127);
  if (!v) return invalid_field(f, name, i);
  return std::optional<std::int8_t>(static_cast<std::int8_t>(neg ? -static_cast<int>(*v) : static_cast<int>(*v)));
}

Parsed<std::optional<char>> read_char(const Fields& f, std::size_t i, std::string_view name) {
  auto s = field_at(f, i);
  if (s.empty()) return std::optional<char>{};
  if (s.size() != 1) return invalid_field(f, name, i);
  return std::optional<char>(s[0]);
}

Parsed<std::optional<UtcTime>> read_time(const Fields& f, std::size_t i) {
  auto s = field_at(f, i);
  if (s.empty()) return std::optional<UtcTime>{};
  auto dot = s.find('.');
  auto whole = s.substr(0, dot);
  // "123519" and "123519." both give an empty fraction, which counts as zero milliseconds.
  auto frac = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
  if (whole.size() != 6 || !all_digits(whole) || (!frac.empty() && !all_digits(frac)))
    return invalid_field(f, "time", i);
  auto two = [&](std::size_t k) { return static_cast<std::uint8_t>((whole[k] - '0') * 10 + (whole[k + 1] - '0')); };
  UtcTime t{two(0), two(2), two(4), 0};
  // 60 is let through for a leap second.
  if (t.hour > 23 || t.minute > 59 || t.second > 60) return invalid_field(f, "time", i);
  int ms = 0;
  // Takes three fraction digits, padding with zeros and dropping the rest: ".5" gives 500, ".05"
  // gives 50 and ".1239" gives 123. Cutting instead of rounding means the seconds never need a
  // carry.
  for (std::size_t k = 0; k < 3; ++k) ms = ms * 10 + (k < frac.size() ? frac[k] - '0' : 0);
  t.millisecond = static_cast<std::uint16_t>(ms);
  return std::optional<UtcTime>(t);
}

Parsed<std::optional<UtcDate>> read_date(const Fields& f, std::size_t i) {
  auto s = field_at(f, i);
  if (s.empty()) return std::optional<UtcDate>{};
  if (s.size() != 6 || !all_digits(s)) return invalid_field(f, "date", i);
  auto two = [&](std::size_t k) { return (s[k] - '0') * 10 + (s[k + 1] - '0'); };
  int d = two(0), m = two(2), y = two(4);
  if (d < 1 || d > 31 || m < 1 || m > 12) return invalid_field(f, "date", i);
  // Two-digit years turn over at 80: "80" is 1980 and "79" is 2079. The field is ddmmyy, while
  // UtcDate lists the year first, hence the reversed order here.
  UtcDate date{static_cast<std::uint16_t>(y >= 80 ? 1900 + y : 2000 + y), static_cast<std::uint8_t>(m),
               static_cast<std::uint8_t>(d)};
  return std::optional<UtcDate>(date);
}

Parsed<std::optional<ModeIndicator>> read_mode(const Fields& f, std::size_t i) {
  auto s = field_at(f, i);
  if (s.empty()) return std::optional<ModeIndicator>{};
  static constexpr std::string_view letters = "ADEMSNPRF";
  // The position in `letters` is the enum value, so "D" at index 1 becomes Differential. The
  // length test comes first because find(s[0]) would otherwise accept a longer field by its first
  // letter.
  auto k = s.size() == 1 ? letters.find(s[0]) : std::string_view::npos;
  if (k == std::string_view::npos) return invalid_field(f, "mode", i);
  return std::optional<ModeIndicator>(static_cast<ModeIndicator>(k));
}

Parsed<std::optional<bool>> read_status(const Fields& f, std::size_t i) {
  auto s = field_at(f, i);
  // Empty stays distinct from "V"; what a missing status means is left to the caller.
  if (s.empty()) return std::optional<bool>{};
  if (s == "A") return std::optional<bool>(true);
  if (s == "V") return std::optional<bool>(false);
  return invalid_field(f, "status", i);
}

namespace {
// ddmm.mmmm (or dddmm.mmmm) to degrees; nullopt when it does not read or is out of range.
std::optional<double> read_coordinate(std::string_view s, double limit) {
  // The sign belongs to the hemisphere letter, so a minus is refused even before "0", which a
  // check on the value would miss.
  if (!s.empty() && s[0] == '-') return std::nullopt;
  auto v = parse_number(s);
  if (!v) return std::nullopt;
  // Degrees are the digits above the hundreds: 4807.038 gives 48 degrees and 7.038 minutes, so 48
  // + 7.038 / 60 = 48.1173.
  double degrees = std::floor(*v / 100);
  double minutes = *v - 100 * degrees;
  // 60 minutes or more is a malformed field, not another degree: "4860.0" fails instead of
  // becoming 49.
  if (minutes >= 60) return std::nullopt;
  double deg = degrees + minutes / 60;
  if (deg > limit) return std::nullopt;
  return deg;
}
}  // namespace

Parsed<std::optional<Position>> read_position(const Fields& f, std::size_t i) {
  // No position is reported only when all four fields are empty. Once one of them has text, the
  // others are required, so a latitude without its letter is an error at i + 1.
  if (field_at(f, i).empty() && field_at(f, i + 1).empty() && field_at(f, i + 2).empty() &&
      field_at(f, i + 3).empty())
    return std::optional<Position>{};
  auto lat = read_coordinate(field_at(f, i), 90);
  if (!lat) return invalid_field(f, "latitude", i);
  auto ns = field_at(f, i + 1);
  if (ns != "N" && ns != "S") return invalid_field(f, "N/S", i + 1);
  auto lon = read_coordinate(field_at(f, i + 2), 180);
  if (!lon) return invalid_field(f, "longitude", i + 2);
  auto ew = field_at(f, i + 3);
  if (ew != "E" && ew != "W") return invalid_field(f, "E/W", i + 3);
  // The letters were checked above, so anything other than "S" is "N" here, and anything other
  // than "W" is "E".
  return std::optional<Position>(Position{ns == "S" ? -*lat : *lat, ew == "W" ? -*lon : *lon});
}

Parsed<std::optional<double>> read_signed_angle(const Fields& f, std::size_t i, std::string_view value_name,
                                                std::string_view letter_name) {
  auto s = field_at(f, i);
  // An empty value ends the read before the letter is looked at, so a stray "E" after it is
  // ignored.
  if (s.empty()) return std::optional<double>{};
  auto v = parse_number(s);
  if (!v || *v < 0 || *v > 180) return invalid_field(f, value_name, i);
  auto l = field_at(f, i + 1);
  if (l == "E") return v;
  // West is negative: "3.1" with "W" gives -3.1. The value itself may not carry a sign, so the two
  // can never contradict each other.
  if (l == "W") return std::optional<double>(-*v);
  return invalid_field(f, letter_name, i + 1);
}

Parsed<std::monostate> expect_unit(const Fields& f, std::size_t i, std::string_view unit) {
  auto s = field_at(f, i);
  // An empty unit is accepted; only a different one is an error. The expected unit doubles as the
  // field name in the error.
  if (!s.empty() && s != unit) return invalid_field(f, unit, i);
  return std::monostate{};
}

// ---- Writers -------------------------------------------------------------------------------

double round_half_away(double v, int decimals) {
  // Rounds halves away from zero, where to_chars alone would settle an exact tie to the even
  // digit: 0.125 at two decimals becomes 0.13, not 0.12.
  double scale = std::pow(10.0, decimals);
  double r = std::round(v * scale) / scale;
  // For a huge v the scaling can overflow to infinity; v is then returned unrounded.
  return std::isfinite(r) ? r : v;
}

std::string fixed(double v, int decimals) {
  // Infinity and NaN have no NMEA form, so they become an empty field.
  if (!std::isfinite(v)) return {};
  v = round_half_away(v, decimals);
  if (v == 0) v = 0;  // no "-0.0"
  // The largest double has 309 digits before the point, so the buffer has room for that, the sign,
  // the point and dozens of decimals.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return {};
  std::string s(buf, r.ptr);
  // A value that rounds to zero at this width is written without a sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string padded(std::uint64_t v, int width) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  // The width is a minimum: 7 at width 2 gives "07", while 123 stays "123".
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

std::string write_time(const std::optional<UtcTime>& t) {
  if (!t) return {};
  // Writes hundredths, cut and not rounded: 127 ms is written ".12" and reads back as 120. Cutting
  // also keeps 999 ms at ".99" with no carry into the seconds.
  return padded(t->hour, 2) + padded(t->minute, 2) + padded(t->second, 2) + "." + padded(t->millisecond / 10 % 100, 2);
}

std::string write_date(const std::optional<UtcDate>& d) {
  if (!d) return {};
  // Drops the century; read_date restores it for years from 1980 to 2079.
  return padded(d->day, 2) + padded(d->month, 2) + padded(d->year % 100, 2);
}

std::string write_coordinate(double value, int degree_digits, char positive, char negative) {
  if (!std::isfinite(value)) return {};
  // Rounds once, to whole ten-thousandths of a minute, 600000 to the degree, before splitting.
  // 48.1173 becomes 28870380, written "4807.0380". Rounding the minutes on their own could give
  // "4760.0000" just below 49 degrees.
  auto t = static_cast<std::int64_t>(std::llround(std::fabs(value) * 60 * 10000));
  std::string s = padded(static_cast<std::uint64_t>(t / 600000), degree_digits) +
                  padded(static_cast<std::uint64_t>(t % 600000 / 10000), 2) + "." +
                  padded(static_cast<std::uint64_t>(t % 10000), 4);
  (void)positive;
  (void)negative;
  return s;
}

void write_position(std::vector<std::string>& out, const std::optional<Position>& p) {
  // One bad coordinate empties all four fields, because read_position rejects a partly filled
  // group.
  if (!p || !std::isfinite(p->lat) || !std::isfinite(p->lon)) {
    out.insert(out.end(), 4, std::string());
    return;
  }
  auto letter = [](double v, char pos, char neg) {
    // Uses the same resolution as write_coordinate, so a value that prints as zero gets the
    // positive letter: -0.0000001 degrees is written with "N" or "E".
    auto t = std::llround(std::fabs(v) * 600000);
    return std::string(1, (t != 0 && v < 0) ? neg : pos);
  };
  out.push_back(write_coordinate(p->lat, 2, 'N', 'S'));
  out.push_back(letter(p->lat, 'N', 'S'));
  out.push_back(write_coordinate(p->lon, 3, 'E', 'W'));
  out.push_back(letter(p->lon, 'E', 'W'));
}

void write_variation(std::vector<std::string>& out, const std::optional<double>& v) {
  if (!v || !std::isfinite(*v)) {
    out.insert(out.end(), 2, std::string());
    return;
  }
  // The letter follows the rounded value: -0.04 rounds to zero and gives "0.0" and "E", while -3.1
  // gives "3.1" and "W".
  double r = round_half_away(*v, 1);
  out.push_back(fixed(std::fabs(r), 1));
  out.push_back(r < 0 ? "W" : "E");
}

std::string write_angle(const std::optional<double>& v) {
  if (!v || !std::isfinite(*v)) return {};
  // Rounds before wrapping, so 359.96 becomes 360.0 and then 0, and never leaves as "360.0", which
  // read_angle would refuse.
  double r = std::fmod(round_half_away(*v, 1), 360.0);
  // fmod keeps the sign of its first argument, so -10 stays -10 and becomes 350 here.
  if (r < 0) r += 360;
  std::string s = fixed(r, 1);
  if (s == "360.0") s = "0.0";
  return s;
}

std::string write_number(const std::optional<double>& v, int decimals) { return v ? fixed(*v, decimals) : std::string(); }

std::string write_mode(const std::optional<ModeIndicator>& m) {
  if (!m) return {};
  // The same letter string as in read_mode, indexed by enum value; the two must stay identical for
  // a mode to survive a round trip.
  return std::string(1, "ADEMSNPRF"[static_cast<int>(*m)]);
}

std::string write_status(bool valid) { return valid ? "A" : "V"; }

std::string write_text(const std::optional<std::string>& text) {
  if (!text) return {};
  std::string s = *text;
  for (char& c : s) {
    // The cast is needed because char may be signed: a byte above 127 would then be negative.
    // Replacement is byte by byte, so one multi-byte UTF-8 character becomes several "?".
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126 || c == '*' || c == '$' || c == '!' || c == '\\') c = '?';
  }
  return s;
}

}  // namespace navorin::marine
