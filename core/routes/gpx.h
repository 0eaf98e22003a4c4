// GPX 1.1 records, the writer (one fixed layout) and a lenient reader built on a small XML
// tokenizer of our own: entities are never expanded, nesting and text sizes are bounded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace navorin::routes {

struct GpxPoint {
  double lat = 0, lon = 0;
  std::optional<double> time;
  std::optional<std::string> name, desc, sym, type;
  bool operator==(const GpxPoint&) const = default;
};
struct GpxRoute {
  std::optional<std::string> name, desc;
  std::vector<GpxPoint> points;
  bool operator==(const GpxRoute&) const = default;
};
struct GpxTrack {
  std::optional<std::string> name, desc;
  std::vector<std::vector<GpxPoint>> segments;
  bool operator==(const GpxTrack&) const = default;
};
struct GpxDocument {
  std::optional<std::string> name;
  std::optional<double> time;
  std::vector<GpxPoint> waypoints;
  std::vector<GpxRoute> routes;
  std::vector<GpxTrack> tracks;
  bool operator==(const GpxDocument&) const = default;
};

struct GpxError {
  enum Kind { NotGpx, Xml } kind = NotGpx;
  std::string xml_message;  // the XML reader's description, for Xml
  std::string text() const;
};

std::string write_gpx(const GpxDocument& doc);
std::variant<GpxDocument, GpxError> parse_gpx(std::string_view text);
std::optional<std::string> format_gpx_time(double unix);
std::optional<double> parse_gpx_time(std::string_view text);
std::string xml_escape(std::string_view text);

// Calendar helpers shared with the saved-file naming.
struct CivilDate {
  long long year = 0;
  unsigned month = 0, day = 0;
};
long long days_from_civil(long long y, unsigned m, unsigned d);
CivilDate civil_from_days(long long days);

// The XML tokenizer, exposed for tests and other readers.
struct XmlAttribute {
  std::string_view name;
  std::string value;
  bool faulty = false;  // a repeated name
};
class XmlEvents {
 public:
  virtual ~XmlEvents() = default;
  virtual void start(std::string_view name, const std::vector<XmlAttribute>& attrs, bool empty) = 0;
  virtual void end(std::string_view name) = 0;
  virtual void text(std::string_view piece) = 0;
};
constexpr int kXmlDepthLimit = 256;
constexpr std::size_t kXmlNameLimit = 1024;
// Empty on success, else the fault with its line ("line 3: end tag rte does not match wpt").
std::optional<std::string> read_xml(std::string_view doc, XmlEvents& events);

}  // namespace navorin::routes
