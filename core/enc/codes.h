// S-57 object class and attribute codes and the texts made from attribute values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/base.h"

namespace navorin::enc {

// The six-letter acronym of an object class (OBJL) or attribute (ATTL) code that the
// program uses, or nothing.
std::optional<std::string_view> object_class_acronym(std::uint16_t code);
std::optional<std::string_view> attribute_acronym(std::uint16_t code);
// Every filled table entry, in code order (for checks against the catalogue).
std::vector<std::pair<std::uint16_t, std::string_view>> object_class_table();
std::vector<std::pair<std::uint16_t, std::string_view>> attribute_table();

// "#402": the JSON key of an attribute whose code has no acronym.
std::string unknown_attribute_key(std::uint16_t code);
// "\"key\":\"value\"" per pair, unescaped (identifier-like texts only).
std::vector<std::string> json_pair_texts(const std::vector<std::pair<std::string, std::string>>& first,
                                         const std::vector<std::pair<std::string, std::string>>& second);
// First character upper-cased by the full Unicode mapping ("ß…" → "SS…").
std::string capitalize_collect(std::string_view text);

// ---- Number lists in attribute texts ("3,4") ----

// The pieces of a text split at every comma, read in place.
class CommaPieces {
 public:
  explicit CommaPieces(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> next();

 private:
  std::string_view rest_;
  bool done_ = false;
};

// Yields the numbers of a comma-separated list; pieces that do not read are skipped.
class ListNumbers {
 public:
  explicit ListNumbers(std::string_view text) : pieces_(text) {}
  std::optional<std::int64_t> next();

 private:
  CommaPieces pieces_;
};

// The same for 0–255 (no minus sign).
class ListBytes {
 public:
  explicit ListBytes(std::string_view text) : pieces_(text) {}
  std::optional<std::uint8_t> next();

 private:
  CommaPieces pieces_;
};

inline ListNumbers list_numbers(std::string_view text) { return ListNumbers(text); }
inline ListBytes list_bytes(std::string_view text) { return ListBytes(text); }
std::vector<std::int64_t> parse_int_list(std::string_view text);
std::vector<std::uint8_t> parse_byte_list(std::string_view text);


// ---- Attribute value texts ----

std::vector<std::string_view> status_notes(const std::vector<std::int64_t>& codes);
std::vector<std::string_view> colour_names(const std::vector<std::int64_t>& codes);
std::vector<std::string_view> restriction_names(const std::vector<std::int64_t>& codes);
std::vector<std::string> collect_note_lines(const std::vector<std::string_view>& notes,
                                            const std::optional<std::string>& further);
std::vector<std::string> collect_light_lines(const std::optional<std::string>& description,
                                             const std::vector<std::string>& notes);
std::vector<std::string_view> nonempty_parts(std::string_view a, std::string_view b, std::string_view c);

}  // namespace navorin::enc
