// The chart symbol drawings: 29 fixed symbols and the set's mark symbols, each painted into a
// cell of its own in the colours of one palette.
#include <cmath>
#include <cstring>
#include <limits>

#include "style/canvas.h"

namespace navorin {
namespace style_symbols {

namespace {
// NaN counts as not finite, so one bad coordinate rejects the whole shape; an empty list passes.
bool finite_all(std::initializer_list<double> v) {
  for (double d : v)
    if (!std::isfinite(d)) return false;
  return true;
}
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

// Closing joins the last point to the first, so a stroke gets a corner there instead of two loose
// ends. No points give an empty path without a close step.
Path Path::polygon(const std::vector<Point>& points) {
  Path p = polyline(points);
  if (!p.empty()) p.close();
  return p;
}

Path Path::polyline(const std::vector<Point>& points) {
  Path p;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i == 0) p.move_to(points[i].x, points[i].y);
    else p.line_to(points[i].x, points[i].y);
  }
  return p;
}

Path Path::circle(double cx, double cy, double r) {
  Path p;
  // A radius that is zero, negative or not finite yields an empty path, which fill and stroke then
  // skip, so nothing is drawn and no error is raised.
  if (finite_all({cx, cy, r}) && r > 0) p.ops_.push_back({Kind::circle, {cx, cy, r, 0}});
  return p;
}

Path Path::ellipse(double x, double y, double w, double h) {
  Path p;
  // The arguments are the bounding box, not centre and radii. Zero sizes must stay out: replay
  // scales by w / 2 and h / 2, and a zero scale puts the Cairo context into an error state that
  // ignores all later drawing.
  if (finite_all({x, y, w, h}) && w > 0 && h > 0) p.ops_.push_back({Kind::ellipse, {x, y, w, h}});
  return p;
}

Path Path::rect(double x, double y, double w, double h) {
  Path p;
  // Sizes must be positive; a rectangle of negative width is dropped, not flipped. fill_band_in
  // relies on the empty result to pass over such a band.
  if (finite_all({x, y, w, h}) && w > 0 && h > 0) p.ops_.push_back({Kind::rect, {x, y, w, h}});
  return p;
}

Path& Path::move_to(double x, double y) {
  ops_.push_back({Kind::move, {x, y, 0, 0}});
  last_x_ = x, last_y_ = y;
  return *this;
}

Path& Path::line_to(double x, double y) {
  ops_.push_back({Kind::line, {x, y, 0, 0}});
  last_x_ = x, last_y_ = y;
  return *this;
}

Path& Path::quad_to(double cx, double cy, double x, double y) {
  ops_.push_back({Kind::quad, {cx, cy, x, y}});
  last_x_ = x, last_y_ = y;
  return *this;
}

Path& Path::close() {
  ops_.push_back({Kind::close, {0, 0, 0, 0}});
  return *this;
}

// Starts with its own move, so chained calls collect separate lines in one path. Stroked together,
// crossing lines count as one shape and their overlap is not blended twice.
Path& Path::segment(Point a, Point b) { return move_to(a.x, a.y).line_to(b.x, b.y); }

// Box as left, top, right, bottom, without any line width. A curve contributes its control point
// too, so the box may be larger than the curve but never cuts it.
std::optional<std::array<double, 4>> Path::bounds() const {
  // The box starts inside out, so the first point added sets all four sides.
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  auto add = [&](double x, double y) {
    l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  };
  for (const Op& op : ops_) {
    switch (op.kind) {
      case Kind::move:
      case Kind::line: add(op.v[0], op.v[1]); break;
      case Kind::quad: add(op.v[0], op.v[1]), add(op.v[2], op.v[3]); break;
      case Kind::close: break;
      // A circle keeps centre and radius, so two opposite corners are worked out; ellipse and rect
      // already keep corner and size.
      case Kind::circle: add(op.v[0] - op.v[2], op.v[1] - op.v[2]), add(op.v[0] + op.v[2], op.v[1] + op.v[2]); break;
      case Kind::ellipse:
      case Kind::rect: add(op.v[0], op.v[1]), add(op.v[0] + op.v[2], op.v[1] + op.v[3]); break;
    }
  }
  // With no points the box is still inside out, which means there are no bounds.
  if (!(l <= r && t <= b)) return std::nullopt;
  return std::array<double, 4>{l, t, r, b};
}

// Replaces the context's current path but paints nothing; the caller fills, strokes or clips next.
// x0, y0 follow the end of the last move, line or curve, because converting a quadratic needs its
// start point.
void Path::replay(cairo_t* cr) const {
  cairo_new_path(cr);
  double x0 = 0, y0 = 0;
  for (const Op& op : ops_) {
    switch (op.kind) {
      case Kind::move: cairo_move_to(cr, op.v[0], op.v[1]); x0 = op.v[0], y0 = op.v[1]; break;
      case Kind::line: cairo_line_to(cr, op.v[0], op.v[1]); x0 = op.v[0], y0 = op.v[1]; break;
      case Kind::quad: {
        // Cairo draws cubics; a quadratic is the cubic with controls 2/3 of the way to its own.
        double cx = op.v[0], cy = op.v[1], x = op.v[2], y = op.v[3];
        // In light_flare the first curve starts at x = 15.954 with control 20.027 and end 21.046,
        // so the cubic controls lie at 15.954 + 2/3 · 4.073 = 18.670 and 21.046 − 2/3 · 1.018 =
        // 20.367.
        cairo_curve_to(cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
                       x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), x, y);
        x0 = x, y0 = y;
        break;
      }
      case Kind::close: cairo_close_path(cr); break;
      case Kind::circle:
        // Without a new sub-path, cairo_arc would draw a line from the current point to the start
        // of the circle.
        cairo_new_sub_path(cr);
        cairo_arc(cr, op.v[0], op.v[1], op.v[2], 0, kTwoPi);
        cairo_close_path(cr);
        break;
      case Kind::ellipse: {
        cairo_matrix_t saved;
        // The ellipse is a unit circle added under a stretched matrix. Cairo transforms points as
        // they are added, so putting the matrix back keeps the shape, while a later stroke gets a
        // pen of even width instead of a stretched one.
        cairo_get_matrix(cr, &saved);
        cairo_new_sub_path(cr);
        cairo_translate(cr, op.v[0] + op.v[2] / 2, op.v[1] + op.v[3] / 2);
        cairo_scale(cr, op.v[2] / 2, op.v[3] / 2);
        cairo_arc(cr, 0, 0, 1, 0, kTwoPi);
        cairo_close_path(cr);
        cairo_set_matrix(cr, &saved);
        break;
      }
      case Kind::rect: cairo_rectangle(cr, op.v[0], op.v[1], op.v[2], op.v[3]); break;
    }
  }
}

