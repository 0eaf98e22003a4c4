#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "charts/manager.h"
#include "charts/test_support.h"
#include "enc/test_cells.h"

using namespace navorin::charts;
using namespace navorin::charts::test;

namespace {

CatalogueEntry entry(const std::string& name, std::uint32_t ed, std::uint32_t up, Ring ring, bool withdrawn = false,
                     std::string title = "") {
  CatalogueEntry e;
  e.name = name;
  e.title = title.empty() ? "T" + name : title;
  e.band = usage_band(name);
  e.edition = ed;
  e.update_no = up;
  e.withdrawn = withdrawn;
  e.zip_size = 100;
  e.zip_location = "https://charts.noaa.gov/ENCs/" + name + ".zip";
  if (!ring.empty()) e.coverage.push_back(std::move(ring));
  return e;
}
Ring box(double w, double s, double e, double n) { return {{w, s}, {e, s}, {e, n}, {w, n}, {w, s}}; }
InstalledChart row(const std::string& name, std::uint32_t ed, std::uint32_t up, std::uint64_t size = 10) {
  InstalledChart r;
  r.source = "noaa";
  r.name = name;
  r.edition = ed;
  r.update_no = up;
  r.size = size;
  return r;
}

// A state whose installed cells are the given rows against the given catalogue.
ChartsState state_with(const Catalogue& cat, const std::vector<InstalledChart>& rows, std::optional<Area> area = {}) {
  ChartsState s;
  s.folder = "/charts";
  s.catalogue = std::make_shared<const Catalogue>(cat);
  for (auto& c : cells_in_area(s.catalogue, rows, kWorldArea))
    if (c.installed) s.installed_cells.push_back(std::move(c));
  s.installed_count = rows.size();
  s.area = area;
  if (area) s.area_cells = cells_in_area(s.catalogue, rows, *area);
  return s;
}

constexpr double kNow = 1'800'000'000;

}  // namespace

TEST(ChartsView, IndicatorRules) {
  Catalogue cat{entry("US5AAAAA", 3, 1, box(0, 0, 1, 1)), entry("US5BBBBB", 4, 0, box(0, 0, 1, 1)),
                entry("US5CCCCC", 3, 0, box(0, 0, 1, 1), true), entry("US5DDDDD", 1, 0, box(0, 0, 1, 1))};
  struct Case {
    std::vector<InstalledChart> rows;
    std::optional<double> age_s;
    std::string indicator, text;
    std::optional<std::string> action;
  } cases[] = {
      {{}, 0, "yellow", "No charts installed", "get"},
      {{row("US5CCCCC", 3, 0), row("US5BBBBB", 3, 0), row("US5AAAAA", 2, 0)}, 0, "red", "1 chart withdrawn by NOAA",
       "review"},
      {{row("US5BBBBB", 3, 0), row("US5AAAAA", 2, 0)}, 0, "red", "2 charts replaced by a new edition", "update"},
      {{row("US5DDDDD", 1, 0)}, std::nullopt, "yellow", "Not checked for new charts yet", "check"},
      {{row("US5DDDDD", 1, 0)}, -10, "yellow", "Not checked for new charts yet", "check"},  // clock before the check
      {{row("US5DDDDD", 1, 0)}, 30 * 86400, "yellow", "Not checked for 30 days", "check"},
      {{row("US5DDDDD", 1, 0)}, 90 * 86400, "red", "Not checked for 90 days", "check"},
      {{row("US5AAAAA", 3, 0), row("US5BBBBB", 4, 0)}, 3 * 86400, "yellow", "1 chart with updates", "update"},
      {{row("US5AAAAA", 3, 0)}, 95 * 86400, "red", "Not checked for 95 days", "check"},
      {{row("US5DDDDD", 1, 0)}, 100, "green", "Up to date, checked today", std::nullopt},
      {{row("US5DDDDD", 1, 0)}, 86400 + 5, "green", "Up to date, checked yesterday", std::nullopt},
      {{row("US5DDDDD", 1, 0)}, 5 * 86400, "green", "Up to date, checked 5 days ago", std::nullopt},
  };
  for (const auto& c : cases) {
    auto s = state_with(cat, c.rows);
    if (c.age_s) s.checked_at = kNow - *c.age_s;
    auto v = charts_view(s, kNow);
    EXPECT_EQ(v.indicator, c.indicator) << c.text;
    EXPECT_EQ(v.indicator_text, c.text);
    EXPECT_EQ(v.action, c.action) << c.text;
  }
  ChartsState fresh;
  auto v = charts_view(fresh, kNow);
  EXPECT_EQ(v.indicator_text, "No charts installed");
  EXPECT_EQ(v.groups_json, "[]");
  EXPECT_FALSE(v.area);
}

