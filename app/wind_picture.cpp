/*
 * Turns a byte grid of wind speeds into an ARGB picture. windPicture first interpolates the speeds
 * into an array measured in band widths, using sample positions worked out once per axis, then
 * colours the pixels from that array in a second pass. The passes are separate because a soft edge
 * needs the slope at a pixel, which comes from its neighbours' finished values. Cells without data
 * travel through as NaN and end as transparent pixels.
 */
#include "wind_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

const std::array<std::uint32_t, 10>& windDayColours() {
  static const std::array<std::uint32_t, 10> colours{0x830cd7, 0x3436f3, 0x3bbd2c, 0xd2d503, 0xfc7a01,
                                                     0xfd0500, 0xc90002, 0x930101, 0x650200, 0x380000};
  return colours;
}

namespace {

constexpr double kNoData = std::numeric_limits<double>::quiet_NaN();

// Where an output index samples the grid along one axis.
struct Sample {
  int lower, upper;
  double f;
};

// Lines up pixel centres with cell centres: pixel 3k + 1 falls on cell k, and pixel 2 gives 2.5 /
// 3 - 0.5 = 0.33, a third of the way from cell 0 to cell 1. The clamp repeats the outer cells at
// the borders, and upper stops at the last cell, so no index leaves the grid.
std::vector<Sample> samples(int cells) {
  std::vector<Sample> out(static_cast<std::size_t>(cells) * 3);
  for (int i = 0; i < cells * 3; ++i) {
    double s = std::clamp((i + 0.5) / 3.0 - 0.5, 0.0, double(cells - 1));
    int lower = static_cast<int>(s);
    out[static_cast<std::size_t>(i)] = {lower, std::min(lower + 1, cells - 1), s - lower};
  }
  return out;
}

int channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xff); }

double smoothstep(double x) { return x * x * (3 - 2 * x); }

// Each channel from a to b by t, rounded half away from zero.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int shift : {24, 16, 8, 0}) {
    double c = channel(a, shift) + t * (channel(b, shift) - channel(a, shift));
    out |= static_cast<std::uint32_t>(std::clamp(static_cast<int>(std::round(c)), 0, 255)) << shift;
  }
  return out;
}

}  // namespace

QImage windPicture(const QByteArray& speeds, int cols, int rows, const QVector<std::uint32_t>& bands,
                   double knotsPerBand) {
  if (cols <= 0 || rows <= 0 || bands.size() != 10 || !(knotsPerBand > 0) || std::isinf(knotsPerBand))
    return QImage();
  // Widening before multiplying keeps the cell count from overflowing int, and the byte count
  // checked here is what bounds the reads in cell.
  if (static_cast<long long>(cols) * rows > (1LL << 22) || speeds.size() != static_cast<qsizetype>(cols) * rows * 2)
    return QImage();
  const auto* bytes = reinterpret_cast<const unsigned char*>(speeds.constData());
  auto cell = [&](int row, int col) {
    std::size_t i = (static_cast<std::size_t>(row) * cols + col) * 2;
    return static_cast<unsigned>(bytes[i] | (bytes[i + 1] << 8));
  };
  const int w = cols * 3, h = rows * 3;
  const std::vector<Sample> xs = samples(cols), ys = samples(rows);
  const double perBand = knotsPerBand * 100;
  std::vector<double> v(static_cast<std::size_t>(w) * h);
  for (int i = 0; i < h; ++i) {
    const Sample& y = ys[static_cast<std::size_t>(i)];
    for (int j = 0; j < w; ++j) {
      const Sample& x = xs[static_cast<std::size_t>(j)];
      unsigned a = cell(y.lower, x.lower), b = cell(y.lower, x.upper), c = cell(y.upper, x.lower),
               d = cell(y.upper, x.upper);
      double value;
      if (a != 65535 && b != 65535 && c != 65535 && d != 65535) {
        value = a * (1 - x.f) * (1 - y.f) + b * x.f * (1 - y.f) + c * (1 - x.f) * y.f + d * x.f * y.f;
      } else {
        // Interpolating with 65535 would invent a huge speed, so one missing corner makes the
        // pixel take its nearest cell, be that a speed or no data.
        unsigned nearest = cell(y.f >= 0.5 ? y.upper : y.lower, x.f >= 0.5 ? x.upper : x.lower);
        value = nearest == 65535 ? kNoData : double(nearest);
      }
      v[static_cast<std::size_t>(i) * w + j] = value / perBand;
    }
  }

  QImage image(w, h, QImage::Format_ARGB32);
  if (image.isNull()) return image;
  for (int i = 0; i < h; ++i) {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(i));
    for (int j = 0; j < w; ++j) {
      const double here = v[static_cast<std::size_t>(i) * w + j];
      if (std::isnan(here)) {
        line[j] = 0;
        continue;
      }
      auto at = [&](int r, int c) {
        // A neighbour outside the picture or without data counts as equal to this pixel, so it
        // adds no slope of its own.
        if (r < 0 || r >= h || c < 0 || c >= w) return here;
        double n = v[static_cast<std::size_t>(r) * w + c];
        return std::isnan(n) ? here : n;
      };
      // Band 1 begins at 0.6, not 0.5: 0.55 stays in band 0 although it rounds to 1.
      const int band = here < 0.6 ? 0 : std::clamp(static_cast<int>(std::round(here)), 1, 9);
      std::uint32_t colour = bands[band];
      const double gx = (at(i, j + 1) - at(i, j - 1)) / 2, gy = (at(i + 1, j) - at(i - 1, j)) / 2;
      const double g = std::sqrt(gx * gx + gy * gy);
      if (g > 0.000000001) {
        const double lowerEdge = band == 0 ? -1e9 : band == 1 ? 0.6 : band - 0.5;
        const double upperEdge = band == 0 ? 0.6 : band == 9 ? 1e9 : band + 0.5;
        // Dividing by the slope turns a distance in bands into pixels. At 2.4 with g = 0.1, dUp is
        // 1 and smoothstep(0.25) mixes in about 16% of band 3. On the edge itself both sides give
        // half and half, so the colours meet without a step.
        const double dLow = (here - lowerEdge) / g, dUp = (upperEdge - here) / g;
        if (dLow < 2 && dLow <= dUp)
          colour = blend(bands[std::max(band - 1, 0)], bands[band], smoothstep(0.5 + dLow / 4));
        else if (dUp < 2)
          colour = blend(bands[band], bands[std::min(band + 1, 9)], smoothstep(0.5 - dUp / 4));
      }
      line[j] = colour;
    }
  }
  return image;
}
