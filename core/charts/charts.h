// The chart library: the NOAA product catalogue, chart downloads, installing cell archives,
// the installed-charts store, chart sets, coverage and the veil, and the cells of an area.
// Every operation blocks and returns its value or a ChartsError.
#pragma once

#include <atomic>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/base.h"
#include "enc/enc.h"
#include "sqlite/sqlite.h"

namespace navorin::charts {

// ---- Errors ------------------------------------------------------------------------------------

struct ChartsError {
  enum class Kind { Catalog, Db, Io, Download, Canceled, Install, Read };
  Kind kind = Kind::Io;
  std::string inner;  // the carried text; empty for Canceled
  // What the chart manager words on its own beyond the kind: a download over its size limit,
  // a certificate-authority file that cannot be read (nothing to do with the network), a full
  // device, an answer of the wrong length, a web page where a file was asked for, an error
  // status, a catalogue answer that holds no catalogue, and an answer that began and then
  // broke off (the server was reached).
  enum class Cause { none, too_big, trust_store, no_space, wrong_length, web_page, http_status, not_catalogue, cut_short };
  Cause cause = Cause::none;
  // The cell a Read error is about, the certificate-authority file of trust_store, or what
  // came back instead of a catalogue.
  std::string subject;
  // too_big: the limit passed; wrong_length: the bytes got and expected; http_status: the
  // status; no_space: the bytes the charts need and those free (filled in by the manager).
  std::uint64_t limit = 0, got = 0, expected = 0, need_bytes = 0, free_bytes = 0;
  long status = 0;
  bool building = false;  // no_space: met while preparing the chart set

  static ChartsError catalog(std::string t) { return {Kind::Catalog, std::move(t)}; }
  static ChartsError db(std::string t) { return {Kind::Db, std::move(t)}; }
  static ChartsError io(std::string t) { return {Kind::Io, std::move(t)}; }
  static ChartsError download(std::string t) { return {Kind::Download, std::move(t)}; }
  static ChartsError canceled() { return {Kind::Canceled, {}}; }
  static ChartsError install(std::string t) { return {Kind::Install, std::move(t)}; }
  static ChartsError read(const enc::S57Error& e) { return {Kind::Read, e.message()}; }
  // An operating-system error: its text followed by its number.
  static ChartsError os(int err);
  static ChartsError os(const std::string& path, int err);
  // A file-system error reported by text (std::error_code, write_file_atomic); a full device
  // is told apart by its number.
  static ChartsError io_code(std::string text, int err);
  // The device holding the charts is full: by the cause, or by the kernel's texts (ENOSPC,
  // EDQUOT) and SQLite's (SQLITE_FULL) that come through other layers.
  bool no_space() const;

  // The text the user reads.
  std::string message() const;
};

template <typename T>
using Outcome = navorin::Outcome<T, ChartsError>;

struct Done {};
using Status = Outcome<Done>;
inline Status ok() { return Done{}; }

// ---- Catalogue -----------------------------------------------------------------------------

using Point = std::array<double, 2>;  // longitude, latitude
using Ring = std::vector<Point>;

struct CatalogueEntry {
  std::string name, title, issue_date, zip_location;
  std::vector<Ring> coverage;
  std::string source = "noaa";
  std::uint64_t zip_size = 0;
  std::uint32_t scale = 0, edition = 0, update_no = 0;
  bool withdrawn = false;
  std::uint8_t band = 0;
};
using Catalogue = std::vector<CatalogueEntry>;

std::uint8_t usage_band(std::string_view name);
bool is_cell_name(std::string_view text);

// Where the chart server is. Without NAVORIN_CHART_SERVER the real NOAA hosts; with it
// (tests, mirrors) that one base address ("https://host[:port]").
struct ChartServer {
  std::vector<std::string> prefixes;  // "https://host/" forms an archive address must begin with
  std::string catalogue_url;
  std::optional<std::string> ca_file;  // NAVORIN_CHART_CA_FILE, for a mirror with its own CA
};
const ChartServer& chart_server();
ChartServer make_chart_server(std::optional<std::string> base, std::optional<std::string> ca_file);
bool is_chart_server_url(std::string_view text, const ChartServer& server = chart_server());

Outcome<std::string> read_whole_file(const std::string& path);
Outcome<Catalogue> parse_catalogue(std::string_view bytes, const ChartServer& server = chart_server());
// parse_catalogue, refusing a well-formed document that is no catalogue: another root element
// (a web page), or one that lists no chart (ChartsError::Catalog with Cause::not_catalogue).
Outcome<Catalogue> read_catalogue(std::string_view bytes, const ChartServer& server = chart_server());

// ---- Installed-charts store ----------------------------------------------------------------

struct InstalledChart {
  std::string source, name, issue_date, installed_at;
  std::uint64_t size = 0;
  std::uint32_t edition = 0, update_no = 0;
  bool operator==(const InstalledChart&) const = default;
};
std::string cell_list_entry(const InstalledChart& c);

class ChartStore {
 public:
  sqlite::Database& db() { return db_; }