TEST(ChartsView, GroupsCountsAndHome) {
  Catalogue cat{entry("US5AAAAA", 2, 0, box(0, 0, 1, 1), false, "Harbour"),
                entry("US5BBBBB", 1, 0, box(0.5, 0, 1.5, 1), false, "Harbour"),
                entry("US3CCCCC", 1, 0, box(0.5, -1, 1.5, 2.5), false, "Coast"),
                entry("XXXXXXXX", 1, 0, box(0, 0, 1, 1), false, "Odd")};
  auto s = state_with(cat, {row("US5AAAAA", 1, 0, 500), row("US3CCCCC", 1, 0, 300)}, Area{0, 0, 1, 1});
  auto v = charts_view(s, kNow);
  auto groups = nlohmann::json::parse(v.groups_json);
  EXPECT_EQ(groups, nlohmann::json::parse(R"([
    {"purpose":"Other","entries":[{"title":"Odd","charts":1,"status":"missing","get_size":100}]},
    {"purpose":"Coastal","entries":[{"title":"Coast","charts":1,"status":"current","get_size":0}]},
    {"purpose":"Harbors","entries":[{"title":"Harbour","charts":2,"status":"update","get_size":200}]}])"));
  EXPECT_EQ(v.groups_json.find("\"purpose\""), 2u);  // members in their order
  EXPECT_EQ(v.get_count, 3u);
  EXPECT_EQ(v.get_size, 300u);
  EXPECT_EQ(v.updates, 1u);
  EXPECT_EQ(v.remove_count, 2u);  // both installed centres lie in the area
  EXPECT_EQ(v.remove_size, 800u);
  ASSERT_TRUE(v.home);
  EXPECT_EQ(*v.home, (std::pair<double, double>{0.5, 0.5}));  // the top band's cell
}

TEST(ChartsView, HomeIsTheTopBandCellNearestTheMedian) {
  Catalogue cat{entry("US5AAAAA", 1, 0, box(0, 0, 1, 1)), entry("US5BBBBB", 1, 0, box(10, 10, 11, 11)),
                entry("US5CCCCC", 1, 0, box(4, 4, 5, 5)), entry("US5DDDDD", 1, 0, box(20, 20, 21, 21)),
                entry("US3EEEEE", 1, 0, box(5, 5, 6, 6))};
  auto s = state_with(cat, {row("US5AAAAA", 1, 0), row("US5BBBBB", 1, 0), row("US5CCCCC", 1, 0),
                            row("US5DDDDD", 1, 0), row("US3EEEEE", 1, 0)});
  auto v = charts_view(s, kNow);
  ASSERT_TRUE(v.home);
  EXPECT_EQ(*v.home, (std::pair<double, double>{4.5, 4.5}));
}

TEST(Offer, WhenAndWhere) {
  Catalogue cat{entry("US4AAAAA", 1, 0, box(0, 0, 2, 2)), entry("US5BBBBB", 1, 0, box(0, 0, 1, 1)),
                entry("US6CCCCC", 1, 0, box(5, 5, 6, 6))};
  auto s = state_with(cat, {row("US4AAAAA", 1, 0)});
  charts_map_view(s, 0.5, 0.5, 8.9, std::nullopt);
  EXPECT_FALSE(s.offer);  // too far out and no boat
  charts_map_view(s, 0.5, 0.5, 8.9, BoatFix{5.5, 5.5});
  ASSERT_TRUE(s.offer);
  EXPECT_EQ(s.offer->at, "boat");
  EXPECT_FALSE(s.offer->some_installed);
  charts_map_view(s, 0.5, 0.5, 12, BoatFix{5.5, 5.5});
  ASSERT_TRUE(s.offer);
  EXPECT_EQ(s.offer->at, "map");
  EXPECT_TRUE(s.offer->some_installed);
  auto seq = s.offer->seq;
  charts_map_view(s, 0.5 + 0.5 / 60, 0.5, 12, std::nullopt);  // half a mile
  EXPECT_EQ(s.offer->seq, seq);
  charts_map_view(s, 0.5 + 2.0 / 60, 0.5, 12, std::nullopt);  // two miles
  EXPECT_EQ(s.offer->seq, seq + 1);
  charts_map_view(s, 0.5, 0.5, std::nan(""), std::nullopt);
  EXPECT_EQ(s.map_view->lat, 0.5 + 2.0 / 60);  // not finite: ignored
  charts_offer_dismiss(s);
  EXPECT_FALSE(s.offer);
  update_chart_offer(s, BoatFix{5.5, 5.5});
  ASSERT_TRUE(s.offer);  // near a dismissed place: the boat is tried instead
  EXPECT_EQ(s.offer->at, "boat");
  s.job = ChartJob{"get"};
  update_chart_offer(s, BoatFix{5.5, 5.5});
  EXPECT_FALSE(s.offer);
  s.job.reset();
  s.installed_count = 0;
  update_chart_offer(s, BoatFix{5.5, 5.5});
  EXPECT_FALSE(s.offer);
}

TEST(Jobs, RefusalTexts) {
  EXPECT_NE(tls_refusal_message("x: invalid peer certificate: UnknownIssuer")->find("wasn't trusted"), std::string::npos);
  EXPECT_NE(tls_refusal_message("UNKNOWNISSUER")->find("wasn't trusted"), std::string::npos);
  EXPECT_NE(tls_refusal_message("invalid peer certificate: Expired")->find("date and time"), std::string::npos);
  EXPECT_NE(tls_refusal_message("certificate not valid yet")->find("date and time"), std::string::npos);
  EXPECT_FALSE(tls_refusal_message("Could not connect to server"));
  EXPECT_EQ(job_error_text(ChartsError::canceled(), JobKind::get), "Stopped. Charts already downloaded are kept.");
  EXPECT_EQ(job_error_text(ChartsError::download("x: HTTP 404"), JobKind::catalogue),
            "Couldn't reach NOAA to check for new charts. Is the internet connected?");
  EXPECT_EQ(job_error_text(ChartsError::download("x: HTTP 404"), JobKind::get),
            "A download failed. Is the internet connected? Try again to carry on where it stopped.");
  EXPECT_EQ(job_error_text(ChartsError::db("disk I/O error"), JobKind::get), "disk I/O error");
}