// Makes a transparent cell of 24 × ratio pixels a side, or nothing when the ratio is out of range
// or Cairo fails. Every failure path releases what was made up to then.
std::optional<Canvas> Canvas::create(int palette, unsigned ratio) {
  // Cairo image surfaces end at 32767 pixels a side. The division gives 1365, so the largest cell
  // is 32760 pixels, and the bound also keeps the multiplication below from overflowing.
  if (ratio == 0 || ratio > 32767u / 24u) return std::nullopt;
  int size = static_cast<int>(24 * ratio);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // On failure Cairo returns an error object, not null, and it is destroyed like any other.
    cairo_surface_destroy(s);
    return std::nullopt;
  }
  cairo_t* cr = cairo_create(s);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return std::nullopt;
  }
  // From here on all drawing is in design units from 0 to 24, line widths and dashes included, so
  // a symbol looks the same at every ratio.
  cairo_scale(cr, ratio, ratio);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Mitred corners sharper than about 29 degrees are cut off, so thin points don't grow long
  // spikes.
  cairo_set_miter_limit(cr, 4.0);
  // The canvas now owns both the surface and the context.
  return Canvas(s, cr, palette, ratio);
}

// The source must be emptied, or its destructor would release the same surface and context a
// second time.
Canvas::Canvas(Canvas&& o) noexcept : surface_(o.surface_), cr_(o.cr_), palette_(o.palette_), ratio_(o.ratio_) {
  o.surface_ = nullptr;
  o.cr_ = nullptr;
}

