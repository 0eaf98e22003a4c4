// Recolouring of whole style documents: every colour in the layers' "-color" paint members
// goes through the palette rule; nothing else of the document changes.
#include <charconv>
#include <cmath>

#include "base/base.h"
#include "style/style.h"

namespace navorin {

namespace {

// An absent alpha makes the result a "#rrggbb" text; a present one, even 1, makes it "rgba(...)".
// The palette rule never touches alpha.
struct ColourText {
  Rgb rgb;
  std::optional<float> alpha;
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<ColourText> read_hex(std::string_view d) {
  // Four digits are refused, so "#ffff" stays as it is in the style.
  if (d.size() != 3 && d.size() != 6 && d.size() != 8) return std::nullopt;
  int v[8];
  for (std::size_t i = 0; i < d.size(); ++i)
    if ((v[i] = hex_digit(d[i])) < 0) return std::nullopt;
  ColourText c;
  if (d.size() == 3) {
    // Times 17 doubles a hex digit: f is 15 and gives 255, the same as ff.
    c.rgb = {static_cast<std::uint8_t>(v[0] * 17), static_cast<std::uint8_t>(v[1] * 17),
             static_cast<std::uint8_t>(v[2] * 17)};
    return c;
  }
  c.rgb = {static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
           static_cast<std::uint8_t>(v[4] * 16 + v[5])};
  if (d.size() == 8) c.alpha = static_cast<float>(v[6] * 16 + v[7]) / 255.0f;
  return c;
}

// An optional sign, digits, an optional fraction and an optional exponent.
std::optional<float> read_number(std::string_view s) {
  // The shape is checked by hand first because std::from_chars would also accept words such as
  // "inf" and "nan", and would stop quietly at trailing text such as "%".
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass and "." alone
  // doesn't.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // std::from_chars refuses a leading plus.
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large reads as infinite (clamped below), too small as zero.
    bool negative = s.front() == '-';
    // On a range error v keeps its old value, so the text has to tell which way it went: "1e-400"
    // has a minus after the e and gives 0, "1e400" gives infinity.
    bool tiny = s.find_first_of("eE") != std::string_view::npos &&
                s[s.find_first_of("eE") + 1] == '-';
    v = tiny ? 0.0 : (negative ? -INFINITY : INFINITY);
  } else if (r.ec != std::errc()) {
    return std::nullopt;
  }
  return static_cast<float>(v);
}

std::uint8_t channel(float v) {
  // NaN passes both comparisons below unchanged and has no valid conversion to a byte, so it is
  // caught first. Infinite values are clamped like others: 300 gives 255, -5 gives 0 and 12.6
  // rounds to 13.
  if (std::isnan(v)) return 0;
  if (v < 0.0f) v = 0.0f;
  if (v > 255.0f) v = 255.0f;
  return static_cast<std::uint8_t>(std::round(v));
}

// Both prefixes take three or four numbers; the count alone decides whether there is an alpha, so
// "rgb(1, 2, 3, 2)" has one, clamped to 1. The prefix must be lower case with no blank before the
// bracket.
std::optional<ColourText> read_function(std::string_view s) {
  std::size_t prefix = 0;
  if (s.starts_with("rgba(")) prefix = 5;
  else if (s.starts_with("rgb(")) prefix = 4;
  else return std::nullopt;
  if (s.size() <= prefix || s.back() != ')') return std::nullopt;
  std::string_view list = s.substr(prefix, s.size() - prefix - 1);
  float values[4];
  std::size_t count = 0;
  for (;;) {
    std::size_t comma = list.find(',');
    // Tested before the store, so a fifth number is refused instead of being written past values.
    if (count == 4) return std::nullopt;
    auto v = read_number(trim_white_space(list.substr(0, comma)));
    if (!v) return std::nullopt;
    values[count++] = *v;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  if (count != 3 && count != 4) return std::nullopt;
  ColourText c;
  c.rgb = {channel(values[0]), channel(values[1]), channel(values[2])};
  if (count == 4) {
    float a = values[3];
    if (std::isnan(a)) a = 0.0f;
    c.alpha = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
  }
  return c;
}

std::string hex_text(Rgb c) {
  static const char* hex = "0123456789abcdef";
  std::string s = "#";
  for (std::uint8_t v : {c.r, c.g, c.b}) {
    s += hex[v >> 4];
    s += hex[v & 15];
  }
  return s;
}

std::string alpha_text(Rgb c, float alpha) {
  char buf[32];
  // Gives the shortest text that reads back as the same float, independent of the locale: 0.5
  // stays "0.5" and 128/255 becomes "0.5019608".
  auto r = std::to_chars(buf, buf + sizeof buf, alpha);
  return "rgba(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
         ", " + std::string(buf, r.ptr) + ")";
}

}  // namespace

// No result means that the text isn't a colour in a known form, and the caller leaves it alone;
// named colours such as "white" fall here. Mode 0 keeps the colour but still rewrites the text, so
// "rgb(300, -5, 12.6)" becomes "#ff000d".
std::optional<std::string> repaint_colour_text(std::string_view text, int mode) {
  text = trim_white_space(text);
  if (text.empty()) return std::nullopt;
  std::optional<ColourText> c =
      text.front() == '#' ? read_hex(text.substr(1)) : read_function(text);
  if (!c) return std::nullopt;
  Rgb out = palette_colour(c->rgb, mode, ColourRole::normal);
  return c->alpha ? alpha_text(out, *c->alpha) : hex_text(out);
}

// Walks into arrays, so colours inside expressions are found at any depth, while operator names
// such as "case" don't read as colours and stay. Objects aren't entered.
void repaint_json_value(nlohmann::json& value, int mode) {
  if (value.is_string()) {
    // The new text is finished before the assignment, which matters because the view passed in
    // points into value's own string.
    if (auto s = repaint_colour_text(value.get_ref<const std::string&>(), mode)) value = std::move(*s);
  } else if (value.is_array()) {
    for (auto& item : value) repaint_json_value(item, mode);
  }
}

void repaint_style(nlohmann::json& document, int mode) {
  // Day has to stop here: going on would rewrite "#FFF" as "#ffffff" although the colour is the
  // same.
  if (mode == 0 || !document.is_object()) return;
  auto layers = document.find("layers");
  if (layers == document.end() || !layers->is_array()) return;
  for (auto& layer : *layers) {
    // Members of the wrong type are skipped and not reported, so an odd layer doesn't stop the
    // others from being painted.
    if (!layer.is_object()) continue;
    auto paint = layer.find("paint");
    if (paint == layer.end() || !paint->is_object()) continue;
    for (auto it = paint->begin(); it != paint->end(); ++it) {
      const std::string& key = it.key();
      if (key.size() >= 6 && key.ends_with("-color")) repaint_json_value(it.value(), mode);
    }
  }
}

Result<std::string> palette_style(std::string_view style, std::string_view palette) {
  // This comes before parsing because repaint_json_value and dump both recurse once per level, and
  // the limit bounds their stack use.
  if (json_nested_deeper(style))
    return make_error("not a style: nested deeper than " + std::to_string(kJsonDepthLimit) + " levels");
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(style);
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors, and numbers too large for a double (out_of_range), alike.
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag; keep its description.
    if (auto close = what.find("] "); what.starts_with("[") && close != std::string::npos)
      what = what.substr(close + 2);
    return make_error("not a style: " + what);
  }
  repaint_style(doc, palette_mode(palette));
  // Writes compact JSON with sorted member names, so even a day style comes back with other
  // spacing and order. The replace handler puts a substitute character for invalid UTF-8 where
  // dump would otherwise throw.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace navorin