// ---- With a charts folder ----------------------------------------------------------------------

namespace {
struct Host {
  std::mutex mutex;
  ChartsState state;
  double now = kNow;
  ChartsHost host() {
    ChartsHost h;
    h.mutex = &mutex;
    h.state = &state;
    h.wall_now = [this] { return now; };
    h.submit = [](std::function<void()> f) { f(); };
    return h;
  }
};
}  // namespace

TEST(Reload, VeilAndVersions) {
  TempDir d;
  Host h;
  reload_installed_charts(h.host());
  EXPECT_EQ(h.state.coverage_version, 0u);  // no folder: nothing
  h.state.folder = d.path;
  h.state.catalogue = std::make_shared<const Catalogue>(
      Catalogue{entry("US2OFFSH", 1, 0, box(0, 0, 10, 10)), entry("US5AAAAA", 1, 0, box(1, 1, 2, 2))});
  {
    auto store = open_chart_store(d / "charts.db");
    ASSERT_TRUE(upsert_installed(*store, row("US2OFFSH", 1, 0, 7)).ok());
    ASSERT_TRUE(upsert_installed(*store, row("US9UNKNO", 1, 0, 5)).ok());
  }
  reload_installed_charts(h.host());
  EXPECT_EQ(h.state.veil_version, 1u);
  EXPECT_EQ(h.state.coverage_version, 1u);
  auto veil = nlohmann::json::parse(veil_geojson(h.state));
  EXPECT_EQ(veil["geometry"]["coordinates"].size(), 1u);  // the whole world: band 2 covers nothing
  EXPECT_EQ(veil["geometry"]["coordinates"][0].size(), 1u);
  EXPECT_EQ(h.state.installed_count, 2u);
  EXPECT_EQ(h.state.installed_cells.size(), 1u);  // the unknown cell is in none of the lists
  ASSERT_EQ(h.state.on_device.size(), 2u);
  EXPECT_EQ(h.state.on_device[0].title, "TUS2OFFSH");
  EXPECT_EQ(h.state.on_device[1].title, "US9UNKNO");
  // An area change alone raises only the coverage version.
  set_charts_area(h.host(), {0, 0, 3, 3});
  EXPECT_EQ(h.state.veil_version, 1u);
  EXPECT_EQ(h.state.coverage_version, 2u);
  auto cov = nlohmann::json::parse(coverage_geojson(h.state));
  EXPECT_EQ(cov["features"].size(), 2u);
  EXPECT_EQ(cov["features"][0]["properties"]["installed"], true);
  // Installing a detailed cell rebuilds the veil.
  {
    auto store = open_chart_store(d / "charts.db");
    ASSERT_TRUE(upsert_installed(*store, row("US5AAAAA", 1, 0)).ok());
  }
  reload_installed_charts(h.host());
  EXPECT_EQ(h.state.veil_version, 2u);
  veil = nlohmann::json::parse(veil_geojson(h.state));
  EXPECT_EQ(veil["geometry"]["coordinates"][0].size(), 2u);  // the world with one hole
}

TEST(Reload, AnOlderReloadNeverOverwritesANewerOne) {
  TempDir d;
  Host h;
  h.state.folder = d.path;
  h.state.reload_stored = 5;  // a reload that started later already stored its result
  h.state.reload_started = 3;
  reload_installed_charts(h.host());
  EXPECT_EQ(h.state.coverage_version, 0u);
  EXPECT_EQ(h.state.reload_stored, 5u);
}

TEST(Jobs, OneAtATimeAndOnlyWithAFolder) {
  TempDir d;
  Host h;
  run_chart_job(h.host(), {JobKind::get, {}});
  EXPECT_FALSE(h.state.last_error);
  h.state.folder = d.path;
  h.state.job = ChartJob{"get"};
  h.state.last_error = "old";
  run_chart_job(h.host(), {JobKind::remove, "US5AAAAA"});
  EXPECT_EQ(h.state.last_error, "old");  // dropped while another runs
  h.state.job.reset();
  run_chart_job(h.host(), {JobKind::get, {}});  // no area: success at once
  EXPECT_FALSE(h.state.last_error);
  EXPECT_FALSE(h.state.job);
  run_chart_job(h.host(), {JobKind::remove_titled, "nothing of that title"});
  EXPECT_FALSE(h.state.last_error);
  EXPECT_FALSE(h.state.chartset);
}

// The NOAA cell installed in d with its first `updates` update files, as a crash after the
// folder swap leaves it (no row yet), and a catalogue that names it with its archive at `zip`.
void install_noaa_cell(const TempDir& d, const std::filesystem::path& cell, int updates, const std::string& zip) {
  make_zip(d / "a.zip", noaa_entries(cell, updates));
  auto r = install_cell(d / "a.zip", "noaa", "US4MD81M", d.path);
  ASSERT_TRUE(r.ok()) << r.message();
  spit(d / "noaa-catalogue.xml",
       "<c><cell><name>US4MD81M</name><lname>Chesapeake</lname><edtn>31</edtn><updn>" + std::to_string(updates) +
           "</updn><status>Active</status><zipfile_location>" + zip +
           "</zipfile_location><cov><panel><type>CATCOV=1</type>"
           "<vertex><lat>38.4</lat><long>-76.6</long></vertex><vertex><lat>38.4</lat><long>-76.0</long></vertex>"
           "<vertex><lat>39</lat><long>-76.0</long></vertex></panel></cov></cell></c>");
}