Canvas::~Canvas() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

// The one place where day colours become palette colours, so callers pass day values and must not
// convert them first. The source is opaque; partial alpha comes only from smoothed edges.
void Canvas::set_colour(Rgb colour, ColourRole role) {
  Rgb c = palette_colour(colour, palette_, role);
  cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void Canvas::fill(const Path& path, Rgb colour, ColourRole role) {
  if (path.empty()) return;
  set_colour(colour, role);
  path.replay(cr_);
  cairo_fill(cr_);
}

void Canvas::stroke(const Path& path, Rgb colour, ColourRole role, double width, Stroke style) {
  if (path.empty()) return;
  set_colour(colour, role);
  cairo_set_line_width(cr_, width);
  // Cap, join and dash stay set in the context between calls, so each stroke sets all of them
  // afresh.
  cairo_set_line_cap(cr_, style == Stroke::round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, style == Stroke::round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  if (style == Stroke::dashed) {
    // One dash and gap take 2.5 units, so a circle of radius 4, about 25.1 units round, shows ten
    // dashes.
    const double dashes[] = {1.2, 1.3};
    cairo_set_dash(cr_, dashes, 2, 0);
  } else {
    // Clears the dashes of an earlier stroke. In dg-rock-unknown the solid cross follows a dashed
    // circle and would otherwise come out broken.
    cairo_set_dash(cr_, nullptr, 0, 0);
  }
  path.replay(cr_);
  cairo_stroke(cr_);
}

// Draws the body once into an alpha mask, then paints each band through it, so all bands share the
// same smoothed body edge. Bands and colours are paired by index and the surplus of the longer
// list is ignored. When the mask can't be made, it returns false and paints nothing.
bool Canvas::fill_band_in(const Path& body, const std::vector<std::array<double, 4>>& bands,
                          const std::vector<Rgb>& colours) {
  int size = cairo_image_surface_get_width(surface_);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return false;
  }
  cairo_t* m = cairo_create(mask);
  // The mask needs the canvas's own scale so that its pixels line up one to one.
  cairo_scale(m, ratio_, ratio_);
  cairo_set_fill_rule(m, CAIRO_FILL_RULE_WINDING);
  cairo_set_source_rgba(m, 0, 0, 0, 1);
  body.replay(m);
  cairo_fill(m);
  cairo_destroy(m);
  cairo_surface_flush(mask);

  for (std::size_t i = 0; i < bands.size() && i < colours.size(); ++i) {
    Path band = Path::rect(bands[i][0], bands[i][1], bands[i][2], bands[i][3]);
    if (band.empty()) continue;
    // Clips only ever shrink: without save and restore, the second band would be limited to the
    // strip it shares with the first, and the matrix reset below would stay in force.
    cairo_save(cr_);
    band.replay(cr_);
    cairo_clip(cr_);
    // The role is chosen for each band, so at night a white band turns dark while a red one beside
    // it stays vivid.
    set_colour(colours[i], role_by_colour(colours[i]));
    // The mask is already in pixels, so the scale must go or it would be enlarged again. This has
    // to follow the clip, which was set in design units and does not move when the matrix changes.
    cairo_identity_matrix(cr_);
    cairo_mask_surface(cr_, mask, 0, 0);
    cairo_restore(cr_);
  }
  cairo_surface_destroy(mask);
  return true;
}

// Copies the pixels out, so the result outlives the canvas. The flush makes Cairo finish pending
// drawing before its memory is read, and rows are stepped by Cairo's own stride.
SymbolImage Canvas::image() const {
  cairo_surface_flush(surface_);
  SymbolImage img;
  img.size = cairo_image_surface_get_width(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  img.pixels.resize(static_cast<std::size_t>(img.size) * img.size);
  for (int y = 0; y < img.size; ++y)
    std::memcpy(&img.pixels[static_cast<std::size_t>(y) * img.size], data + static_cast<std::size_t>(y) * stride,
                static_cast<std::size_t>(img.size) * 4);
  return img;
}

// Greys turn over at night and real colours stay saturated. The channel spread decides: 0x9aa0a6
// spans 12 and is normal, 0xe4d5a5 spans 63 and is vivid.
ColourRole role_by_colour(Rgb c) {
  int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi - lo < 24 ? ColourRole::normal : ColourRole::vivid;
}

// The casts keep the low eight bits, so a top byte is dropped.
Rgb rgb(std::uint32_t hex) {
  return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8), static_cast<std::uint8_t>(hex)};
}

