// navorin-tools chart-style: writes the style document of a chart set described on the command
// line (and optionally its recolouring and sprite sheets), for checks with the style tools.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "style/style.h"
#include "tool.h"

namespace {

// Builds a chart style document from the command line, or reads one from a file, and passes it as
// text through optional recolouring to standard output or a file. numbers() and mark() turn option
// values into lists and symbols, and run_chart_style gathers all options before it does any work,
// so their order matters only where one is repeated: the last value wins, while marks add up.
// Sprite sheets are a side product written before the style itself. Bad options return 2, failed
// work 1.
const char* kUsage =
    "usage: navorin-tools chart-style [--name NAME] [--contours D,D,...] [--safety-depth D]\n"
    "         [--bounds W,S,E,N] [--palette day|dusk|night] [--out FILE]\n"
    "         [--sprites FOLDER [--mark CLASS[:ACRONYM=TEXT;...]]...]\n"
    "       navorin-tools chart-style --style FILE --palette day|dusk|night [--out FILE]\n"
    "Prints the chart style document (day, indented) or, with --palette, its compact recolouring.\n"
    "With --style recolours that document (a compiled set's style, say) instead.\n"
    "With --sprites also writes the twelve sprite sheet files of the set into FOLDER.\n";

// Splits at commas and gives nothing at all if one piece is no number. Empty text is a valid empty
// list, which lets the caller ask for no contours. For "0,5,10" start moves 0, 2, 4 and the pieces
// are "0", "5" and "10".
std::optional<std::vector<double>> numbers(const std::string& text) {
  std::vector<double> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    // For the last piece comma is npos, and npos - start is still far longer than the text, so
    // substr clips it to the end.
    auto v = navorin::parse_double(std::string_view(text).substr(start, comma - start));
    if (!v) return std::nullopt;
    out.push_back(*v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// Reads CLASS, or CLASS:A=1;B=2, into a class and its attribute pairs. Each item splits at its
// first equals sign, so a value may hold further ones, and an item without one is skipped. The
// result is empty when mark_description knows no symbol for the class.
std::optional<navorin::MarkSymbol> mark(const std::string& spec) {
  std::size_t colon = spec.find(':');
  std::vector<navorin::NamedAttribute> attrs;
  if (colon != std::string::npos) {
    std::string rest = spec.substr(colon + 1);
    std::size_t start = 0;
    // The bound includes rest.size() because a closing semicolon puts start exactly there: "A=1;"
    // leaves start at 4, where substr gives an empty item instead of throwing.
    while (start <= rest.size()) {
      std::size_t semi = rest.find(';', start);
      std::string item = rest.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      if (std::size_t eq = item.find('='); eq != std::string::npos)
        attrs.emplace_back(item.substr(0, eq), item.substr(eq + 1));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  }
  return navorin::mark_description(spec.substr(0, colon), attrs);
}

int run_chart_style(std::vector<std::string> args) {
  std::string name = "chartset", palette, out, sprites, style_file;
  std::vector<double> contours;
  double safety = 5.0;
  // West, south, east, north in degrees, the order in which --bounds fills it.
  std::array<double, 4> bounds{-123.0, 47.0, -122.0, 48.0};
  std::vector<navorin::MarkSymbol> marks;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Each option from here on takes a value, so this one check covers them all and the ++i below
    // can't run past the end.
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "chart-style: %s needs a value\n%s", a.c_str(), kUsage);
      return 2;
    }
    const std::string& v = args[++i];
    if (a == "--name") {
      name = v;
    } else if (a == "--contours") {
      auto n = numbers(v);
      if (!n) return std::fprintf(stderr, "chart-style: bad contour list \"%s\"\n", v.c_str()), 2;
      contours = *n;
    } else if (a == "--safety-depth") {
      auto n = navorin::parse_double(v);
      if (!n) return std::fprintf(stderr, "chart-style: bad safety depth \"%s\"\n", v.c_str()), 2;
      safety = *n;
    } else if (a == "--bounds") {
      auto n = numbers(v);
      // The count must be checked before the copy, as the array has room for exactly four numbers.
      if (!n || n->size() != 4) return std::fprintf(stderr, "chart-style: bounds need four numbers\n"), 2;
      std::copy(n->begin(), n->end(), bounds.begin());
    } else if (a == "--palette") {
      palette = v;
    } else if (a == "--out") {
      out = v;
    } else if (a == "--style") {
      style_file = v;
    } else if (a == "--sprites") {
      sprites = v;
    } else if (a == "--mark") {
      auto m = mark(v);
      if (!m) return std::fprintf(stderr, "chart-style: \"%s\" is no buoy, beacon or daymark\n", v.c_str()), 2;
      marks.push_back(*m);
    } else {
      std::fprintf(stderr, "chart-style: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }

  std::string text;
  // With --style the contours, safety depth and bounds go unused; the name still serves the sprite
  // sheets.
  if (!style_file.empty()) {
    auto read = navorin::read_file(style_file);
    if (!read) return std::fprintf(stderr, "chart-style: %s\n", read.message().c_str()), 1;
    text = *read;
  } else {
    // What the compiler passes for a set of this name.
    nlohmann::json doc = navorin::chart_style(bounds, "mbtiles://{TILES_DIR}/" + name + ".mbtiles",
                                              "file://{DATA_DIR}/fonts/{fontstack}/{range}.pbf",
                                              "file://{CHARTS_DIR}/" + name + "-sprite-day", contours, safety);
    text = navorin::chart_style_text(doc);
  }
  // Works on the text, so a document just built and one read from a file take the same path.
  if (!palette.empty()) {
    auto painted = navorin::palette_style(text, palette);
    if (!painted) return std::fprintf(stderr, "chart-style: %s\n", painted.message().c_str()), 1;
    text = *painted + "\n";
  }
  if (!sprites.empty()) {
    // unique drops only neighbours that are equal, so the sort has to come first for a mark given
    // twice to be kept once.
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    // A failure here returns before the style is printed or saved.
    if (auto r = navorin::write_sprite_sheets(marks, name, sprites + "/" + name + ".mbtiles"); !r)
      return std::fprintf(stderr, "chart-style: %s\n", r.message().c_str()), 1;
  }
  if (out.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (auto r = navorin::write_file_atomic(out, text); !r)
    return std::fprintf(stderr, "chart-style: %s\n", r.message().c_str()), 1;
  return 0;
}

}  // namespace

NAVORIN_TOOL_COMMAND(chart_style, "chart-style",
                     "write a chart set's style document, its recolouring and sprite sheets", run_chart_style)