TEST(OpenFolder, BuildsTheMissingSetAndKeepsTheCatalogue) {
  auto cell = noaa_cell_dir();
  ASSERT_FALSE(cell.empty()) << "NAVORIN_SHARED_DATA does not hold enc/US4MD81M";
  TempDir d;
  // A crash after the folder swap, before the row was written: the next start records it.
  install_noaa_cell(d, cell, 3, "https://charts.noaa.gov/ENCs/US4MD81M.zip");
  if (HasFatalFailure()) return;
  Host h;
  h.now = static_cast<double>(std::time(nullptr));
  open_charts_folder(h.host(), d.path);
  EXPECT_EQ(h.state.installed_count, 1u);
  EXPECT_EQ(h.state.chartset, "chartset-1");
  EXPECT_EQ(h.state.catalogue->size(), 1u);
  EXPECT_FALSE(h.state.last_error) << *h.state.last_error;  // fresh catalogue: no check
  ASSERT_EQ(h.state.installed_cells.size(), 1u);
  EXPECT_EQ(h.state.installed_cells[0].status, CellState::current);
  EXPECT_FALSE(std::filesystem::exists(d / "chartset-1.building.style.json"));
  // Opening again finds the set current and builds nothing.
  Host again;
  again.now = h.now;
  open_charts_folder(again.host(), d.path);
  EXPECT_EQ(again.state.chartset, "chartset-1");
  EXPECT_FALSE(std::filesystem::exists(d / "chartset-2.mbtiles"));
}

// A set got from a mirror and opened without it: the catalogue at hand does not know the
// installed cell, and the home comes from the set itself, not from nowhere.
TEST(OpenFolder, ASetFromAMirrorOpensAtItsOwnHome) {
  auto cell = noaa_cell_dir();
  ASSERT_FALSE(cell.empty()) << "NAVORIN_SHARED_DATA does not hold enc/US4MD81M";
  TempDir d;
  install_noaa_cell(d, cell, 2, "https://127.0.0.1:9/ENCs/US4MD81M.zip");
  if (HasFatalFailure()) return;
  Host h;
  h.now = static_cast<double>(std::time(nullptr));
  open_charts_folder(h.host(), d.path);
  ASSERT_EQ(h.state.chartset, "chartset-1");
  EXPECT_TRUE(h.state.installed_cells.empty());
  auto home = charts_view(h.state, h.now).home;
  ASSERT_TRUE(home);
  EXPECT_NEAR(home->first, 38.70, 0.05);
  EXPECT_NEAR(home->second, -76.31, 0.05);
}

TEST(ChartSets, MiddleOfTheRecordedBounds) {
  TempDir d;
  struct Case {
    const char* bounds;
    std::optional<std::pair<double, double>> want;
  } cases[] = {
      {"[-76.6, 38.3, -76.0, 39.1]", std::pair{38.7, -76.3}},
      {"[170, -20, -170, -10]", std::pair{-15.0, 180.0}},
      {"[175, 50, -165, 52]", std::pair{51.0, -175.0}},
      {"[1, 2, 3]", std::nullopt},
      {"[\"a\", 2, 3, 4]", std::nullopt},
      {"[0, 10, 1, 5]", std::nullopt},
  };
  for (const auto& c : cases) {
    spit(d / "chartset-7.style.json", std::string("{\"metadata\":{\"navorin:bounds\":") + c.bounds + "}}");
    auto got = chartset_middle(d.path, "chartset-7");
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.bounds;
    if (!got) continue;
    EXPECT_NEAR(got->first, c.want->first, 1e-9) << c.bounds;
    EXPECT_NEAR(got->second, c.want->second, 1e-9) << c.bounds;
  }
  EXPECT_FALSE(chartset_middle(d.path, "chartset-8"));
}

// A cell with a fault the reader tolerates (a buoy on a node the cell does not have) still
// makes a set; what was left out goes to the log, naming the cell's file.
TEST(OpenFolder, ASetBuiltWithProblemsIsKeptAndItsProblemsLogged) {
  namespace t = navorin::enc::testing;
  TempDir d;
  const std::uint16_t boylat = 17, objnam = 116;
  std::string cell = t::file({t::dsid_record("0"), t::dspm_record(), t::node_record(10, {385000000, -764000000}),
                              t::feature_record(1, 1, boylat, {{objnam, "Buoy 1"}}, {{120, 10}}),
                              t::feature_record(2, 1, boylat, {{objnam, "Buoy 2"}}, {{120, 99}})});
  make_zip(d / "a.zip", {{"US5WARN1/US5WARN1.000", cell}});
  auto r = install_cell(d / "a.zip", "noaa", "US5WARN1", d.path);
  ASSERT_TRUE(r.ok()) << r.message();
  auto store = open_chart_store(d / "charts.db");
  ASSERT_TRUE(store.ok()) << store.message();
  ASSERT_TRUE(upsert_installed(*store, *r).ok());
  spit(d / "noaa-catalogue.xml", "<c></c>");
  Host h;
  h.now = static_cast<double>(std::time(nullptr));
  ::testing::internal::CaptureStderr();
  open_charts_folder(h.host(), d.path);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(h.state.chartset, "chartset-1");
  EXPECT_FALSE(h.state.last_error) << *h.state.last_error;
  EXPECT_NE(log.find("charts: chartset-1 was built with 1 problem:\n"), std::string::npos) << log;
  EXPECT_NE(log.find("US5WARN1.000: feature 2 points at connected node 99, which the cell does not have"),
            std::string::npos)
      << log;
}