namespace {
// These are day values; set_colour converts them when they are used.
const Rgb kInk = rgb(0x1b1b1b);
const Rgb kDashGrey = rgb(0x3a3f44);
const Rgb kUnderWater = rgb(0x8fbfe6);
const Rgb kDries = rgb(0x7dc08c);
const Rgb kMagenta = rgb(0xc0398f);
const Rgb kAreaMagenta = rgb(0xb03c95);
}  // namespace

void fill_by_colour(Canvas& c, const Path& p, Rgb colour) { c.fill(p, colour, role_by_colour(colour)); }
void stroke_by_colour(Canvas& c, const Path& p, Rgb colour, double width) {
  c.stroke(p, colour, role_by_colour(colour), width, Stroke::plain);
}
void ink_line(Canvas& c, Point a, Point b, double width) {
  c.stroke(Path().segment(a, b), kInk, ColourRole::normal, width, Stroke::plain);
}
void ink_outline(Canvas& c, const Path& p) { c.stroke(p, kInk, ColourRole::normal, 1.0, Stroke::plain); }
void dashed_outline(Canvas& c, const Path& p) { c.stroke(p, kDashGrey, ColourRole::normal, 1.1, Stroke::dashed); }
// Round caps reach half the width past the end points: the bar of ar-entry-no, from 7.5 to 16.5 at
// width 2.4, covers 6.3 to 17.7.
void magenta_polyline(Canvas& c, const std::vector<Point>& points, double width) {
  c.stroke(Path::polyline(points), kAreaMagenta, ColourRole::vivid, width, Stroke::round);
}
void centre_dot(Canvas& c) { c.fill(Path::circle(12, 12, 1.1), kInk, ColourRole::normal); }
// Shared by st-mooring-buoy and the installation marks, so a change here alters both.
void mooring_buoy_shape(Canvas& c) {
  c.fill(Path::polygon({{5.5, 17}, {18.5, 17}, {15.5, 12}, {8.5, 12}}), kInk, ColourRole::normal);
  c.fill(Path::circle(12, 10.5, 2.2), kInk, ColourRole::normal);
}

