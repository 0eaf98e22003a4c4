/*
 * Replaces fixed place names in a text, in their listed spelling and in full ASCII capitals; other
 * capitalisations pass through unchanged.
 */
#include "base/base.h"

#include <utility>

namespace navorin {

namespace {

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // An empty pattern matches everywhere without advancing, so the loop below would never end.
  if (from.empty()) return;
  std::string out;
  std::size_t start = 0;
  // The search runs over the old text and resumes after each match, so inserted text is never
  // matched again.
  for (std::size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
    out.append(text, start, at - start);
    out += to;
  }
  out.append(text, start);
  text = std::move(out);
}

}  // namespace

std::string substitute_names(std::string_view input) {
  static const std::pair<std::string, std::string> kPairs[] = {{"Gulf of America", "Gulf of Mexico"},
                                                               {"Lake America", "Lake Ontario"}};
  std::string text(input);
  for (const auto& [from, to] : kPairs) {
    replace_all(text, from, to);
    replace_all(text, ascii_upper(from), ascii_upper(to));
  }
  return text;
}

}  // namespace navorin
