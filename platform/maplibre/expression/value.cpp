/*
 * Compares values, writes them as text and reads CSS colours. Text output starts at
 * value_to_string, which recurses through arrays and objects and hands numbers and colours to
 * their own writers. Colour input runs through Color::parse, which strips blanks and lowers case
 * once, so that the steps after it compare against plain lower-case text.
 */
#include "maplibre/expression/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/base.h"

namespace navorin::maplibre {

bool Value::operator==(const Value& o) const {
  // The kinds must match before the switch, since the as_ accessors use std::get, which throws on
  // another alternative. Numbers compare as doubles, so NaN differs from itself.
  if (v_.index() != o.v_.index()) return false;
  switch (kind()) {
    case Kind::Null: return true;
    case Kind::Boolean: return as_bool() == o.as_bool();
    case Kind::Number: return as_number() == o.as_number();
    case Kind::String: return as_string() == o.as_string();
    case Kind::Color: return as_color() == o.as_color();
    case Kind::Array: return as_array() == o.as_array();
    case Kind::Object: return as_object() == o.as_object();
  }
  return false;
}

const char* kind_name(Value::Kind k) {
  switch (k) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Boolean: return "boolean";
    case Value::Kind::Number: return "number";
    case Value::Kind::String: return "string";
    case Value::Kind::Color: return "color";
    case Value::Kind::Array: return "array";
    case Value::Kind::Object: return "object";
  }
  return "value";
}

// Takes the shortest digits that read back as the same double, then places the decimal point
// itself. For 123.5, sci is "1.235e+02", digits "1235", k 4 and n 3, which gives "123.5".
std::string js_number_string(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  // Catches negative zero as well, which is written without its sign.
  if (d == 0) return "0";
  std::string sign = d < 0 ? "-" : "";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  // sci is "d.ddde[+-]xx": split into the digit string and the decimal exponent.
  auto epos = sci.find('e');
  std::string digits;
  for (size_t i = 0; i < epos; ++i)
    if (sci[i] != '.') digits += sci[i];
  int exp10 = 0;
  // std::from_chars accepts a minus sign but not a plus, so a plus is stepped over.
  std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp10);
  int k = int(digits.size());
  // n is how many digits stand before the decimal point; zero or less means leading zeros after
  // it.
  int n = exp10 + 1;
  std::string out;
  // Whole numbers are padded with zeros: 1500 has digits "15" and n 4, so two are added. At 1e21 n
  // is 22 and the exponent form takes over.
  if (k <= n && n <= 21) {
    out = digits + std::string(size_t(n - k), '0');
  } else if (0 < n && n <= 21) {
    out = digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
  } else if (-6 < n && n <= 0) {
    // 0.00015 has n -3, giving three zeros before "15"; 1e-7 has n -6 and is written with an
    // exponent.
    out = "0." + std::string(size_t(-n), '0') + digits;
  } else {
    out = digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    int e = n - 1;
    out += e >= 0 ? "e+" : "e-";
    out += std::to_string(std::abs(e));
  }
  return sign + out;
}

// Colour channels go from 0..1 to whole numbers up to 255, while alpha stays a fraction: a red of
// 0.5 is written as 128.
std::string color_string(const Color& c) {
  auto comp = [&](double v) {
    return js_number_string(std::round(v * 255));
  };
  return "rgba(" + comp(c.r) + "," + comp(c.g) + "," + comp(c.b) + "," + js_number_string(c.a) + ")";
}

// A null or string standing alone becomes empty or bare text, but inside an array or object it is
// written as null or a quoted string. The loops therefore handle both before recursing.
std::string value_to_string(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return "";
    case Value::Kind::Boolean: return v.as_bool() ? "true" : "false";
    case Value::Kind::Number: return js_number_string(v.as_number());
    case Value::Kind::String: return v.as_string();
    case Value::Kind::Color: return color_string(v.as_color());
    case Value::Kind::Array:
    case Value::Kind::Object: {
      // JSON text, as the reference's JSON.stringify does.
      std::string out;
      if (v.is_array()) {
        out = "[";
        bool first = true;
        for (const auto& item : v.as_array()) {
          if (!first) out += ",";
          first = false;
          if (item.is_string()) append_json_string(out, item.as_string());
          else if (item.is_null()) out += "null";
          else out += value_to_string(item);
        }
        return out + "]";
      }
      out = "{";
      bool first = true;
      // ValueObject is a std::map, so keys come out sorted whatever order they were inserted in.
      for (const auto& [key, item] : v.as_object()) {
        if (!first) out += ",";
        first = false;
        append_json_string(out, key);
        out += ":";
        if (item.is_string()) append_json_string(out, item.as_string());
        else if (item.is_null()) out += "null";
        else out += value_to_string(item);
      }
      return out + "}";
    }
  }
  return "";
}

