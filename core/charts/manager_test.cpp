#include <gtest/gtest.h>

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

TEST(OpenFolder, BuildsTheMissingSetAndKeepsTheCatalogue) {
  auto cell = noaa_cell_dir();
  ASSERT_FALSE(cell.empty()) << "NAVORIN_SHARED_DATA does not hold enc/US4MD81M";
  TempDir d;
  make_zip(d / "a.zip", noaa_entries(cell, 3));
  auto r = install_cell(d / "a.zip", "noaa", "US4MD81M", d.path);
  ASSERT_TRUE(r.ok()) << r.message();
  // A crash after the folder swap, before the row was written: the next start records it.
  spit(d / "noaa-catalogue.xml",
       "<c><cell><name>US4MD81M</name><lname>Chesapeake</lname><edtn>31</edtn><updn>3</updn><status>Active</status>"
       "<zipfile_location>https://charts.noaa.gov/ENCs/US4MD81M.zip</zipfile_location><cov><panel><type>CATCOV=1</type>"
       "<vertex><lat>38.4</lat><long>-76.6</long></vertex><vertex><lat>38.4</lat><long>-76.0</long></vertex>"
       "<vertex><lat>39</lat><long>-76.0</long></vertex></panel></cov></cell></c>");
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