// ---- Get jobs with local archives --------------------------------------------------------------

namespace {

const Ring kMaryland = box(-76.6, 38.4, -76.0, 39.0);

// An archive of the NOAA cell under another name, with the update files given.
std::uint64_t renamed_zip(const std::string& path, const std::string& cell, const std::string& name,
                          std::vector<int> updates) {
  std::vector<ZipEntry> entries{{name + "/" + name + ".000", slurp(cell + "/US4MD81M.000")}};
  for (int k : updates)
    entries.push_back({name + "/" + name + ".00" + std::to_string(k), slurp(cell + "/US4MD81M.00" + std::to_string(k))});
  make_zip(path, entries);
  return std::filesystem::file_size(path);
}

// A host whose downloads are local copies: the archive of a URL is the file of that name in
// `server`; "fail" in the name is a lost connection; "stop" asks to stop, as charts_cancel does.
struct LocalHost : Host {
  std::string server;
  std::vector<ChartJob> seen;
  std::vector<std::string> asked;
  ChartsHost host() {
    ChartsHost h = Host::host();
    h.job_seen = [this](const ChartJob& j) { seen.push_back(j); };
    h.download = [this](const HttpAgent&, const std::string& url, const std::string& dest,
                        std::optional<std::uint64_t> expected, const CancelFlag& cancel,
                        const DownloadProgress& progress) -> Status {
      asked.push_back(url);
      std::string file = url.substr(url.find_last_of('/') + 1);
      if (file.find("fail") != std::string::npos) return ChartsError::download(url + ": connection reset");
      if (file.find("stop") != std::string::npos) {
        progress(10, expected.value_or(0));
        *cancel = true;
        return ChartsError::canceled();
      }
      std::uint64_t size = std::filesystem::file_size(server + "/" + file);
      // A server that starts a resumed file again, and says more than the archive holds.
      progress(size / 2, size);
      progress(0, size);
      progress(size + 5000, size);
      std::filesystem::copy_file(server + "/" + file, dest, std::filesystem::copy_options::overwrite_existing);
      return ok();
    };
    return h;
  }
};

CatalogueEntry sized(const std::string& name, const std::string& file, std::uint64_t size, std::uint32_t updn = 3) {
  CatalogueEntry e = entry(name, 31, updn, kMaryland);
  e.zip_location = "https://charts.noaa.gov/ENCs/" + file;
  e.zip_size = size;
  return e;
}

}  // namespace

// Before, the job showed every cell done once one had failed, the bytes ran back and past the
// total with a server that restarts or overshoots, and a gap in a cell's updates refused it.
TEST(GetJob, AFailedCellKeepsItsPlaceAndProgressOnlyGrows) {
  auto cell = noaa_cell_dir();
  ASSERT_FALSE(cell.empty()) << "NAVORIN_SHARED_DATA does not hold enc/US4MD81M";
  TempDir server, d;
  auto gap = renamed_zip(server / "US4MD8AA.zip", cell, "US4MD8AA", {1, 3});
  auto whole = renamed_zip(server / "US4MD8CC.zip", cell, "US4MD8CC", {1, 2, 3});
  LocalHost h;
  h.server = server.path;
  h.state.folder = d.path;
  h.state.area = Area{-77, 38, -75, 40};
  h.state.catalogue = std::make_shared<const Catalogue>(
      Catalogue{sized("US4MD8AA", "US4MD8AA.zip", gap), sized("US4MD8BB", "US4MD8BB-fail.zip", 1000),
                sized("US4MD8CC", "US4MD8CC.zip", whole)});
  run_chart_job(h.host(), {JobKind::get, {}});

  EXPECT_EQ(h.asked.size(), 2u);  // the third is never asked for
  EXPECT_EQ(h.state.last_error,
            "A download failed. Is the internet connected? Try again to carry on where it stopped. US4MD8AA is not fully "
            "updated: its update file US4MD8AA.002 is missing, so the updates after it are not applied. Get the chart "
            "again once NOAA has the missing update.");
  EXPECT_EQ(h.state.installed_count, 1u);
  EXPECT_EQ(h.state.chartset, "chartset-1");
  ASSERT_EQ(h.state.installed_cells.size(), 1u);
  EXPECT_EQ(h.state.installed_cells[0].installed->update_no, 1u);
  EXPECT_EQ(h.state.installed_cells[0].status, CellState::update);  // still wants its updates

  ASSERT_FALSE(h.seen.empty());
  bool built = false;
  std::uint64_t last_bytes = 0, last_units = 0;
  for (const ChartJob& j : h.seen) {
    EXPECT_EQ(j.total, 3u);
    EXPECT_LE(j.done, 1u) << j.phase;
    EXPECT_LE(j.bytes_done, j.bytes_total) << j.phase;
    if (j.phase == "building") {
      built = true;
      EXPECT_EQ(j.done, 1u) << "the failed cell's index";
      // The compiler's units, from the first report of the phase on.
      EXPECT_GE(j.bytes_done, last_units) << "the build's progress ran backwards";
      last_units = j.bytes_done;
      continue;
    }
    EXPECT_FALSE(built) << "downloads after the build began";
    EXPECT_GE(j.bytes_done, last_bytes) << j.phase << " " << j.done << " ran backwards";
    last_bytes = j.bytes_done;
  }
  EXPECT_TRUE(built);

  // A stop during the next get keeps what was installed, listed as it was.
  h.state.catalogue = std::make_shared<const Catalogue>(
      Catalogue{sized("US4MD8AA", "US4MD8AA.zip", gap, 1), sized("US4MD8BB", "US4MD8BB-stop.zip", 1000)});
  h.seen.clear();
  run_chart_job(h.host(), {JobKind::get, {}});
  EXPECT_EQ(h.state.last_error, "Stopped. Charts already downloaded are kept.");
  EXPECT_EQ(h.state.installed_count, 1u);
  ASSERT_EQ(h.state.installed_cells.size(), 1u);
  EXPECT_EQ(h.state.installed_cells[0].name(), "US4MD8AA");
  EXPECT_EQ(h.state.chartset, "chartset-1");
  for (const ChartJob& j : h.seen) EXPECT_LE(j.bytes_done, j.bytes_total);
}

