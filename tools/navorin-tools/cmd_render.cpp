// navorin-tools render STYLE.json --center LAT,LON --zoom Z [--bearing B] [--size WxH]
//   [--ratio R] [--allow-missing] [--folder DIR ...] --out FILE.png
// Draws one picture of a style off screen with the map renderer's own code.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "maplibre/maplibre.h"
#include "tool.h"

namespace {

using namespace navorin;
using namespace navorin::maplibre;

// Hands back status 2, so a caller can print the reason and leave in one return statement.
// Failures after the arguments are read give 1 instead.
int usage(const char* why) {
  std::fprintf(stderr, "render: %s\nusage: navorin-tools render STYLE.json --center LAT,LON --zoom Z [--bearing B] "
                       "[--size WxH] [--ratio R] [--allow-missing] [--folder DIR ...] --out FILE.png\n"
                       "  --allow-missing  draw even when a source, the sprite or a font cannot be opened\n"
                       "  --folder DIR     a folder besides the style's own that its addresses may name\n", why);
  return 2;
}

// Cuts at the first separator and reads both sides as numbers: "800x600" with 'x' gives 800 and
// 600. The outputs are written only once both sides parse, so a failed call leaves the caller's
// values as they were.
bool split_pair(const std::string& s, char sep, double* a, double* b) {
  auto pos = s.find(sep);
  if (pos == std::string::npos) return false;
  auto x = parse_double(s.substr(0, pos)), y = parse_double(s.substr(pos + 1));
  if (!x || !y) return false;
  *a = *x;
  *b = *y;
  return true;
}

int run_render(std::vector<std::string> args) {
  std::string style_path, out;
  Camera cam;
  double w = 1024, h = 768, ratio = 1;
  bool have_center = false, have_zoom = false, allow_missing = false;
  std::vector<std::string> folders;
  for (size_t i = 0; i < args.size(); ++i) {
    // This reference stays on the option's name while next() moves i on to its value; the
    // comparisons further down rely on that.
    const std::string& a = args[i];
    // Takes the following argument as the value and steps over it, or gives null at the end of the
    // list. A leading '-' is not looked at here, so "--bearing -30" and a southern latitude in
    // --center work.
    auto next = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--allow-missing") {
      allow_missing = true;
    } else if (a == "--folder") {
      const std::string* v = next();
      if (!v) return usage("missing value after --folder");
      folders.push_back(*v);
    } else if (a == "--center" || a == "--zoom" || a == "--bearing" || a == "--size" || a == "--ratio" || a == "--out") {
      const std::string* v = next();
      if (!v) return usage(("missing value after " + a).c_str());
      if (a == "--center") {
        // The pair goes straight into the camera and is range checked afterwards. Longitudes up to
        // 360 either way are taken, so both -170 and 190 pass.
        if (!split_pair(*v, ',', &cam.latitude, &cam.longitude) || std::abs(cam.latitude) > 90 || std::abs(cam.longitude) > 360)
          return usage("--center must be LAT,LON in degrees");
        have_center = true;
      } else if (a == "--zoom") {
        auto z = parse_double(*v);
        if (!z || *z < 0 || *z > 24) return usage("--zoom must be a number from 0 to 24");
        cam.zoom = *z;
        have_zoom = true;
      } else if (a == "--bearing") {
        auto b = parse_double(*v);
        if (!b) return usage("--bearing must be a number of degrees");
        cam.bearing = *b;
      } else if (a == "--size") {
        if (!split_pair(*v, 'x', &w, &h) || w < 1 || h < 1 || w > 8192 || h > 8192) return usage("--size must be WxH (1 to 8192)");
      } else if (a == "--ratio") {
        auto r = parse_double(*v);
        if (!r || *r < 0.5 || *r > 4) return usage("--ratio must be from 0.5 to 4");
        ratio = *r;
      } else {
        // Of the names this branch lets in, only --out is left here. A new option added to the
        // outer condition needs its own case above, or its value would become the output path.
        out = *v;
      }
    } else if (!a.empty() && a[0] == '-') {
      // Tested before the style path, so a mistyped option is reported instead of being opened as
      // a style.
      return usage(("unknown option " + a).c_str());
    } else if (style_path.empty()) {
      style_path = a;
    } else {
      return usage("more than one style given");
    }
  }
  // Bearing, size and ratio have defaults; the position and zoom have none, so they are tracked by
  // flags.
  if (style_path.empty() || out.empty() || !have_center || !have_zoom) return usage("STYLE.json, --center, --zoom and --out are needed");
  // Qt picks its platform plugin when the application object is built, so this has to come first.
  // A platform already set in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QGuiApplication keeps references to argc and argv, so these locals must outlive it. The tool's
  // own arguments are not passed on to Qt.
  int argc = 1;
  char name[] = "navorin-tools";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  // Has to come before the style is loaded, because the style's addresses may point into these
  // folders.
  for (const std::string& f : folders) add_known_folder(f);
  MapRenderer map;
  // Fractions are cut off here: a width of 800.9 becomes 800.
  map.set_size(QSize(int(w), int(h)), ratio);
  auto r = map.set_style_file(style_path);
  if (!r) {
    std::fprintf(stderr, "render: %s\n", r.message().c_str());
    return 1;
  }
  for (const auto& warning : map.warnings()) std::fprintf(stderr, "render: warning: %s\n", warning.c_str());
  // A broken style must not give a blank picture and success.
  if (!map.missing().empty() && !allow_missing) {
    std::fprintf(stderr, "render: %zu of the style's sources, sprite or fonts could not be opened "
                         "(--allow-missing draws without them)\n", map.missing().size());
    return 1;
  }
  map.set_camera(cam);
  QImage image = map.render(true);
  // The format is named, so the picture is a PNG whatever the ending of the output path.
  if (!image.save(QString::fromStdString(out), "PNG")) {
    std::fprintf(stderr, "render: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

NAVORIN_TOOL_COMMAND(render, "render", "draw a style to a PNG picture off screen", run_render)
