/*
 * Turns numeric object-class and attribute codes into acronyms, and comma-separated lists of codes
 * into numbers and then display texts. The acronyms come from entry lists that are spread at
 * compile time into arrays indexed by code, so a lookup is one range check and one read. List text
 * flows through CommaPieces, which cuts it, to ListNumbers or ListBytes, which skip the pieces
 * they can't read; the parse functions gather what is left, and the text tables turn such numbers
 * into notes, colours or restrictions. Acronyms and table texts are views of string literals, so
 * they stay valid for the whole run.
 */
#include "enc/codes.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>
#include <cstring>

#include "enc/code_tables.inc"

namespace navorin::enc {

namespace {

struct CodeEntry {
  std::uint16_t code;
  const char* acronym;
};

// The list macros apply this macro to each of their entries, and #acronym makes the bare name a
// string, so code and text are written once.
#define NAVORIN_ENTRY(code, acronym) CodeEntry{code, #acronym},
constexpr CodeEntry kObjectClasses[] = {NAVORIN_OBJECT_CLASSES(NAVORIN_ENTRY)};
constexpr CodeEntry kAttributes[] = {NAVORIN_ATTRIBUTES(NAVORIN_ENTRY)};
#undef NAVORIN_ENTRY

// A dense table indexed by code - First, filled from the entry list.
template <std::uint16_t First, std::uint16_t Last, std::size_t N>
constexpr std::array<const char*, Last - First + 1> dense_table(const CodeEntry (&entries)[N]) {
  // The braces set every slot to null, which is how a code without an entry is recognised later.
  std::array<const char*, Last - First + 1> table{};
  // The tables are constexpr, so an entry with a code outside First to Last is an index out of
  // bounds and stops the build. If a code were listed twice, the later entry would win.
  for (const CodeEntry& e : entries) table[e.code - First] = e.acronym;
  return table;
}

// 307 slots for codes 3 to 309, and 186 for 2 to 187 below. A new code past either end needs wider
// bounds here, and a changed first code must also be changed in the look_up calls.
constexpr auto kObjectClassTable = dense_table<3, 309>(kObjectClasses);
constexpr auto kAttributeTable = dense_table<2, 187>(kAttributes);

// Size is deduced from the table but First is not, so the caller must give the same first code the
// table was built with; otherwise every answer is shifted.
template <std::uint16_t First, std::size_t Size>
std::optional<std::string_view> look_up(const std::array<const char*, Size>& table, std::uint16_t code) {
  // 16-bit subtraction: codes below the first wrap far outside the table.
  const std::uint16_t index = static_cast<std::uint16_t>(code - First);
  // Code 2 in the table that starts at 3 wraps to 65535, which is past its 307 slots. A null slot
  // inside the range also gives none.
  if (index >= Size || !table[index]) return std::nullopt;
  return std::string_view(table[index]);
}

template <std::size_t N>
std::vector<std::pair<std::uint16_t, std::string_view>> entries_of(const CodeEntry (&entries)[N]) {
  std::vector<std::pair<std::uint16_t, std::string_view>> out;
  for (const CodeEntry& e : entries) out.emplace_back(e.code, e.acronym);
  return out;
}

// Reads an optional sign and decimal digits, with white space around them trimmed. Anything else,
// such as "12a", "1.5", a lone sign or an empty piece, gives none rather than a partial number.
std::optional<std::int64_t> read_whole(std::string_view piece) {
  std::string_view t = trim_white_space(piece);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  // Accumulated as a negative number so that the most negative value fits.
  std::int64_t v = 0;
  constexpr std::int64_t min = INT64_MIN;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    const int d = c - '0';
    // Tests before the step whether v * 10 - d would fall below the minimum, -9223372036854775808.
    // With v at -922337203685477580, d = 8 passes and reaches the minimum exactly; d = 9 moves the
    // bound to -922337203685477579 and is refused.
    if (v < (min + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (!negative) {
    // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign is out
    // of range.
    if (v == min) return std::nullopt;
    v = -v;
  }
  return v;
}

// Codes below 1, past the table's end or without a text are dropped silently; the rest keep their
// order and repeats. With the status table, 5, 1, 99, 5 gives "Works only at times." twice.
template <std::size_t N>
std::vector<std::string_view> table_texts(const std::vector<std::int64_t>& codes, const char* const (&table)[N]) {
  std::vector<std::string_view> out;
  for (std::int64_t c : codes)
    if (c >= 1 && static_cast<std::uint64_t>(c) < N && table[c]) out.emplace_back(table[c]);
  return out;
}

// A text's position is its code, so a new one must go at its own index and a code without a note
// needs its nullptr; leaving one out would shift all the texts after it.
constexpr const char* kStatusNotes[] = {
    nullptr, nullptr, "Occasional.", "Recommended.", "Disused.", "Works only at times.", "Reserved.",
    "Temporary.", "Privately maintained.", "Mandatory.", nullptr, "Light extinguished.", nullptr,
    "Historic.", nullptr, "Synchronized.", "Watched.", "Unwatched.", "Existence doubtful."};

constexpr const char* kColourNames[] = {nullptr, "white", "black", "red", "green", "blue", "yellow", "gray",
                                        "brown", "amber", "violet", "orange", "magenta", "pink"};

constexpr const char* kRestrictionNames[] = {nullptr,
                                             "No anchoring",
                                             "Anchoring restricted",
                                             "No fishing",
                                             "Fishing restricted",
                                             "No trawling",
                                             "Trawling restricted",
                                             "No entry",
                                             "Entry restricted",
                                             "No dredging",
                                             "Dredging restricted",
                                             "No diving",
                                             "Diving restricted",
                                             "No wake",
                                             "Area to be avoided",
                                             "No construction",
                                             "No discharging",
                                             "Discharging restricted",
                                             "No exploration or development",
                                             "Exploration and development restricted",
                                             "No drilling",
                                             "Drilling restricted",
                                             "Don't remove historical artefacts",
                                             "No cargo transfers",
                                             "No dragging (anchors, nets)",
                                             "No stopping",
                                             "No landing",
                                             "Speed restricted"};

}  // namespace

std::optional<std::string_view> object_class_acronym(std::uint16_t code) {
  return look_up<3>(kObjectClassTable, code);
}

std::optional<std::string_view> attribute_acronym(std::uint16_t code) { return look_up<2>(kAttributeTable, code); }

std::vector<std::pair<std::uint16_t, std::string_view>> object_class_table() { return entries_of(kObjectClasses); }
std::vector<std::pair<std::uint16_t, std::string_view>> attribute_table() { return entries_of(kAttributes); }

std::string unknown_attribute_key(std::uint16_t code) { return "#" + std::to_string(code); }

// Nothing is escaped here, so keys and values must already be valid inside a JSON string. The
// first list's pairs come before the second's, and repeated keys are kept.
std::vector<std::string> json_pair_texts(const std::vector<std::pair<std::string, std::string>>& first,
                                         const std::vector<std::pair<std::string, std::string>>& second) {
  std::vector<std::string> out;
  out.reserve(first.size() + second.size());
  for (const auto* list : {&first, &second})
    for (const auto& [k, v] : *list) out.push_back("\"" + k + "\":\"" + v + "\"");
  return out;
}

std::string capitalize_collect(std::string_view text) {
  if (text.empty()) return {};
  // Length of the first UTF-8 character.
  const auto c0 = static_cast<unsigned char>(text[0]);
  // The lead byte tells the length: 0xC3 gives 2, 0xE2 gives 3. A stray continuation byte counts
  // as 1, and the next line shortens a character that the text's end cuts off.
  std::size_t len = c0 < 0x80 ? 1 : (c0 & 0xE0) == 0xC0 ? 2 : (c0 & 0xF0) == 0xE0 ? 3 : (c0 & 0xF8) == 0xF0 ? 4 : 1;
  if (len > text.size()) len = text.size();
  icu::UnicodeString first = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(len)));
  // The root locale keeps the result the same on every device; under Turkish rules "i" would
  // become a dotted capital. Upper case can be longer than the original, as "ß" becomes "SS", so
  // the result is built anew and not written in place.
  first.toUpper(icu::Locale::getRoot());
  std::string out;
  first.toUTF8String(out);
  out.append(text.substr(len));
  return out;
}

// done_ tells the end from an empty last piece: "1," gives "1", then "", then none, and an empty
// text gives one empty piece. The pieces are views into the caller's text, which must outlive
// them.
std::optional<std::string_view> CommaPieces::next() {
  if (done_) return std::nullopt;
  const std::size_t comma = rest_.find(',');
  if (comma == std::string_view::npos) {
    done_ = true;
    return rest_;
  }
  std::string_view piece = rest_.substr(0, comma);
  rest_.remove_prefix(comma + 1);
  return piece;
}

// Unreadable pieces are passed over, so none means the end of the text and not a bad piece:
// "4,x,,-7" gives 4, then -7.
std::optional<std::int64_t> ListNumbers::next() {
  while (auto piece = pieces_.next())
    if (auto v = read_whole(*piece)) return v;
  return std::nullopt;
}

std::optional<std::uint8_t> ListBytes::next() {
  while (auto piece = pieces_.next()) {
    std::string_view t = trim_white_space(*piece);
    // This is also what keeps negative numbers out, as the test below has only an upper bound: -5
    // would pass it and become 251 in the cast. It has to look at the trimmed text, or " -5" would
    // get by.
    if (!t.empty() && t.front() == '-') continue;  // refused, also before a zero
    auto v = read_whole(t);
    if (v && *v <= 255) return static_cast<std::uint8_t>(*v);
  }
  return std::nullopt;
}

// An empty text, or one without a readable number, gives an empty list and no error.
std::vector<std::int64_t> parse_int_list(std::string_view text) {
  std::vector<std::int64_t> out;
  auto seq = list_numbers(text);
  while (auto v = seq.next()) out.push_back(*v);
  return out;
}

std::vector<std::uint8_t> parse_byte_list(std::string_view text) {
  std::vector<std::uint8_t> out;
  auto seq = list_bytes(text);
  while (auto v = seq.next()) out.push_back(*v);
  return out;
}

std::vector<std::string_view> status_notes(const std::vector<std::int64_t>& codes) {
  return table_texts(codes, kStatusNotes);
}
std::vector<std::string_view> colour_names(const std::vector<std::int64_t>& codes) {
  return table_texts(codes, kColourNames);
}
std::vector<std::string_view> restriction_names(const std::vector<std::int64_t>& codes) {
  return table_texts(codes, kRestrictionNames);
}

// Copies the views into strings of their own, with the further text last if there is one.
std::vector<std::string> collect_note_lines(const std::vector<std::string_view>& notes,
                                            const std::optional<std::string>& further) {
  std::vector<std::string> out(notes.begin(), notes.end());
  if (further) out.push_back(*further);
  return out;
}

std::vector<std::string> collect_light_lines(const std::optional<std::string>& description,
                                             const std::vector<std::string>& notes) {
  std::vector<std::string> out;
  out.reserve(notes.size() + 1);
  if (description) out.push_back(*description);
  out.insert(out.end(), notes.begin(), notes.end());
  return out;
}

// The parts keep the order a, b, c. The result only refers to the callers' characters, so those
// must live as long as it is used.
std::vector<std::string_view> nonempty_parts(std::string_view a, std::string_view b, std::string_view c) {
  std::vector<std::string_view> out;
  for (std::string_view s : {a, b, c})
    if (!s.empty()) out.push_back(s);
  return out;
}

}  // namespace navorin::enc
