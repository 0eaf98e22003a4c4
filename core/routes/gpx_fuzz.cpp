// The GPX reader on arbitrary bytes, decoded as an import decodes them (UTF-16 with a
// byte-order mark, else UTF-8 with bad bytes replaced): it must never crash or hang, the
// decoded text must be valid UTF-8, and whatever it accepts must be
// written as a file that reads again with every point kept, and after that one round (which
// drops control characters and rounds positions) a further write and read changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "routes/gpx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace navorin::routes;
  const std::string text = decode_gpx_bytes(std::string(reinterpret_cast<const char*>(data), size));
  auto first = parse_gpx(text, 100000);
  if (auto* e = std::get_if<GpxError>(&first); e && e->text() == "not readable as XML: the text is not valid UTF-8")
    std::abort();  // the decoding left invalid UTF-8 behind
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