namespace {

// Passes the normal role outright, because role_by_colour would call these blue and green fills
// vivid and they would not turn over at night with the ink.
void filled_dashed(Canvas& c, const Path& p, Rgb fill) {
  c.fill(p, fill, ColourRole::normal);
  dashed_outline(c, p);
}

void wreck_lines(Canvas& c) {
  ink_line(c, {6, 12}, {18, 12}, 1.2);
  ink_line(c, {9, 9}, {9, 15}, 1.2);
  ink_line(c, {12, 9}, {12, 15}, 1.2);
  ink_line(c, {15, 9}, {15, 15}, 1.2);
}

// The shape mirrors across the cell's diagonal: its narrow end starts one unit from the centre,
// and two curves meet at (21.05, 21.05). The ink edge goes on after the fill so that the fill
// doesn't cover its inner half.
void light_flare(Canvas& c, std::uint32_t colour) {
  Path p;
  p.move_to(12.707107, 12.707107)
      .line_to(15.954416, 21.045584)
      .quad_to(20.027351, 25.118519, 21.045584, 21.045584)
      .quad_to(25.118519, 20.027351, 21.045584, 15.954416)
      .close();
  c.fill(p, rgb(colour), ColourRole::vivid);
  c.stroke(p, kInk, ColourRole::normal, 0.8, Stroke::plain);
}

void draw_anchor(Canvas& c) {
  stroke_by_colour(c, Path::circle(12, 5.8, 1.7), kAreaMagenta, 1.3);
  magenta_polyline(c, {{12, 7.5}, {12, 19}}, 1.5);
  magenta_polyline(c, {{8.5, 10}, {15.5, 10}}, 1.5);
  magenta_polyline(c, {{5.5, 14.5}, {7.5, 17.8}, {12, 19.3}, {16.5, 17.8}, {18.5, 14.5}}, 1.5);
}

// Names match exactly, case included. An unknown name draws nothing and is no error, so a name
// added to chart_symbol_names without a branch here gives a blank cell. Inside a branch, later
// calls paint over earlier ones.
void draw_named(Canvas& c, std::string_view name) {
  if (name == "dg-isolated") {
    // A regular octagon of radius 8.5 about the centre, turned so that flat sides face up, down,
    // left and right.
    c.fill(Path::polygon({{19.852976, 15.25281}, {15.25281, 19.852976}, {8.74719, 19.852976},
                          {4.147023, 15.252808}, {4.147024, 8.74719}, {8.747193, 4.147023},
                          {15.25281, 4.147025}, {19.852976, 8.74719}}),
           kMagenta, ColourRole::vivid);
    // White has no channel spread, so role_by_colour would make it normal and the cross would go
    // dark at night; the vivid role only dims it.
    c.stroke(Path().segment({8.5, 8.5}, {15.5, 15.5}).segment({15.5, 8.5}, {8.5, 15.5}), rgb(0xffffff),
             ColourRole::vivid, 2.4, Stroke::plain);
  } else if (name == "dg-obstn") {
    filled_dashed(c, Path::circle(12, 12, 4), kUnderWater);
  } else if (name == "dg-obstn-dries") {
    filled_dashed(c, Path::circle(12, 12, 4), kDries);
  } else if (name == "dg-hazard") {
    filled_dashed(c, Path::ellipse(2, 6, 20, 12), kUnderWater);
  } else if (name == "dg-hazard-deep") {
    dashed_outline(c, Path::ellipse(2, 6, 20, 12));
  } else if (name == "dg-rock-awash") {
    ink_line(c, {12, 6}, {12, 18}, 1.3);
    ink_line(c, {6.8, 9}, {17.2, 15}, 1.3);
    ink_line(c, {6.8, 15}, {17.2, 9}, 1.3);
  } else if (name == "dg-rock-unknown") {
    filled_dashed(c, Path::circle(12, 12, 5), kUnderWater);
    ink_line(c, {12, 8}, {12, 16}, 1.2);
    ink_line(c, {8, 12}, {16, 12}, 1.2);
  } else if (name == "dg-wreck") {
    wreck_lines(c);
  } else if (name == "dg-wreck-dangerous") {
    filled_dashed(c, Path::circle(12, 12, 6.5), kUnderWater);
    wreck_lines(c);
  } else if (name == "lt-red") {
    light_flare(c, 0xd12d2d);
  } else if (name == "lt-green") {
    light_flare(c, 0x1fa045);
  } else if (name == "lt-yellow") {
    light_flare(c, 0xf2c200);
  } else if (name == "lt-magenta") {
    light_flare(c, 0xc0398f);
  } else if (name == "ov-opening") {
    // The rings cover 6.2 to 7.8 and 3.0 to 4.6 units from the centre, so the middle stays
    // transparent.
    stroke_by_colour(c, Path::circle(12, 12, 7), kMagenta, 1.6);
    stroke_by_colour(c, Path::circle(12, 12, 3.8), kMagenta, 1.6);
  } else if (name == "ov-pylon") {
    stroke_by_colour(c, Path::circle(12, 12, 4.2), kInk, 1.6);
    fill_by_colour(c, Path::circle(12, 12, 1.4), kInk);
  } else if (name == "ov-radar") {
    stroke_by_colour(c, Path::circle(12, 12, 2.6), kMagenta, 1.2);
    Path rays;
    // Eight rays at 45 degree steps, each from 3.6 to 7.5 units from the centre. The ring's outer
    // edge is at 3.2, which leaves a gap of 0.4.
    rays.segment({15.6, 12}, {19.5, 12})
        .segment({14.545584, 14.545584}, {17.303301, 17.303301})
        .segment({12, 15.6}, {12, 19.5})
        .segment({9.454416, 14.545584}, {6.696699, 17.303301})
        .segment({8.4, 12}, {4.5, 11.999999})
        .segment({9.454416, 9.454415}, {6.6967, 6.696698})
        .segment({12, 8.4}, {12, 4.5})
        .segment({14.545586, 9.454416}, {17.303303, 6.696701});
    c.stroke(rays, kMagenta, ColourRole::vivid, 1.2, Stroke::plain);
  } else if (name == "st-dolphin") {
    Path r = Path::rect(8, 8, 8, 8);
    fill_by_colour(c, r, rgb(0xe4d5a5));
    stroke_by_colour(c, r, kInk, 1.6);
  } else if (name == "st-deviation") {
    ink_line(c, {12, 5}, {12, 19}, 1.4);
    ink_line(c, {8, 9}, {16, 9}, 1.4);
    ink_line(c, {8, 9}, {8, 19}, 1.4);
    ink_line(c, {16, 9}, {16, 19}, 1.4);
    ink_line(c, {6.5, 19}, {17.5, 19}, 1.4);
  } else if (name == "st-mooring-buoy") {
    mooring_buoy_shape(c);
  } else if (name == "ar-cable-wave") {
    std::vector<Point> pts;
    // 49 points span x = 0 to 24, three full waves of 8 units, so the line enters and leaves the
    // cell at y = 12 and cells set side by side join up.
    for (auto [x, y] : cable_wave_points(0, 48)) pts.push_back({x, y});
    magenta_polyline(c, pts, 0.9);
  } else if (name == "ar-anchor") {
    draw_anchor(c);
  } else if (name == "ar-anchor-no") {
    draw_anchor(c);
    magenta_polyline(c, {{5, 20}, {19, 4}}, 1.6);
  } else if (name == "ar-entry-no") {
    stroke_by_colour(c, Path::circle(12, 12, 8), kAreaMagenta, 1.5);
    magenta_polyline(c, {{7.5, 12}, {16.5, 12}}, 2.4);
  } else if (name == "ar-caution") {
    stroke_by_colour(c, Path::circle(12, 12, 8), kAreaMagenta, 1.5);
    magenta_polyline(c, {{12, 7}, {12, 13.5}}, 2);
    c.fill(Path::circle(12, 16.6, 1.2), kAreaMagenta, ColourRole::vivid);
  } else if (name == "ar-info") {
    stroke_by_colour(c, Path::rect(5, 5, 14, 14), kAreaMagenta, 1.4);
    c.fill(Path::circle(12, 8.6, 1.2), kAreaMagenta, ColourRole::vivid);
    magenta_polyline(c, {{12, 11}, {12, 16.5}}, 2);
  } else if (name == "ar-cable") {
    magenta_polyline(c, {{4, 15}, {7, 9}, {10, 15}, {13, 9}, {16, 15}, {19, 9}}, 1.6);
  } else if (name == "ar-fish") {
    stroke_by_colour(c, Path::ellipse(4, 9, 11, 6), kAreaMagenta, 1.4);
    stroke_by_colour(c, Path::polygon({{15, 12}, {20, 8.5}, {20, 15.5}}), kAreaMagenta, 1.4);
  } else if (name == "ar-precaution") {
    stroke_by_colour(c, Path::polygon({{12, 3.5}, {20.5, 19.5}, {3.5, 19.5}}), kAreaMagenta, 1.5);
    magenta_polyline(c, {{12, 9}, {12, 14.5}}, 1.8);
    c.fill(Path::circle(12, 17, 1), kAreaMagenta, ColourRole::vivid);
  } else if (name == "ar-arrow") {
    Path arrow = Path::polygon({{12, 0.5}, {18, 7.5}, {14.2, 7.5}, {14.2, 23.5}, {9.8, 23.5}, {9.8, 7.5}, {6, 7.5}});
    c.fill(arrow, rgb(0xd286c2), ColourRole::vivid);
    stroke_by_colour(c, arrow, kAreaMagenta, 1.0);
  }
}

// Coloured body of a lateral, special or other mark: one colour, or bands clipped to the body.
void paint_mark_body(Canvas& c, const Path& body, const std::vector<std::uint8_t>& codes, std::uint8_t pattern) {
  if (codes.empty()) {
    fill_by_colour(c, body, rgb(0x9aa0a6));
  } else if (codes.size() == 1) {
    fill_by_colour(c, body, colour_codes_rgb(codes)[0]);
  } else if (auto box = body.bounds()) {
    auto [L, T, R, B] = *box;
    double n = static_cast<double>(codes.size());
    std::vector<std::array<double, 4>> bands;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      // For a beacon body 6 wide from x = 9 with three colours, the stripes start at 9, 11 and 13
      // and are 2.5 wide. The extra 0.5 lets each band run under the next so no seam shows, and
      // the mask trims the last one. Every pattern other than 2 gives horizontal bands.
      if (pattern == 2)
        bands.push_back({L + (R - L) / n * i, T, (R - L) / n + 0.5, B - T});
      else
        bands.push_back({L, T + (B - T) / n * i, R - L, (B - T) / n + 0.5});
    }
    c.fill_band_in(body, bands, colour_codes_rgb(codes));
  }
  // The outline comes last, so it covers the band ends along the body's edge.
  ink_outline(c, body);
}