// Before, a cell folder that could not be read was left out of the store without a word, and
// a build that failed on a cell named only a file path. Now the cell is listed, and the
// message and the state name it so that the page can offer to remove it.
TEST(OpenFolder, AnUnreadableCellIsListedAndNamed) {
  auto cell = noaa_cell_dir();
  ASSERT_FALSE(cell.empty()) << "NAVORIN_SHARED_DATA does not hold enc/US4MD81M";
  TempDir d;
  make_zip(d / "a.zip", noaa_entries(cell, 3));
  auto good = install_cell(d / "a.zip", "noaa", "US4MD81M", d.path);
  ASSERT_TRUE(good.ok()) << good.message();
  {
    auto store = open_chart_store(d / "charts.db");
    ASSERT_TRUE(upsert_installed(*store, *good).ok());
  }
  // US4MD8EE's first update file is really update 2: it cannot be applied.
  std::filesystem::create_directories(d / "cells/US4MD8EE");
  std::filesystem::copy_file(cell + "/US4MD81M.000", d / "cells/US4MD8EE/US4MD8EE.000");
  std::filesystem::copy_file(cell + "/US4MD81M.002", d / "cells/US4MD8EE/US4MD8EE.001");
  spit(d / "noaa-catalogue.xml", "<c></c>");
  Host h;
  h.now = static_cast<double>(std::time(nullptr));
  ::testing::internal::CaptureStderr();
  open_charts_folder(h.host(), d.path);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(h.state.installed_count, 2u);
  EXPECT_EQ(h.state.last_error, "couldn't read the chart: US4MD8EE.001: update files out of order: have update 0, "
                                "next file is update 2");
  EXPECT_EQ(h.state.unreadable_cell, "US4MD8EE");
  EXPECT_FALSE(h.state.chartset);
  EXPECT_NE(log.find("charts: US4MD8EE is on the device but can't be read: "), std::string::npos) << log;
  auto v = charts_view(h.state, h.now);
  EXPECT_EQ(v.unreadable_cell, "US4MD8EE");
  EXPECT_EQ(v.unreadable_title, "US4MD8EE");  // the catalogue doesn't list it
  // Nothing draws, so nothing is up to date.
  EXPECT_EQ(v.indicator, "red");
  EXPECT_EQ(v.indicator_text, "Charts can't be shown: one on this device can't be read");
  EXPECT_EQ(v.action, "review");
  // Jobs in between (a catalogue check) clear the build's message, not the cell's.
  h.state.last_error.reset();
  v = charts_view(h.state, h.now);
  EXPECT_EQ(v.last_error, "The chart US4MD8EE on this device can't be read, so the charts shown are not up to date. "
                          "Remove it, or get it again.");

  // Removing it lets the set build, and the name goes.
  run_chart_job(h.host(), {JobKind::remove, "US4MD8EE"});
  EXPECT_FALSE(h.state.last_error) << *h.state.last_error;
  EXPECT_FALSE(h.state.unreadable_cell);
  EXPECT_EQ(h.state.chartset, "chartset-1");
  EXPECT_NE(charts_view(h.state, h.now).indicator_text, "Charts can't be shown: one on this device can't be read");
}

// Before, a store that could not be read emptied the installed lists.
TEST(Reload, AStoreThatCantBeReadKeepsTheLists) {
  TempDir d;
  Host h;
  h.state.folder = d.path;
  h.state.catalogue = std::make_shared<const Catalogue>(Catalogue{entry("US5AAAAA", 1, 0, box(1, 1, 2, 2))});
  {
    auto store = open_chart_store(d / "charts.db");
    ASSERT_TRUE(upsert_installed(*store, row("US5AAAAA", 1, 0, 7)).ok());
  }
  reload_installed_charts(h.host());
  ASSERT_EQ(h.state.installed_count, 1u);
  std::filesystem::remove(d / "charts.db");
  std::filesystem::remove(d / "charts.db-wal");
  std::filesystem::remove(d / "charts.db-shm");
  std::filesystem::create_directory(d / "charts.db");  // can't be opened as a database
  reload_installed_charts(h.host());
  EXPECT_EQ(h.state.installed_count, 1u);
  EXPECT_EQ(h.state.installed_cells.size(), 1u);
}

