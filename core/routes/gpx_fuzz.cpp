// The GPX reader on arbitrary bytes: it must never crash or hang; whatever it accepts must be
// written as a file that reads again with every point kept, and after that one round (which
// drops control characters and rounds positions) a further write and read changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "routes/gpx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace navorin::routes;
  auto first = parse_gpx(std::string_view(reinterpret_cast<const char*>(data), size));
  auto* doc = std::get_if<GpxDocument>(&first);
  if (!doc) {
    (void)std::get<GpxError>(first).text();
    return 0;
  }
  const std::string written = write_gpx(*doc);
  auto again = parse_gpx(written);
  auto* back = std::get_if<GpxDocument>(&again);
  if (!back) std::abort();  // our own file must read
  auto points = [](const GpxDocument& d) {
    std::size_t n = d.waypoints.size();
    for (auto& r : d.routes) n += r.points.size();
    for (auto& t : d.tracks)
      for (auto& seg : t.segments) n += seg.size();
    return n;
  };
  if (points(*back) != points(*doc) || back->routes.size() != doc->routes.size() ||
      back->tracks.size() != doc->tracks.size())
    std::abort();  // nothing lost on the way
  const std::string second = write_gpx(*back);
  auto third = parse_gpx(second);
  if (!std::holds_alternative<GpxDocument>(third) || write_gpx(std::get<GpxDocument>(third)) != second) std::abort();
  return 0;
}
