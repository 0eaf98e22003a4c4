// The drawing context of one chart symbol cell: a Cairo image surface scaled by the pixel
// ratio, so every drawing is given in the 24 × 24 design space.
#pragma once

#include <cairo.h>

#include <optional>
#include <vector>

#include "style/style.h"

namespace navorin::style_symbols {

struct Point {
  double x, y;
};

// A path kept as data, so it can be filled, then stroked, and measured for its bounds.
class Path {
 public:
  static Path polygon(const std::vector<Point>& points);  // closed
  static Path polyline(const std::vector<Point>& points);  // open
  static Path circle(double cx, double cy, double r);
  static Path ellipse(double x, double y, double w, double h);
  static Path rect(double x, double y, double w, double h);

  Path& move_to(double x, double y);
  Path& line_to(double x, double y);
  Path& quad_to(double cx, double cy, double x, double y);
  Path& close();
  Path& segment(Point a, Point b);  // a separate move and line

  bool empty() const { return ops_.empty(); }
  // Left, top, right, bottom in design units.
  std::optional<std::array<double, 4>> bounds() const;
  void replay(cairo_t* cr) const;

 private:
  enum class Kind { move, line, quad, close, circle, ellipse, rect };
  struct Op {
    Kind kind;
    double v[4];
  };
  std::vector<Op> ops_;
  double last_x_ = 0, last_y_ = 0;
};

enum class Stroke { plain, round, dashed };

class Canvas {
 public:
  // Nothing when the cell cannot be created (ratio 0 or too large for Cairo).
  static std::optional<Canvas> create(int palette, unsigned ratio);
  Canvas(Canvas&& other) noexcept;
  Canvas& operator=(Canvas&&) = delete;
  ~Canvas();

  void fill(const Path& path, Rgb colour, ColourRole role);
  void stroke(const Path& path, Rgb colour, ColourRole role, double width, Stroke style);
  // Fills the rectangle only where the body path covers, in the colour's role by colour.
  bool fill_band_in(const Path& body, const std::vector<std::array<double, 4>>& bands,
                    const std::vector<Rgb>& colours);

  SymbolImage image() const;

 private:
  Canvas(cairo_surface_t* s, cairo_t* cr, int palette, unsigned ratio)
      : surface_(s), cr_(cr), palette_(palette), ratio_(ratio) {}
  void set_colour(Rgb colour, ColourRole role);

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  int palette_ = 0;
  unsigned ratio_ = 1;
};

ColourRole role_by_colour(Rgb c);
Rgb rgb(std::uint32_t hex);

// Shared operations of the fixed and the mark symbols.
void fill_by_colour(Canvas& c, const Path& p, Rgb colour);
void stroke_by_colour(Canvas& c, const Path& p, Rgb colour, double width);
void ink_line(Canvas& c, Point a, Point b, double width);
void ink_outline(Canvas& c, const Path& p);
void dashed_outline(Canvas& c, const Path& p);
void magenta_polyline(Canvas& c, const std::vector<Point>& points, double width);
void centre_dot(Canvas& c);
void mooring_buoy_shape(Canvas& c);

}  // namespace navorin::style_symbols