// Before, a catalogue over the size limit read "Couldn't reach NOAA", a missing certificate
// file "Is the internet connected?", and the catalogue's archive size lifted the size cap.
TEST(Jobs, SizeLimitsAndTheCertificateFileAreToldApart) {
  CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
  TempDir d;
  // Port 9 on loopback answers nothing: the refusal comes before any connection.
  auto big = download_file(http_agent(), "https://127.0.0.1:9/huge.zip", d / "huge.zip", kSizedLimit + 1, cancel, {});
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().cause, ChartsError::Cause::too_big);
  EXPECT_EQ(big.message(), "download failed: https://127.0.0.1:9/huge.zip: too big");
  EXPECT_FALSE(std::filesystem::exists(d / "huge.zip.part"));

  // A listening socket that never speaks TLS: the certificate file is read before it would.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  std::string url = "https://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/ENCs/ENCProdCat.xml";
  HttpAgent agent = http_agent();
  agent.ca_file = d / "no-such-ca.pem";
  agent.connect_timeout_s = 5;
  auto ca = download_file(agent, url, d / "cat.xml", std::nullopt, cancel, {});
  ::close(fd);
  ASSERT_FALSE(ca.ok());
  EXPECT_EQ(ca.error().cause, ChartsError::Cause::trust_store) << ca.message();
  EXPECT_EQ(ca.error().subject, d / "no-such-ca.pem");

  struct Case {
    ChartsError error;
    JobKind kind;
    std::string text;
  } cases[] = {
      {big.error(), JobKind::get,
       "A chart download was bigger than the plotter accepts (512 MiB), so it wasn't downloaded. The chart catalogue "
       "may be damaged: check for new charts and try again."},
      {[] {
         ChartsError e = ChartsError::download("https://x/ENCProdCat.xml: too big");
         e.cause = ChartsError::Cause::too_big;
         return e;
       }(),
       JobKind::catalogue,
       "NOAA's chart catalogue was bigger than the plotter accepts (100 MiB), so it wasn't used. The charts list "
       "stays as it was."},
      {ca.error(), JobKind::catalogue,
       "The plotter couldn't read the certificate authority file " + (d / "no-such-ca.pem") +
           " that it checks NOAA's secure connection with, so nothing was downloaded. This is a problem on the "
           "plotter, not with the internet connection."},
  };
  for (const Case& c : cases) EXPECT_EQ(job_error_text(c.error, c.kind), c.text);
}

// Before, a cell across 180° had its centre at 0°, on the far side of the world, and so did
// the home of a set of such cells.
TEST(ChartsView, CentreAndHomeAcross180) {
  Ring across{{179.5, -17}, {-179.5, -17}, {-179.5, -16}, {179.5, -16}, {179.5, -17}};
  auto c = coverage_centre(entry("US5FIJI1", 1, 0, across));
  ASSERT_TRUE(c);
  EXPECT_NEAR(std::fabs((*c)[0]), 180, 1e-9);
  EXPECT_NEAR((*c)[1], -16.5, 1e-9);
  EXPECT_EQ((*coverage_centre(entry("US5AAAAA", 1, 0, box(10, 0, 12, 1))))[0], 11);
  Catalogue cat{entry("US5FIJI1", 1, 0, box(178, -18, 179, -17)), entry("US5FIJI2", 1, 0, box(-179.8, -18, -179.2, -17)),
                entry("US5FIJI3", 1, 0, box(-178.5, -18, -177.5, -17))};
  auto s = state_with(cat, {row("US5FIJI1", 1, 0), row("US5FIJI2", 1, 0), row("US5FIJI3", 1, 0)});
  auto v = charts_view(s, kNow);
  ASSERT_TRUE(v.home);
  EXPECT_EQ(*v.home, (std::pair<double, double>{-17.5, -179.5}));  // the middle cell of the set
}

