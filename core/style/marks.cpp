// Mark symbols: what the compiler reads of a buoy, beacon or daymark, and the sprite name
// that ties the tile property "icon" to the cell in the sprite sheets.
#include <array>
#include <charconv>

#include "base/base.h"
#include "style/style.h"

namespace navorin {

namespace {

// "+"? digits, at most 255.
std::optional<std::uint8_t> read_byte(std::string_view piece) {
  // One plus sign is dropped here and a minus never is, so "+4" gives 4 while "-0" and "++4" fail
  // at the digit test below.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  unsigned v = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Testing after each digit keeps v at 255 or less between rounds, so it can't pass 2559 and a
    // very long run of digits can't overflow. Leading zeros do no harm: "007" gives 7.
    if (v > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(v);
}

// Splits at commas and keeps order and repeats, but drops each piece read_byte refuses, so later
// entries move up: "3,,x, 4 ,256,-1,007" gives 3, 4, 7. An empty text is one empty piece and gives
// an empty list.
std::vector<std::uint8_t> list_bytes(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (;;) {
    std::size_t comma = text.find(',');
    // Without a further comma the count is npos, so substr takes the whole rest and the last piece
    // is read before the loop ends.
    if (auto b = read_byte(trim_white_space(text.substr(0, comma)))) out.push_back(*b);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

// A whole decimal number with optional sign; 0 when unreadable, negative or above 255.
std::uint8_t small_code(std::string_view text) {
  text = trim_white_space(text);
  // std::from_chars takes a minus sign but refuses a plus, so the plus has to go first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return 0;
  long long v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // The pointer test demands that the whole text was used, so "2.0" gives 0 and not 2. Numbers too
  // long for a long long come back as an error and also give 0.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return 0;
  if (v < 0 || v > 255) return 0;
  return static_cast<std::uint8_t>(v);
}

// The first entry with this acronym wins and later repeats are ignored. The pointer leads into the
// caller's vector, so it holds only while that vector is unchanged; null means absent.
const std::string* first_attribute(const std::vector<NamedAttribute>& attributes, std::string_view acronym) {
  for (const auto& a : attributes)
    if (a.first == acronym) return &a.second;
  return nullptr;
}

// One row ties an object class to the two words used in its sprite name and to the attribute that
// holds its shape.
struct MarkClass {
  std::string_view acronym, kind, cat, shape_attribute;
};

// Acronyms are matched exactly, case included. The kind and cat words become part of the sprite
// names, so changing one renames the sprites of that class.
constexpr std::array<MarkClass, 12> kMarkClasses = {{
    {"BOYLAT", "buoy", "lateral", "BOYSHP"},
    {"BOYCAR", "buoy", "cardinal", "BOYSHP"},
    {"BOYISD", "buoy", "isolated_danger", "BOYSHP"},
    {"BOYSAW", "buoy", "safe_water", "BOYSHP"},
    {"BOYSPP", "buoy", "special", "BOYSHP"},
    {"BOYINB", "buoy", "installation", "BOYSHP"},
    {"BCNLAT", "beacon", "lateral", "BCNSHP"},
    {"BCNCAR", "beacon", "cardinal", "BCNSHP"},
    {"BCNISD", "beacon", "isolated_danger", "BCNSHP"},
    {"BCNSAW", "beacon", "safe_water", "BCNSHP"},
    {"BCNSPP", "beacon", "special", "BCNSHP"},
    {"DAYMAR", "daymark", "daymark", "TOPSHP"},
}};

}  // namespace

// Looks the class up in kMarkClasses and gives nothing for a class not listed there. Unreadable
// attributes never fail the mark; they only become 0 or are left out of the colour list.
std::optional<MarkSymbol> mark_description(std::string_view object_class,
                                           const std::vector<NamedAttribute>& attributes) {
  const MarkClass* cls = nullptr;
  for (const auto& c : kMarkClasses)
    if (c.acronym == object_class) cls = &c;
  if (!cls) return std::nullopt;

  MarkSymbol m;
  m.kind = cls->kind;
  m.cat = cls->cat;
  // Only the class's own shape attribute is read: a BCNLAT with BCNSHP 3 and BOYSHP 7 has shape 3.
  if (auto* t = first_attribute(attributes, cls->shape_attribute)) m.shape = small_code(*t);
  if (auto* t = first_attribute(attributes, "CATCAM")) m.catcam = small_code(*t);
  if (auto* t = first_attribute(attributes, "COLOUR")) m.colours = list_bytes(*t);
  if (auto* t = first_attribute(attributes, "COLPAT")) {
    std::string_view first = *t;
    // Only the first list entry counts, even when it is unreadable: "2,1" gives 2, but "x,2" gives
    // 0 and not 2.
    first = first.substr(0, first.find(','));
    m.pattern = read_byte(trim_white_space(first)).value_or(0);
  }
  return m;
}

std::vector<std::string> bytes_as_numbers(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::string> out;
  out.reserve(bytes.size());
  for (auto b : bytes) out.push_back(std::to_string(b));
  return out;
}

// Joins all the fields that tell marks apart, for example "mk-buoy-cardinal-4-2.6-1-1" for shape
// 4, colours 2 and 6, pattern 1 and catcam 1. Without colours two hyphens meet, as in "0--0", so
// the later fields keep their places. The same text is the key in the sprite index, so a change
// here must reach tiles and sheets together.
std::string mark_icon_name(const MarkSymbol& m) {
  std::string name = "mk-";
  name += m.kind;
  name += '-';
  name += m.cat;
  name += '-';
  name += std::to_string(m.shape);
  name += '-';
  auto codes = bytes_as_numbers(m.colours);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i) name += '.';
    name += codes[i];
  }
  name += '-';
  name += std::to_string(m.pattern);
  name += '-';
  name += std::to_string(m.catcam);
  return name;
}

std::vector<Rgb> colour_codes_rgb(const std::vector<std::uint8_t>& codes) {
  static constexpr std::array<Rgb, 14> kColours = {{
      {0x9a, 0xa0, 0xa6},  // 0: none
      {0xff, 0xff, 0xff},  // white
      {0x1b, 0x1b, 0x1b},  // black
      {0xd1, 0x2d, 0x2d},  // red
      {0x1f, 0x8a, 0x3a},  // green
      {0x2a, 0x5b, 0xd7},  // blue
      {0xf2, 0xc2, 0x00},  // yellow
      {0x9a, 0xa0, 0xa6},  // grey
      {0x8b, 0x5a, 0x2b},  // brown
      {0xf2, 0xa9, 0x00},  // amber
      {0x8a, 0x4f, 0xbf},  // violet
      {0xf2, 0x8c, 0x00},  // orange
      {0xc2, 0x18, 0x5b},  // magenta
      {0xf4, 0x8f, 0xb1},  // pink
  }};
  std::vector<Rgb> out;
  out.reserve(codes.size());
  // Codes of 14 and above take entry 0 instead of reading past the table, and the result keeps one
  // colour per code.
  for (auto c : codes) out.push_back(c < kColours.size() ? kColours[c] : kColours[0]);
  return out;
}

}  // namespace navorin