// Here w is half the base width. The cone points up when apex_y is less than base_y and down
// otherwise, since y grows downwards.
void cone(Canvas& c, double w, double base_y, double apex_y) {
  Path p = Path::polygon({{12 - w, base_y}, {12 + w, base_y}, {12, apex_y}});
  c.fill(p, rgb(0xf2c200), ColourRole::vivid);
  ink_outline(c, p);
}

void red_ball(Canvas& c, double cx, double cy, double r) {
  Path p = Path::circle(cx, cy, r);
  c.fill(p, rgb(0xe04b4b), ColourRole::vivid);
  ink_outline(c, p);
}

// The category decides first, and the four named ones ignore the mark's colours, pattern and
// shape. Only the rest are painted in their own colours, with the shape read for buoys alone.
void draw_mark(Canvas& c, const MarkSymbol& m) {
  const bool buoy = m.kind == "buoy";
  if (m.cat == "cardinal") {
    double h = buoy ? 6.5 : 7.5, w = buoy ? 4 : 4.5;
    // For a buoy the cones span 5 to 11.5 and 12.5 to 19, for other kinds 4 to 11.5 and 12.5 to
    // 20, leaving one unit between them.
    double top = 12 - h - 0.5, bottom = h + 12.5;
    // Values 3 and 4 turn the upper cone down, 2 and 3 the lower one. So 1 gives up, up; 2 up,
    // down; 3 down, down; 4 down, up. Any other value draws like 1.
    if (m.catcam == 3 || m.catcam == 4) cone(c, w, top, 11.5);
    else cone(c, w, 11.5, top);
    if (m.catcam == 2 || m.catcam == 3) cone(c, w, 12.5, bottom);
    else cone(c, w, bottom, 12.5);
  } else if (m.cat == "safe_water") {
    red_ball(c, 12, 12, 6);
    centre_dot(c);
  } else if (m.cat == "installation") {
    mooring_buoy_shape(c);
  } else if (m.cat == "isolated_danger") {
    // On a buoy the upper ball sits at x = 14 and the lower at x = 10; otherwise both are at 12.
    // They cover 3.9 to 11.1 and 12.9 to 20.1 in height, so they don't touch.
    double o = buoy ? 2 : 0;
    red_ball(c, 12 + o, 7.5, 3.6);
    red_ball(c, 12 - o, 16.5, 3.6);
  } else if (!buoy) {
    bool daymark = m.kind == "daymark";
    // Any kind other than buoy and daymark, an empty one too, gets the tall beacon body.
    Path body = daymark ? Path::rect(8, 8, 8, 8) : Path::rect(9, 6.5, 6, 11);
    paint_mark_body(c, body, m.colours, m.pattern);
    if (!daymark) centre_dot(c);
  } else {
    Path body;
    switch (m.shape) {
      case 1: body = Path::polygon({{5, 17}, {17, 17}, {17, 5}}); break;
      case 2: body = Path::polygon({{5, 17}, {15, 17}, {19, 7}, {9, 7}}); break;
      case 4:
      case 5: body = Path::polygon({{7.5, 19.5}, {12.5, 19.5}, {16.5, 4.5}, {11.5, 4.5}}); break;
      case 7:
        // This shape is solid ink: the return skips the coloured body and the dot. The post ends
        // at y = 13, half a unit inside the hull, so no gap shows between them.
        c.fill(Path::polygon({{4.5, 18}, {19.5, 18}, {16.5, 12.5}, {7.5, 12.5}}), kInk, ColourRole::normal);
        c.fill(Path::rect(11, 6, 2, 7), kInk, ColourRole::normal);
        return;
      // Covers shape 0, which is an unset shape, as well as 3, 6 and unlisted values.
      default: body = Path::circle(12, 12, 5.5); break;
    }
    paint_mark_body(c, body, m.colours, m.pattern);
    if (m.shape != 1 && m.shape != 2) centre_dot(c);
  }
}

}  // namespace
}  // namespace style_symbols