// Before, every failed download read "Is the internet connected?" whatever the server did, a
// full device showed a path and "(os error 28)" or SQLite's "database or disk is full", an
// unsized download stopped at 100 MiB said 512 MiB, and a catalogue answer that was no
// catalogue said nothing at all.
TEST(Jobs, FailuresSayWhatHappened) {
  auto with = [](ChartsError e, auto f) {
    f(e);
    return e;
  };
  auto download = [&](ChartsError::Cause cause, auto f) {
    return with(ChartsError::download("https://x/US5AAAAA.zip: ..."), [&](ChartsError& e) {
      e.cause = cause;
      e.subject = "Annapolis Harbor";
      f(e);
    });
  };
  auto catalogue = [&](std::string root) {
    return with(ChartsError::catalog("<" + root + "> with no charts in it"), [&](ChartsError& e) {
      e.cause = ChartsError::Cause::not_catalogue;
      e.subject = root;
    });
  };
  const std::string stays = " The charts list stays as it was.";
  struct Case {
    ChartsError error;
    JobKind kind;
    std::string text;
  } cases[] = {
      {download(ChartsError::Cause::http_status, [](ChartsError& e) { e.status = 404; }), JobKind::get,
       "NOAA's chart server hasn't got the chart Annapolis Harbor (HTTP 404, not found). The catalogue may be out of "
       "date: check for new charts and try again."},
      {download(ChartsError::Cause::http_status, [](ChartsError& e) { e.status = 503; }), JobKind::update,
       "NOAA's chart server wouldn't give the chart Annapolis Harbor (HTTP 503, a fault of the server). Try again "
       "later to carry on where it stopped."},
      {download(ChartsError::Cause::http_status, [](ChartsError& e) { e.status = 404; }), JobKind::catalogue,
       "NOAA's chart server wouldn't give the chart catalogue (HTTP 404, not found)." + stays + " Try again later."},
      {download(ChartsError::Cause::web_page, [](ChartsError&) {}), JobKind::get,
       "NOAA's chart server sent a web page instead of the chart Annapolis Harbor. A marina or café Wi-Fi that asks "
       "you to sign in on a web page does this, and the plotter can't show that page: use another network, such as "
       "your phone's hotspot."},
      {download(ChartsError::Cause::wrong_length,
                [](ChartsError& e) {
                  e.got = 1'333'192;
                  e.expected = 2'666'384;
                }),
       JobKind::get,
       "NOAA's chart server sent 1.3 MB for the chart Annapolis Harbor, which NOAA's catalogue gives as 2.7 MB, so it "
       "wasn't used. The catalogue may be out of date: check for new charts and try again."},
      {download(ChartsError::Cause::wrong_length,
                [](ChartsError& e) {
                  e.got = 1'333'192;
                  e.expected = 1'333'202;
                }),
       JobKind::get,
       "NOAA's chart server sent 1333192 bytes for the chart Annapolis Harbor, which NOAA's catalogue gives as "
       "1333202 bytes, so it wasn't used. The catalogue may be out of date: check for new charts and try again."},
      {download(ChartsError::Cause::too_big, [](ChartsError& e) { e.limit = kUnsizedLimit; }), JobKind::get,
       "A chart download was bigger than the plotter accepts (100 MiB), so it wasn't downloaded. The chart catalogue "
       "may be damaged: check for new charts and try again."},
      {with(ChartsError::os("/data/charts/downloads/US5AAAAA.zip.part", ENOSPC),
            [](ChartsError& e) { e.need_bytes = 9'000'000, e.free_bytes = 200'000; }),
       JobKind::get,
       "This device's storage is full, so the charts couldn't be downloaded and installed. They need about 9.0 MB free, "
       "and there's 0.2 MB. Make room (the Storage page shows what takes it), then try again."},
      {with(ChartsError::install("database or disk is full"),
            [](ChartsError& e) { e.building = true, e.need_bytes = 5'400'000, e.free_bytes = 20'000; }),
       JobKind::get,
       "This device's storage is full, so the charts couldn't be prepared for the map. That needs about 5.4 MB free, "
       "and there's under 0.1 MB. Make room (the Storage page shows what takes it), then try again."},
      {ChartsError::io("/data/charts/cells/US5AAAAA.installing: No space left on device"), JobKind::upgrade,
       "This device's storage is full, so the charts couldn't be prepared for the map. Make room (the Storage page "
       "shows what takes it), then try again."},
      {catalogue("html"), JobKind::catalogue,
       "NOAA's chart server sent a web page instead of the chart catalogue. A marina or café Wi-Fi that asks you to "
       "sign in on a web page does this, and the plotter can't show that page: use another network, such as your "
       "phone's hotspot." + stays},
      {catalogue("rss"), JobKind::catalogue,
       "NOAA's chart server sent a document <rss> instead of the chart catalogue, so it wasn't used." + stays},
      {catalogue("EncProductCatalog"), JobKind::catalogue,
       "NOAA's chart catalogue came back with no charts in it, so it wasn't used." + stays},
      {ChartsError::catalog("line 3: the document ends inside <cell>"), JobKind::catalogue,
       "NOAA's chart catalogue came back damaged (catalog isn't valid XML: line 3: the document ends inside <cell>), "
       "so it wasn't used." + stays},
  };
  for (const Case& c : cases) EXPECT_EQ(job_error_text(c.error, c.kind), c.text);
}

TEST(Catalogue, ADocumentThatIsNoCatalogueIsRefused) {
  const std::string cell =
      "<cell><name>US5AAAAA</name><zipfile_location>https://charts.noaa.gov/ENCs/US5AAAAA.zip</zipfile_location>"
      "</cell>";
  struct Case {
    std::string doc, root;
  } refused[] = {
      {"<!DOCTYPE html><html><body><p>Sign in</p></body></html>", "html"},
      {"<rss><channel/></rss>", "rss"},
      {"<EncProductCatalog></EncProductCatalog>", "EncProductCatalog"},
      // Cells, but none the plotter may download: nothing to offer either.
      {"<EncProductCatalog><cell><name>bad</name></cell></EncProductCatalog>", "EncProductCatalog"},
  };
  for (const Case& c : refused) {
    auto r = read_catalogue(c.doc);
    ASSERT_FALSE(r.ok()) << c.doc;
    EXPECT_EQ(r.error().cause, ChartsError::Cause::not_catalogue);
    EXPECT_EQ(r.error().subject, c.root);
    EXPECT_TRUE(parse_catalogue(c.doc).ok()) << "well formed: " << c.doc;
  }
  EXPECT_EQ(read_catalogue("<EncProductCatalog>" + cell + "</EncProductCatalog>")->size(), 1u);
  EXPECT_EQ(read_catalogue("<EncProductCatalog>" + cell).error().cause, ChartsError::Cause::none);  // cut short
}
