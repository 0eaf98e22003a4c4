// GPX 1.1 records, the writer (one fixed layout) and a lenient reader built on a small XML
// tokenizer of our own: entities are never expanded, nesting and text sizes are bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace navorin::routes {

// An optional text behind one pointer. A file holds up to a million points and few of them
// carry texts, so a point takes 64 bytes instead of the 192 of four optional strings.
class GpxText {
 public:
  GpxText() = default;
  GpxText(std::nullopt_t) {}
  GpxText(std::string s) : p_(std::make_unique<std::string>(std::move(s))) {}
  GpxText(const char* s) : GpxText(std::string(s)) {}
  GpxText(std::optional<std::string> s) {
    if (s) p_ = std::make_unique<std::string>(std::move(*s));
  }
  GpxText(const GpxText& o) : p_(o.p_ ? std::make_unique<std::string>(*o.p_) : nullptr) {}
  GpxText(GpxText&&) noexcept = default;
  GpxText& operator=(const GpxText& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<std::string>(*o.p_) : nullptr;
    return *this;
  }
  GpxText& operator=(GpxText&&) noexcept = default;

  explicit operator bool() const { return p_ != nullptr; }
  bool has_value() const { return p_ != nullptr; }
  const std::string& operator*() const { return *p_; }
  std::string& operator*() { return *p_; }
  const std::string* operator->() const { return p_.get(); }
  std::string* operator->() { return p_.get(); }
  std::string value_or(std::string_view fallback) const { return p_ ? *p_ : std::string(fallback); }
  std::optional<std::string> optional() const { return p_ ? std::optional<std::string>(*p_) : std::nullopt; }
  void reset() { p_.reset(); }
  // One overload per kind of text, so that no comparison goes through std::optional's own
  // operators, which would take an absent text as unequal to an absent optional.
  friend bool operator==(const GpxText& a, const GpxText& b) { return a.p_ ? b.p_ && *a.p_ == *b.p_ : !b.p_; }
  friend bool operator==(const GpxText& a, const std::optional<std::string>& b) { return a.p_ ? b && *a.p_ == *b : !b; }
  friend bool operator==(const GpxText& a, const std::string& b) { return a.p_ && *a.p_ == b; }
  friend bool operator==(const GpxText& a, const char* b) { return a.p_ && *a.p_ == b; }
  friend bool operator==(const GpxText& a, std::nullopt_t) { return !a.p_; }
  friend void PrintTo(const GpxText& t, std::ostream* os);  // for test messages

 private:
  std::unique_ptr<std::string> p_;
};

struct GpxPoint {
  double lat = 0, lon = 0;
  std::optional<double> time;
  GpxText name, desc, sym, type;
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
  enum Kind { NotGpx, Xml, TooManyPoints } kind = NotGpx;
  std::string xml_message;  // the XML reader's description, for Xml
  std::size_t point_limit = 0;  // for TooManyPoints
  std::string text() const;
};

// What one import may hold: waypoints, route points and track points together. A million
// points is eleven days of a one-second log and takes about 64 MB held.
constexpr std::size_t kGpxImportPointLimit = 1'000'000;

std::string write_gpx(const GpxDocument& doc);
// The text must be UTF-8 (see decode_gpx_bytes). A document with more than point_limit points
// gives TooManyPoints, found while reading, so memory stays bounded.
std::variant<GpxDocument, GpxError> parse_gpx(std::string_view text, std::size_t point_limit = SIZE_MAX);
// A GPX file from outside as UTF-8: UTF-16 with a byte-order mark (either order) is converted,
// and so is a file whose XML declaration names ISO-8859-1 or Windows-1252; anything else is
// read as UTF-8 with each invalid byte replaced by U+FFFD. Valid UTF-8, the usual case, is
// handed back without a copy.
std::string decode_gpx_bytes(std::string bytes);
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
  // False stops the reading after the current event, without a fault.
  virtual bool wants_more() const { return true; }
};
constexpr int kXmlDepthLimit = 256;
constexpr std::size_t kXmlNameLimit = 1024;
// Empty on success, else the fault with its line ("line 3: end tag rte does not match wpt").
std::optional<std::string> read_xml(std::string_view doc, XmlEvents& events);

}  // namespace navorin::routes