 private:
  friend Outcome<ChartStore> open_store_at(const std::string& uri, int flags);
  friend Outcome<ChartStore> open_chart_store(const std::string& path, bool read_only);
  sqlite::Database db_;
};
// read_only: opened for reading only, in a folder that can't be written (nothing is created).
Outcome<ChartStore> open_chart_store(const std::string& path, bool read_only = false);
Outcome<ChartStore> open_chart_store_in_memory();
Outcome<std::vector<InstalledChart>> list_installed(ChartStore& store);
Outcome<std::optional<InstalledChart>> get_installed(ChartStore& store, const std::string& source,
                                                     const std::string& name);
Status upsert_installed(ChartStore& store, const InstalledChart& record);
Status delete_installed(ChartStore& store, const std::string& source, const std::string& name);

// ---- Chart sets ------------------------------------------------------------------------------

using BuildProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
struct BuiltSet {
  std::string name;
  std::uint64_t cells = 0, size = 0;
  // What the compiler left out or found wrong, each naming its cell file.
  std::vector<std::string> warnings;
};
constexpr std::int64_t kStyleFormat = 52;

std::optional<std::uint64_t> chartset_number(std::string_view file_name);
std::vector<std::uint64_t> chartset_numbers(const std::string& folder);
std::string mbtiles_path(const std::string& folder, const std::string& set_name);
std::string style_path(const std::string& folder, std::uint64_t n);
std::optional<std::string> current_chartset(const std::string& folder);
bool chartset_format_outdated(const std::string& folder, const std::string& set_name);
// The middle (lat, lon) of the bounds the chart set's style records, across 180° for a set
// whose west edge lies east of its east edge; nothing when the style has none.
std::optional<std::pair<double, double>> chartset_middle(const std::string& folder, const std::string& set_name);
bool chartset_cells_differ(const std::string& folder, const std::string& set_name,
                           const std::vector<InstalledChart>& installed);
// What is wrong with the set's tile file, checked without reading it through (a link, not a
// file, cut short, not a readable database, metadata, tiles or object index gone); nothing
// when it opens.
std::optional<std::string> chartset_damage(const std::string& folder, const std::string& set_name);
// The tiles the set was built with, as its style records them.
std::optional<std::uint64_t> chartset_tile_count(const std::string& folder, const std::string& set_name);
// Reads the whole tile file: every page as SQLite checks it, the tiles counted against the
// style's record, and every tile as the map reads it. Slow on a large set: it runs as a job
// of its own once the folder is open.
std::optional<std::string> chartset_deep_damage(const std::string& folder, const std::string& set_name);
// Whether the set's tile file is, to its size, change time and inode, the one last read through
// whole without damage, and the mark that it was ("chartset-N.checked"; none in a folder that
// can't be written). A start then need not read a large set through again.
bool chartset_read_through(const std::string& folder, const std::string& set_name);
void mark_chartset_read_through(const std::string& folder, const std::string& set_name);
void remove_old_chartsets(const std::string& folder);
// Every chart set's files, for a folder left without charts.
void remove_all_chartsets(const std::string& folder);
// parallelism: compile workers (0: the machine's).
Outcome<BuiltSet> build_chartset(const std::string& folder, const std::vector<InstalledChart>& installed,
                                 const BuildProgress& progress, unsigned parallelism = 0);
std::vector<std::string> cell_base_paths(const std::string& folder, const std::vector<InstalledChart>& installed);
enc::S57Result<enc::Cell> read_installed_cell(const std::string& base_path);

// ---- Downloads -------------------------------------------------------------------------------

using DownloadProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

struct HttpAgent {
  std::string user_agent = "Navorin/0.1.0";
  long connect_timeout_s = 20;
  long body_timeout_s = 60;
  std::optional<std::string> ca_file;
};
HttpAgent http_agent();

constexpr std::uint64_t kUnsizedLimit = 104857600;
// A size the catalogue states is trusted only up to this: no cell archive comes near it, and a
// damaged or hostile catalogue cannot make a download fill the disk.
constexpr std::uint64_t kSizedLimit = std::uint64_t{512} << 20;
Status download_file(const HttpAgent& agent, const std::string& url, const std::string& destination,
                     std::optional<std::uint64_t> expected, const CancelFlag& cancel,
                     const DownloadProgress& progress);
// download_file without its last step: the bytes stay in "<destination>.part", for a caller
// that checks them before they replace the destination (the catalogue).
Status download_part(const HttpAgent& agent, const std::string& url, const std::string& destination,
                     std::optional<std::uint64_t> expected, const CancelFlag& cancel,
                     const DownloadProgress& progress);

// ---- Installing ------------------------------------------------------------------------------

constexpr std::uint64_t kEntryLimit = 134217728;
constexpr std::uint64_t kArchiveLimit = 4 * kEntryLimit;  // all of one cell's files together

std::string cell_folder(const std::string& folder, const std::string& name);
// hook(step) is called after each step of the folder swap (tests kill the process there).
// `note`, when given, gets a plain-English line when the cell was installed but is not fully
// updated (an update file is missing from its numbered sequence).
Outcome<InstalledChart> install_cell(const std::string& archive, const std::string& source, const std::string& name,
                                     const std::string& folder, const std::function<void(int)>& hook = {},
                                     std::string* note = nullptr);
// The line above for a read cell, or empty when it is fully updated.
std::string not_fully_updated_note(const std::string& name, const enc::Cell& cell);
Status remove_cell(const std::string& folder, const std::string& name);
// Finishes or undoes a folder swap cut short by a crash; returns the names whose folder it
// changed, so that their store rows can be brought in line.
std::vector<std::string> recover_cells(const std::string& folder);
// The store is brought in line with a cell's folder after a crash between installing it and
// writing its row: the manager marks the cell before installing and clears the mark after.
Status mark_unrecorded(const std::string& folder, const std::string& name);
void mark_recorded(const std::string& folder, const std::string& name);
std::uint64_t folder_size(const std::string& folder);
std::string utc_timestamp();
std::string utc_timestamp_at(std::int64_t unix_seconds);

// ---- Coverage ----------------------------------------------------------------------------------

using Polygon = std::vector<Ring>;  // outer ring first, then holes
using MultiPolygon = std::vector<Polygon>;

bool is_installed(const CatalogueEntry& e, const std::vector<InstalledChart>& installed);
MultiPolygon coverage_union(const Catalogue& entries, const std::vector<InstalledChart>& installed);
// A ring across 180° (longitudes beyond 90° on both sides, none between 90°W and 90°E) as its
// parts on either side, each within ±180°; any other ring as it is.
std::vector<Ring> world_rings(const Ring& ring);
MultiPolygon veil_polygons(const MultiPolygon& coverage);
std::pair<std::uint8_t, std::uint8_t> best_bands_at(const Catalogue& entries,
                                                    const std::vector<InstalledChart>& installed, double lon,
                                                    double lat);
std::string veil_geojson_text(const MultiPolygon& veil);

// ---- Cells of an area --------------------------------------------------------------------------

struct Area {
  double west = 0, south = 0, east = 0, north = 0;
  bool operator==(const Area&) const = default;
};
constexpr Area kWorldArea{-180, -90, 180, 90};

enum class CellState { current, update, missing, withdrawn };
std::string_view state_name(CellState s);
int state_rank(CellState s);

struct CellStatus {
  const CatalogueEntry* entry = nullptr;  // the catalogue record (kept alive by its holder)
  std::shared_ptr<const Catalogue> catalogue;
  std::optional<InstalledChart> installed;
  CellState status = CellState::missing;
  bool withdrawn() const { return status == CellState::withdrawn; }
  const std::string& name() const { return entry->name; }
};

std::vector<CellStatus> cells_in_area(const std::shared_ptr<const Catalogue>& catalogue,
                                      const std::vector<InstalledChart>& installed, const Area& area);
// The middle of the cell's coverage box; for a cell across 180° the box runs through 180°.
std::optional<Point> coverage_centre(const CatalogueEntry& e);
// The middle of the smallest span on the circle of longitudes that holds them all.
double middle_longitude(std::vector<double> lons);
std::vector<std::string> installed_names_in_area(const std::optional<Area>& area, const std::vector<CellStatus>& cells);
bool ring_meets_area(const Ring& ring, const Area& area);
// The even-odd rule over the ring's stored points (the closing point makes the last pair).
bool ring_holds_point(const Ring& ring, double lon, double lat);
// The installed cells that removing an area's charts takes: the outline's middle is in the
// area, or the area lies wholly inside the outline.
bool removed_with_area(const CatalogueEntry& e, const Area& area);

}  // namespace navorin::charts

// The folder's other headers, for the folders that use them (last: they build on the above).
#include "charts/manager.h"
