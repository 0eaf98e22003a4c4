// The ENC product catalogue: one pass over the document, one reused text buffer, and only
// the kept entries retained.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "charts/charts.h"
#include "charts/xml.h"
#include "base/base.h"

namespace navorin::charts {

// The digit in third place is the band: "US5MD1MC" gives 5. Short names and anything outside 1 to
// 6 give 0.
std::uint8_t usage_band(std::string_view name) {
  if (name.size() < 3) return 0;
  char c = name[2];
  return c >= '1' && c <= '6' ? static_cast<std::uint8_t>(c - '0') : 0;
}

// Exactly eight ASCII letters or digits, so a name that passes holds no slash, dot or space.
bool is_cell_name(std::string_view t) {
  if (t.size() != 8) return false;
  for (char c : t)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

ChartServer make_chart_server(std::optional<std::string> base, std::optional<std::string> ca_file) {
  ChartServer s;
  if (base && !base->empty()) {
    while (!base->empty() && base->back() == '/') base->pop_back();
    s.prefixes = {*base + "/"};
    s.catalogue_url = *base + "/ENCs/ENCProdCat.xml";
  } else {
    s.prefixes = {"https://charts.noaa.gov/", "https://www.charts.noaa.gov/"};
    s.catalogue_url = "https://charts.noaa.gov/ENCs/ENCProdCat.xml";
  }
  if (ca_file && !ca_file->empty()) s.ca_file = ca_file;
  return s;
}

const ChartServer& chart_server() {
  // The environment is read once, at the first call; later changes to the variables have no
  // effect.
  static const ChartServer server = [] {
    auto env = [](const char* n) -> std::optional<std::string> {
      const char* v = std::getenv(n);
      return v ? std::optional<std::string>(v) : std::nullopt;
    };
    return make_chart_server(env("NAVORIN_CHART_SERVER"), env("NAVORIN_CHART_CA_FILE"));
  }();
  return server;
}

bool is_chart_server_url(std::string_view text, const ChartServer& server) {
  for (const auto& p : server.prefixes)
    if (text.substr(0, p.size()) == p) return true;
  return false;
}

Outcome<std::string> read_whole_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ChartsError::os(path, errno);
  std::string out;
  struct stat st{};
  // The size is only a hint for the reservation; the loop reads until read returns 0, so a file
  // that grows meanwhile or reports no size is still read to its end.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before close, which may overwrite errno.
      int e = errno;
      ::close(fd);
      return ChartsError::os(path, e);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

namespace {

// Accepts digits with one optional leading plus: "+12" gives 12. Empty text, a minus, a decimal
// point or a value too large for T all give 0, so "4294967296" read as 32 bits is 0.
template <typename T>
T whole_or_zero(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return 0;
  for (char c : s)
    if (c < '0' || c > '9') return 0;
  T v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return 0;
  return v;
}

// Infinities and NaN are refused, as they would spoil every later comparison of a ring's points.
std::optional<double> coordinate(std::string_view s) {
  auto v = parse_double(s);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Builds entries as tags close: a cell's start tag opens entry_, the end tags inside it fill its
// fields from the collected text, and its own end tag keeps or drops it. Text is cleared at every
// tag, so a field sees only what follows the last tag before its end.
class CatalogueReader : public XmlHandler {
 public:
  explicit CatalogueReader(const ChartServer& server) : server_(server) {}
  Catalogue result;

  std::string root;  // the document's top element

  void start_tag(std::string_view name) override {
    if (stack_.empty() && root.empty()) root = std::string(name);
    // Only views are stacked, so the names must stay valid until their end tags.
    stack_.push_back(name);
    text_.clear();
    if (name == "cell") {
      entry_.emplace();
    } else if (name == "panel") {
      panel_type_.clear();
      vertices_.clear();
    } else if (name == "vertex") {
      lat_.reset();
      lon_.reset();
    }
  }

  void text(std::string_view piece) override { text_.append(piece); }

  void end_tag(std::string_view name) override {
    // Popped first, so that apply finds the parent element on top of the stack.
    stack_.pop_back();
    std::string_view t = trim_white_space(text_);
    if (entry_) apply(name, t);
    text_.clear();
  }

 private:
  void apply(std::string_view name, std::string_view t) {
    CatalogueEntry& e = *entry_;
    if (name == "lat") {
      lat_ = coordinate(t);
    } else if (name == "long") {
      lon_ = coordinate(t);
    } else if (name == "name") {
      // Only a name directly under the cell counts; one nested deeper must not replace the cell's
      // own.
      if (!stack_.empty() && stack_.back() == "cell") {
        e.name = std::string(t);
        e.band = usage_band(e.name);
      }
    } else if (name == "edtn") {
      e.edition = whole_or_zero<std::uint32_t>(t);
    } else if (name == "updn") {
      e.update_no = whole_or_zero<std::uint32_t>(t);
    } else if (name == "cscale") {
      e.scale = whole_or_zero<std::uint32_t>(t);
    } else if (name == "isdt") {
      e.issue_date = std::string(t);
    } else if (name == "zipfile_size") {
      e.zip_size = whole_or_zero<std::uint64_t>(t);
    } else if (name == "zipfile_location") {
      e.zip_location = std::string(t);
    } else if (name == "lname") {
      e.title = substitute_names(t);
    } else if (name == "status") {
      // Any text but exactly "Active" withdraws the cell; without a status element it stays in
      // use.
      e.withdrawn = t != "Active";
    } else if (name == "type") {
      panel_type_ = std::string(t);
    } else if (name == "vertex") {
      // A vertex missing either coordinate is left out. Points are stored longitude first.
      if (lat_ && lon_) vertices_.push_back({*lon_, *lat_});
    } else if (name == "panel") {
      // Decided at the panel's end, when its type and all its vertices are known. Fewer than three
      // points enclose nothing.
      if (panel_type_ == "CATCOV=2" || vertices_.size() < 3) return;
      Ring ring = vertices_;
      // ring_holds_point walks consecutive pairs, so the closing edge needs the first point
      // repeated: A, B, C becomes A, B, C, A.
      if (ring.back() != ring.front()) ring.push_back(ring.front());
      e.coverage.push_back(std::move(ring));
    } else if (name == "cell") {
      // Dropped without an error if the name or the archive address doesn't qualify; the rest of
      // the catalogue is still read.
      if (is_cell_name(e.name) && is_chart_server_url(e.zip_location, server_)) result.push_back(std::move(e));
      entry_.reset();
    }
  }

  // Held by reference, so the server must outlive the reader.
  const ChartServer& server_;
  std::vector<std::string_view> stack_;
  std::string text_;
  std::optional<CatalogueEntry> entry_;
  std::string panel_type_;
  Ring vertices_;
  std::optional<double> lat_, lon_;
};

}  // namespace

// An empty list counts as success here; read_catalogue is the one that refuses it. A syntax error
// discards the cells gathered so far.
Outcome<Catalogue> parse_catalogue(std::string_view bytes, const ChartServer& server) {
  CatalogueReader reader(server);
  if (auto r = tokenize_xml(bytes, reader); !r) return ChartsError::catalog(r.message());
  return std::move(reader.result);
}

Outcome<Catalogue> read_catalogue(std::string_view bytes, const ChartServer& server) {
  CatalogueReader reader(server);
  if (auto r = tokenize_xml(bytes, reader); !r) return ChartsError::catalog(r.message());
  // A sign-in page of a Wi-Fi, another document or an empty list is well formed, and taken
  // as the catalogue it would leave the user with no charts to choose and no word why.
  if (reader.result.empty()) {
    // A web page, for instance, reads "<html> with no charts in it".
    ChartsError e = ChartsError::catalog(reader.root.empty() ? std::string("no document")
                                                             : "<" + reader.root + "> with no charts in it");
    e.cause = ChartsError::Cause::not_catalogue;
    e.subject = reader.root;
    return e;
  }
  // A member isn't moved implicitly on return, so without std::move the whole list would be
  // copied.
  return std::move(reader.result);
}

}  // namespace navorin::charts