using namespace style_symbols;

// Pixels outside the cell read as transparent black instead of running past the buffer.
std::array<std::uint8_t, 4> SymbolImage::rgba(int x, int y) const {
  if (x < 0 || y < 0 || x >= size || y >= size) return {0, 0, 0, 0};
  std::uint32_t p = pixels[static_cast<std::size_t>(y) * size + x];
  std::uint32_t a = p >> 24;
  // A fully transparent pixel holds no colour to recover, and dividing by its alpha would be a
  // division by zero.
  if (a == 0) return {0, 0, 0, 0};
  // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 = 128.
  // Premultiplied channels don't exceed alpha, so the result fits in a byte.
  auto un = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c * 255 + a / 2) / a); };
  return {un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff), static_cast<std::uint8_t>(a)};
}

// Built on the first call and kept for the whole run, so the reference stays valid. A name
// inserted in the middle shifts the sheet cells of all names after it.
const std::vector<std::string>& chart_symbol_names() {
  static const std::vector<std::string> names = {
      "dg-isolated", "dg-obstn", "dg-obstn-dries", "dg-hazard", "dg-hazard-deep", "dg-rock-awash",
      "dg-rock-unknown", "dg-wreck", "dg-wreck-dangerous", "lt-red", "lt-green", "lt-yellow",
      "lt-magenta", "ov-opening", "ov-pylon", "ov-radar", "st-dolphin", "st-deviation",
      "st-mooring-buoy", "ar-cable-wave", "ar-anchor", "ar-anchor-no", "ar-entry-no", "ar-caution",
      "ar-info", "ar-cable", "ar-fish", "ar-precaution", "ar-arrow"};
  return names;
}