namespace {

struct Named {
  const char* name;
  unsigned rgb;
};
// Names must be lower case to match the text parse compares, and rgb is packed as 0xRRGGBB.
constexpr Named kNamed[] = {
    {"black", 0x000000},   {"white", 0xffffff},  {"red", 0xff0000},     {"green", 0x008000},
    {"blue", 0x0000ff},    {"yellow", 0xffff00}, {"gray", 0x808080},    {"grey", 0x808080},
    {"orange", 0xffa500},  {"purple", 0x800080}, {"magenta", 0xff00ff}, {"fuchsia", 0xff00ff},
    {"cyan", 0x00ffff},    {"aqua", 0x00ffff},   {"navy", 0x000080},    {"silver", 0xc0c0c0},
    {"lime", 0x00ff00},    {"maroon", 0x800000}, {"olive", 0x808000},   {"teal", 0x008080},
    {"brown", 0xa52a2a},   {"pink", 0xffc0cb},   {"lightblue", 0xadd8e6}, {"darkblue", 0x00008b},
};

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Drops blanks inside the text too, so "rgb(1, 2, 3)" becomes "rgb(1,2,3)" and its parts need no
// trimming.
std::string trim_lower(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n') out += char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// One number of rgb()/hsl(): "12", "12.5" or "50%" (fraction of `scale`).
std::optional<double> css_number(const std::string& t, double scale, bool* percent) {
  // With a scale of 255, "50%" gives 127.5 while "50" stays 50; percent tells the caller which
  // form it was.
  std::string s = t;
  *percent = !s.empty() && s.back() == '%';
  if (*percent) s.pop_back();
  auto v = parse_double(s);
  if (!v) return std::nullopt;
  return *percent ? *v / 100 * scale : *v;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Hue is in turns. One wrap each way is enough, as parse passes a hue in 0..1 shifted by at most a
// third.
double hue_to_rgb(double m1, double m2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (h * 6 < 1) return m1 + (m2 - m1) * h * 6;
  if (h * 2 < 1) return m2;
  if (h * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}

}  // namespace

std::optional<Color> Color::parse(const std::string& text) {
  std::string s = trim_lower(text);
  if (s.empty()) return std::nullopt;
  if (s == "transparent") return Color{0, 0, 0, 0};
  for (const auto& n : kNamed)
    if (s == n.name) return Color::rgba((n.rgb >> 16) & 255, (n.rgb >> 8) & 255, n.rgb & 255, 1);
  if (s[0] == '#') {
    std::string h = s.substr(1);
    // Every digit is checked first, so the arithmetic below never meets hexval's -1.
    for (char c : h)
      if (hexval(c) < 0) return std::nullopt;
    if (h.size() == 3 || h.size() == 4) {
      // Multiplying by 17 doubles a hex digit: 8 becomes 136, which is 0x88.
      double a = h.size() == 4 ? hexval(h[3]) * 17 / 255.0 : 1;
      return Color::rgba(hexval(h[0]) * 17, hexval(h[1]) * 17, hexval(h[2]) * 17, a);
    }
    if (h.size() == 6 || h.size() == 8) {
      auto byte = [&](size_t i) { return hexval(h[i]) * 16 + hexval(h[i + 1]); };
      double a = h.size() == 8 ? byte(6) / 255.0 : 1;
      return Color::rgba(byte(0), byte(2), byte(4), a);
    }
    return std::nullopt;
  }
  auto open = s.find('(');
  if (open == std::string::npos || s.back() != ')') return std::nullopt;
  std::string fn = s.substr(0, open);
  std::string inner = s.substr(open + 1, s.size() - open - 2);
  std::vector<std::string> parts;
  size_t start = 0;
  // Runs one past the end so that the last part, which no comma follows, is stored too.
  for (size_t i = 0; i <= inner.size(); ++i) {
    if (i == inner.size() || inner[i] == ',') {
      parts.push_back(inner.substr(start, i - start));
      start = i + 1;
    }
  }
  bool has_alpha = fn == "rgba" || fn == "hsla";
  if (!(fn == "rgb" || fn == "rgba" || fn == "hsl" || fn == "hsla")) return std::nullopt;
  // Three or four parts pass for all four functions; with three, alpha stays 1.
  if (parts.size() != (has_alpha ? 4u : 3u) && !(parts.size() == 4 && !has_alpha) && !(parts.size() == 3 && has_alpha))
    return std::nullopt;
  double alpha = 1;
  bool pct = false;
  if (parts.size() == 4) {
    auto a = css_number(parts[3], 1, &pct);
    if (!a) return std::nullopt;
    alpha = clamp01(*a);
  }
  if (fn[0] == 'r') {
    double c[3];
    for (int i = 0; i < 3; ++i) {
      auto v = css_number(parts[size_t(i)], 255, &pct);
      if (!v) return std::nullopt;
      c[i] = std::clamp(*v, 0.0, 255.0);
    }
    return Color::rgba(c[0], c[1], c[2], alpha);
  }
  bool p1 = false, p2 = false;
  auto h = css_number(parts[0], 360, &pct);
  auto sat = css_number(parts[1], 1, &p1);
  auto lig = css_number(parts[2], 1, &p2);
  // Saturation and lightness must be percentages, so "hsl(120,1,0.5)" is refused.
  if (!h || !sat || !lig || !p1 || !p2) return std::nullopt;
  // std::fmod keeps the sign of its input, hence the added turn: -90 becomes 270, then 0.75.
  double hh = std::fmod(std::fmod(*h, 360) + 360, 360) / 360;
  double ss = clamp01(*sat), ll = clamp01(*lig);
  // For "hsl(120,100%,50%)" m2 is 1 and m1 is 0; green, at a hue of one third, gets m2, and red
  // and blue get m1.
  double m2 = ll <= 0.5 ? ll * (ss + 1) : ll + ss - ll * ss;
  double m1 = ll * 2 - m2;
  return Color::rgba(clamp01(hue_to_rgb(m1, m2, hh + 1.0 / 3)) * 255, clamp01(hue_to_rgb(m1, m2, hh)) * 255,
                     clamp01(hue_to_rgb(m1, m2, hh - 1.0 / 3)) * 255, alpha);
}

}  // namespace navorin::maplibre