// Gives nothing only when the canvas can't be made; an unknown name still returns a transparent
// cell.
std::optional<SymbolImage> draw_chart_symbol(std::string_view name, int palette, unsigned ratio) {
  auto canvas = Canvas::create(palette, ratio);
  if (!canvas) return std::nullopt;
  draw_named(*canvas, name);
  return canvas->image();
}

// Each mark gets its own canvas, so nothing drawn past the cell edge can reach a neighbour.
std::optional<SymbolImage> draw_mark_symbol(const MarkSymbol& mark, int palette, unsigned ratio) {
  auto canvas = Canvas::create(palette, ratio);
  if (!canvas) return std::nullopt;
  draw_mark(*canvas, mark);
  return canvas->image();
}

std::vector<std::pair<float, float>> cable_wave_points(std::int32_t first, std::int32_t last) {
  std::vector<std::pair<float, float>> out;
  if (last < first) return out;
  // Both ends are included, hence the + 1. The 64-bit sum and loop counter keep the count from
  // overflowing for far-apart ends and let the loop finish when last is the largest 32-bit value.
  out.reserve(static_cast<std::size_t>(static_cast<std::int64_t>(last) - first + 1));
  for (std::int64_t i = first; i <= last; ++i) {
    float x = static_cast<float>(i) * 0.5f;
    // The minus sign makes the wave rise on screen first. For i = 4, x is 2 and the angle −π/2, so
    // y = 12 − 1.3 = 10.7. Each point depends on i alone, so adjoining ranges continue the same
    // wave.
    float arg = -0.125f * 6.2831855f;
    arg = arg * x;
    float y = 12.0f + 1.3f * std::sin(arg);
    out.emplace_back(x, y);
  }
  return out;
}

}  // namespace navorin
