/*
 * Checks the chart library through its public functions: reading catalogue XML, matching cells to
 * an area, coverage polygons, chart set files on disk and the store of installed charts. Small
 * builders make the input. cell_xml, panel and doc write XML that goes through the parser, while
 * entry, box and row fill the structs directly, so the area and coverage tests do not depend on
 * the parser. The disk tests each work in their own TempDir, and their steps build on one another:
 * a later check relies on the files and marks that earlier lines left.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "charts/charts.h"
#include "charts/manager.h"

using namespace navorin::charts;
namespace fs = std::filesystem;

namespace {

// No overrides are given, so the parser tests run against the built-in server address.
const ChartServer kServer = make_chart_server(std::nullopt, std::nullopt);

// The extra text lands between the title and the zip address, and the panels inside cov. A test
// that needs a cell with a different address writes the cell out by hand.
std::string cell_xml(const std::string& name, const std::string& extra, const std::string& panels = "") {
  return "<cell><name>" + name + "</name><lname>Title " + name + "</lname>" + extra +
         "<zipfile_location>https://charts.noaa.gov/ENCs/" + name + ".zip</zipfile_location><cov>" + panels +
         "</cov></cell>";
}
// Takes pairs as latitude, longitude, the reverse of Point, which holds longitude first. It adds
// no closing vertex, so a test decides itself whether its ring arrives open or closed.
std::string panel(const std::vector<std::pair<double, double>>& latlon, const std::string& type = "CATCOV=1") {
  std::string p = "<panel><panel_no>1</panel_no><type>" + type + "</type>";
  for (auto [lat, lon] : latlon)
    p += "<vertex><lat>" + std::to_string(lat) + "</lat><long>" + std::to_string(lon) + "</long></vertex>";
  return p + "</panel>";
}
std::string doc(const std::string& cells) { return "<?xml version=\"1.0\"?>\n<EncProductCatalog>" + cells + "</EncProductCatalog>"; }

// A failed parse is recorded with EXPECT, because ASSERT can't be used in a function that returns
// a value. The caller then gets an empty catalogue, and its own ASSERT on the size stops it before
// it indexes a cell.
Catalogue parse(const std::string& text) {
  auto r = parse_catalogue(text, kServer);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.message());
  return r.ok() ? *r : Catalogue{};
}

struct TempDir {
  std::string path;
  TempDir() {
    // A writable array, not a pointer to a literal: mkdtemp replaces the six X characters in
    // place.
    char t[] = "/tmp/charts-test-XXXXXX";
    path = ::mkdtemp(t);
  }
  ~TempDir() {
    // With an error code, remove_all reports a failure instead of throwing, which would end the
    // program from a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& n) const { return path + "/" + n; }
};

// Creates the file or empties an existing one. The temporary stream closes at the end of the
// statement, so the text is in the file before the caller's next line.
void touch(const std::string& p, const std::string& text = "x") { std::ofstream(p) << text; }

}  // namespace

TEST(Catalogue, ReadsTheFieldsOfACell) {
  auto cat = parse(doc(cell_xml("US4WA04M",
                                "<cscale>40000</cscale><status>Active\n</status><edtn>+7</edtn><updn>3</updn>"
                                "<isdt>20240501</isdt><zipfile_size>12345</zipfile_size>",
                                panel({{47, -122}, {47, -121}, {48, -121}}))));
  ASSERT_EQ(cat.size(), 1u);
  const auto& e = cat[0];
  EXPECT_EQ(e.name, "US4WA04M");
  EXPECT_EQ(e.title, "Title US4WA04M");
  // The band is the digit after the two country letters: US4WA04M gives 4.
  EXPECT_EQ(e.band, 4);
  EXPECT_EQ(e.scale, 40000u);
  // The sign in +7 is accepted, just as the line break after Active does not make the cell
  // withdrawn.
  EXPECT_EQ(e.edition, 7u);
  EXPECT_EQ(e.update_no, 3u);
  EXPECT_EQ(e.zip_size, 12345u);
  EXPECT_EQ(e.issue_date, "20240501");
  EXPECT_FALSE(e.withdrawn);
  ASSERT_EQ(e.coverage.size(), 1u);
  ASSERT_EQ(e.coverage[0].size(), 4u);  // closed
  EXPECT_EQ(e.coverage[0].front(), e.coverage[0].back());
  // The first vertex was given as latitude 47, longitude -122, and comes out with the longitude
  // first.
  EXPECT_EQ(e.coverage[0][0], (Point{-122, 47}));
}

TEST(Catalogue, OddCellsAndPanels) {
  auto tri = panel({{1, 1}, {1, 2}, {2, 2}});
  auto cat = parse(doc(
      cell_xml("US5AAAAA", "<status>active</status>") +                        // lower case: withdrawn
      cell_xml("US5BBBBB", "") +                                              // no status: active
      cell_xml("US5CCCCC", "", "<panel><name>XXXXXXXX</name></panel>" + tri) +  // name inside a panel
      cell_xml("US5DDDDD", "", panel({{1, 1}, {1, 2}, {2, 2}}, "CATCOV=2") + panel({{1, 1}, {2, 2}})) +
      cell_xml("US5EEEEE", "", panel({{1, 1}, {1, 2}, {2, 2}, {1, 1}})) +
      cell_xml("USXFFFFF", "<edtn>abc</edtn><updn>-1</updn>") +
      "<cell><name>US5GGGGG</name><zipfile_location>http://charts.noaa.gov/x.zip</zipfile_location></cell>" +
      "<cell><name>US5HHHH</name><zipfile_location>https://charts.noaa.gov/x.zip</zipfile_location></cell>" +
      "<cell><name>US5IIIII</name><zipfile_location>https://evil.example/x.zip</zipfile_location></cell>" +
      cell_xml("US5JJJJJ", "",
               "<panel><type>CATCOV=1</type><vertex><long>5</long><lat>1</lat></vertex><vertex><lat>nan</lat>"
               "<long>6</long></vertex><vertex><lat>x</lat><long>6</long></vertex><vertex><lat>2</lat><long>6</long>"
               "</vertex><vertex><lat>2</lat><long>5</long></vertex></panel>")));
  ASSERT_EQ(cat.size(), 7u);
  EXPECT_TRUE(cat[0].withdrawn);
  EXPECT_FALSE(cat[1].withdrawn);
  EXPECT_EQ(cat[2].name, "US5CCCCC");
  EXPECT_EQ(cat[2].coverage.size(), 1u);
  // Neither panel gives a ring: one has type CATCOV=2, the other has only two vertices.
  EXPECT_TRUE(cat[3].coverage.empty());
  ASSERT_EQ(cat[4].coverage.size(), 1u);
  // The panel already repeats its first vertex, so it is not closed a second time: four points,
  // not five.
  EXPECT_EQ(cat[4].coverage[0].size(), 4u);
  // An X stands where the band digit should be, which gives band 0. The unusable numbers abc and
  // -1 below become 0 too, and the cell is still kept.
  EXPECT_EQ(cat[5].band, 0);
  EXPECT_EQ(cat[5].edition, 0u);
  EXPECT_EQ(cat[5].update_no, 0u);
  ASSERT_EQ(cat[6].coverage.size(), 1u);
  // Of five vertices, the ones with latitude nan and x are dropped. That leaves 5,1 then 6,2 then
  // 5,2, and the closing point makes four.
  EXPECT_EQ(cat[6].coverage[0].size(), 4u);  // three good vertices, closed
  // This vertex gives its longitude before its latitude, so values must be taken by element name,
  // not by position.
  EXPECT_EQ(cat[6].coverage[0][0], (Point{5, 1}));
}

TEST(Catalogue, ReferencesAreNeverExpandedBeyondCharacters) {
  auto cat = parse(
      "<!DOCTYPE c [<!ENTITY boom \"BOOM\">]><c>" +
      cell_xml("US5AAAAA", "").replace(cell_xml("US5AAAAA", "").find("Title"), 5, "A &amp; B&#233;&#x41;&boom;&lt;") +
      "</c>");
  ASSERT_EQ(cat.size(), 1u);
  // Character references become UTF-8, so 233 gives the bytes C3 A9 and hexadecimal 41 gives A.
  // The declared entity boom leaves nothing behind. The literal is split after A9 because a
  // hexadecimal escape would otherwise take the following A as another digit.
  EXPECT_EQ(cat[0].title, "A & B\xC3\xA9" "A<" " US5AAAAA");
}

// The first case is cut at 120 characters, which falls inside the text of the zip address, so
// several elements are still open. The number 1114112 is hexadecimal 110000, one past the last
// Unicode code point.
TEST(Catalogue, MalformedDocumentsGiveClearErrors) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {doc(cell_xml("US5AAAAA", "")).substr(0, 120), "the document ends"},
      {"<a><b></a></b>", "mismatched tag: </a> where </b> was expected (line 1)"},
      {"<a>\n&#xZZ;</a>", "bad character reference &#xZZ; (line 2)"},
      {"<a>&#0;</a>", "character reference to a character XML does not allow"},
      {"<a>&#1114112;</a>", "out of range"},
      {"<a>& b</a>", "'&' without a reference"},
      {"<a>\xff</a>", "bad encoding"},
      {"<a></a><b></b>", "a second document element"},
      {"", "no document element"},
      {"<a x=1></a>", "bad attribute value"},
      {"<a><!-- never closed</a>", "the document ends inside a comment"},
  };
  for (const auto& c : cases) {
    auto r = parse_catalogue(c.text, kServer);
    // Stops the test here on a document that parses, since the lines below read an error that
    // would not exist.
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().kind, ChartsError::Kind::Catalog);
    EXPECT_NE(r.message().find(c.want), std::string::npos) << r.message();
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(r.message().rfind("catalog isn't valid XML: ", 0), 0u);
  }
}

TEST(Catalogue, ServerAddressCanBeOverridden) {
  auto local = make_chart_server(std::string("https://127.0.0.1:8443/"), std::nullopt);
  // The slash at the end of the given address does not become a double slash in the path.
  EXPECT_EQ(local.catalogue_url, "https://127.0.0.1:8443/ENCs/ENCProdCat.xml");
  EXPECT_TRUE(is_chart_server_url("https://127.0.0.1:8443/ENCs/A.zip", local));
  // An override replaces the default server and does not add to it.
  EXPECT_FALSE(is_chart_server_url("https://charts.noaa.gov/ENCs/A.zip", local));
  EXPECT_TRUE(is_chart_server_url("https://www.charts.noaa.gov/ENCs/A.zip", kServer));
  EXPECT_FALSE(is_chart_server_url("https://Charts.noaa.gov/ENCs/A.zip", kServer));
  // The host must match to its end. A longer host that merely begins with the right name is
  // refused.
  EXPECT_FALSE(is_chart_server_url("https://charts.noaa.gov.evil/A.zip", kServer));
  EXPECT_TRUE(is_cell_name("us5wa22M"));
  EXPECT_FALSE(is_cell_name("US5WA22"));
  // Cell names become parts of file paths, such as the archive name in the downloads folder, so a
  // slash must never pass.
  EXPECT_FALSE(is_cell_name("US5WA2/M"));
}

// ---- Cells of an area ------------------------------------------------------------------------

namespace {
// An empty ring leaves the entry with no coverage at all, not with one empty outline.
CatalogueEntry entry(const std::string& name, std::uint32_t ed, std::uint32_t up, Ring ring, bool withdrawn = false) {
  CatalogueEntry e;
  e.name = name;
  e.title = "T" + name;
  e.band = usage_band(name);
  e.edition = ed;
  e.update_no = up;
  e.withdrawn = withdrawn;
  e.zip_size = 100;
  if (!ring.empty()) e.coverage.push_back(std::move(ring));
  return e;
}
// Arguments are west, south, east, north. The first corner is repeated at the end because outlines
// are kept closed.
Ring box(double w, double s, double e, double n) { return {{w, s}, {e, s}, {e, n}, {w, n}, {w, s}}; }
InstalledChart row(const std::string& name, std::uint32_t ed, std::uint32_t up) {
  InstalledChart r;
  r.source = "noaa";
  r.name = name;
  r.edition = ed;
  r.update_no = up;
  r.size = 10;
  return r;
}
}  // namespace

// The edition is compared before the update number. Installed 3/5 against 4/0 is an update
// although 0 is less than 5, and installed 4/0 against 3/9 is current, so a chart newer than the
// catalogue is not replaced by an older one.
TEST(CellsOfAnArea, StatusTable) {
  struct Case {
    std::uint32_t ied, iup, ced, cup;
    CellState want;
  } cases[] = {{3, 5, 3, 7, CellState::update},
               {3, 5, 4, 0, CellState::update},
               {3, 5, 3, 5, CellState::current},
               {4, 0, 3, 9, CellState::current}};
  for (const auto& c : cases) {
    auto cat = std::make_shared<const Catalogue>(Catalogue{entry("US5AAAAA", c.ced, c.cup, box(0, 0, 1, 1))});
    auto cells = cells_in_area(cat, {row("US5AAAAA", c.ied, c.iup)}, Area{-1, -1, 2, 2});
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].status, c.want);
  }
}

// The result is ordered by band and then by name, whatever the catalogue's order. That puts
// US4FARFA third, which the status check at the end relies on.
TEST(CellsOfAnArea, KeepsWithdrawnInstalledAndSorts) {
  auto cat = std::make_shared<const Catalogue>(Catalogue{
      entry("US5BBBBB", 1, 0, box(0, 0, 1, 1)), entry("US3CCCCC", 1, 0, box(0, 0, 1, 1)),
      entry("US5AAAAA", 1, 0, box(0, 0, 1, 1)), entry("US4FARFA", 1, 0, box(50, 50, 51, 51), true),
      entry("US4NOTIN", 1, 0, box(0, 0, 1, 1), true), entry("US4CORNR", 1, 0, box(2, 2, 3, 3))});
  auto cells = cells_in_area(cat, {row("US4FARFA", 1, 0)}, Area{-1, -1, 2, 2});
  std::vector<std::string> names;
  for (auto& c : cells) names.push_back(c.name());
  // Withdrawn far away but installed: listed; not installed and withdrawn: never; a corner
  // touch counts.
  EXPECT_EQ(names, (std::vector<std::string>{"US3CCCCC", "US4CORNR", "US4FARFA", "US5AAAAA", "US5BBBBB"}));
  EXPECT_EQ(cells[2].status, CellState::withdrawn);
}

TEST(CellsOfAnArea, OutlineAgainstArea) {
  // An L-shaped outline: its bounding box holds the notch, the outline does not.
  const Ring ell{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}, {0, 0}};
  // The two answers differ on purpose. Listing needs only a touch, while removal asks for more:
  // the outline from -10 to 1 has its middle at -4.5, outside the area, so it is listed but not
  // removed. An area lying wholly inside the outline also counts for removal. The middle of the
  // L's box is 2,2, far from the area in its arm, yet that cell is removed.
  struct Case {
    const char* what;
    Ring ring;
    Area area;
    bool listed, removed;  // by the area's list; by removing the area's charts
  } cases[] = {
      {"area wholly inside the outline", box(0, 0, 10, 10), {4, 4, 5, 5}, true, true},
      {"area inside one arm of an L", ell, {0.2, 2, 0.8, 3}, true, true},
      {"area in the L's notch, inside its box only", ell, {2, 2, 3, 3}, false, false},
      {"outline wholly inside the area", box(4, 4, 5, 5), {0, 0, 10, 10}, true, true},
      {"outline across the area, middle outside", box(-10, 0, 1, 1), {0, -1, 2, 2}, true, false},
      {"area across the outline, middle inside", box(0, 0, 2, 2), {1, 1, 3, 3}, true, true},
      {"disjoint", box(0, 0, 1, 1), {2, 2, 3, 3}, false, false},
      {"corner touch", box(0, 0, 1, 1), {1, 1, 2, 2}, true, false},
  };
  for (const auto& c : cases) {
    auto cat = std::make_shared<const Catalogue>(Catalogue{entry("US5AAAAA", 1, 0, c.ring)});
    // Asked first with nothing installed, so that the outline alone decides. The removal check
    // below needs an installed row to have something to name.
    EXPECT_EQ(cells_in_area(cat, {}, c.area).size(), c.listed ? 1u : 0u) << c.what;
    auto cells = cells_in_area(cat, {row("US5AAAAA", 1, 0)}, c.area);
    EXPECT_EQ(installed_names_in_area(c.area, cells).size(), c.removed ? 1u : 0u) << c.what;
  }
  // Of two panels, the one that holds the area lists the cell.
  CatalogueEntry two = entry("US5AAAAA", 1, 0, box(20, 20, 21, 21));
  two.coverage.push_back(box(0, 0, 10, 10));
  auto cat = std::make_shared<const Catalogue>(Catalogue{two});
  EXPECT_EQ(cells_in_area(cat, {}, Area{4, 4, 5, 5}).size(), 1u);
}

// Both cells overlap the area, but only the first has its centre in it: 0.5 against (0.8 + 3) / 2
// = 1.9, which is past 1.5.
TEST(CellsOfAnArea, InstalledNamesByCentre) {
  auto cat = std::make_shared<const Catalogue>(
      Catalogue{entry("US5AAAAA", 1, 0, box(0, 0, 1, 1)), entry("US5BBBBB", 1, 0, box(0.8, 0, 3, 1))});
  auto cells = cells_in_area(cat, {row("US5AAAAA", 1, 0), row("US5BBBBB", 1, 0)}, Area{0, 0, 1.5, 1});
  EXPECT_EQ(installed_names_in_area(Area{0, 0, 1.5, 1}, cells), (std::vector<std::string>{"US5AAAAA"}));
  // With no area chosen nothing is named, so a removal by area takes no chart away.
  EXPECT_TRUE(installed_names_in_area(std::nullopt, cells).empty());
}

// ---- Coverage --------------------------------------------------------------------------------

namespace {
// Shoelace sum in plain square degrees. Ring 0 of a polygon is its outer edge and adds; later
// rings are holes and subtract. The absolute value makes the direction of a ring irrelevant.
double area_of(const MultiPolygon& mp) {
  double a = 0;
  for (const auto& poly : mp)
    for (std::size_t k = 0; k < poly.size(); ++k) {
      double s = 0;
      // Rings are closed, so the last point needs no step back to the first. Writing i + 1 < size
      // also keeps an empty ring from wrapping below zero.
      for (std::size_t i = 0; i + 1 < poly[k].size(); ++i)
        s += poly[k][i][0] * poly[k][i + 1][1] - poly[k][i + 1][0] * poly[k][i][1];
      a += (k == 0 ? 1 : -1) * std::abs(s) / 2;
    }
  return a;
}
// The whole map in square degrees: 360 of longitude by the latitudes that Web Mercator shows,
// 85.05112878 either side of the equator.
constexpr double kWorld = 360 * 2 * 85.05112878;
}  // namespace

TEST(Coverage, UnionAndVeil) {
  Catalogue cat{entry("US5AAAAA", 1, 0, box(0, 0, 2, 2)), entry("US5BBBBB", 1, 0, box(1, 1, 3, 3)),
                entry("US5CCCCC", 1, 0, box(10, 10, 11, 11)), entry("US2OFFSH", 1, 0, box(20, 20, 30, 30))};
  std::vector<InstalledChart> rows{row("US5AAAAA", 1, 0), row("US5BBBBB", 1, 0), row("US5CCCCC", 1, 0),
                                   row("US2OFFSH", 1, 0)};
  auto u = coverage_union(cat, rows);
  ASSERT_EQ(u.size(), 2u);  // the overlapping pair merged; the far cell apart; band 2 never
  // The pair covers 4 + 4 less the shared 1, which is 7, and the far cell adds 1. The band 2 box
  // would have added 100.
  EXPECT_NEAR(area_of(u), 7 + 1, 1e-6);
  auto veil = veil_polygons(u);
  EXPECT_NEAR(area_of(veil), kWorld - 8, 1e-4);
  ASSERT_EQ(veil.size(), 1u);
  EXPECT_EQ(veil[0].size(), 3u);  // the world with two holes
  // Coverage comes from the installed rows, not from the catalogue, so with no rows the veil is
  // the whole world.
  auto empty = veil_polygons(coverage_union(cat, {}));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_NEAR(area_of(empty), kWorld, 1e-6);
  auto text = veil_geojson_text(empty);
  // Compared as text, so the order of the keys matters: geometry, then properties, then type.
  EXPECT_EQ(text.rfind(R"({"geometry":{"coordinates":[[[)", 0), 0u);
  EXPECT_NE(text.find(R"("type":"MultiPolygon"},"properties":{},"type":"Feature"})"), std::string::npos);
}

// A cell across 180° covers two small pieces at the world's edges, not the band between them.
TEST(Coverage, AcrossTheDateLine) {
  // From 179 to -179 is a step of 2 degrees across the line, not 358 the other way round.
  Ring across{{179, 51}, {-179, 51}, {-179, 52}, {179, 52}, {179, 51}};
  auto parts = world_rings(across);
  ASSERT_EQ(parts.size(), 2u);
  for (const Ring& r : parts) {
    double lo = 999, hi = -999;
    for (const Point& p : r) lo = std::min(lo, p[0]), hi = std::max(hi, p[0]);
    EXPECT_TRUE((lo == 179 && hi == 180) || (lo == -180 && hi == -179)) << lo << " " << hi;
  }
  EXPECT_EQ(world_rings(box(0, 0, 1, 1)).size(), 1u);
  // A ring that stays clear of the line comes back with the same points in the same order.
  EXPECT_EQ(world_rings(box(170, 0, 175, 1)), std::vector<Ring>{box(170, 0, 175, 1)});

  Catalogue cat{entry("US5ADAKX", 1, 0, across)};
  auto u = coverage_union(cat, {row("US5ADAKX", 1, 0)});
  // One square degree on each side of the line. Taken the long way round, the cell would cover
  // 358.
  EXPECT_NEAR(area_of(u), 2, 1e-6);
  EXPECT_NEAR(area_of(veil_polygons(u)), kWorld - 2, 1e-4);
}

TEST(Coverage, BestBands) {
  Catalogue cat{entry("US5AAAAA", 1, 0, box(0, 0, 2, 2)), entry("US6BBBBB", 1, 0, box(0, 0, 2, 2)),
                entry("US6WWWWW", 1, 0, box(0, 0, 3, 3), true)};
  // The pair holds the best installed band, then the best band in the catalogue. Zero means none.
  EXPECT_EQ(best_bands_at(cat, {row("US5AAAAA", 1, 0)}, 1, 1), (std::pair<std::uint8_t, std::uint8_t>{5, 6}));
  // Only the withdrawn US6WWWWW reaches this point, and withdrawn cells do not count.
  EXPECT_EQ(best_bands_at(cat, {row("US5AAAAA", 1, 0)}, 2.5, 2.5), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
  EXPECT_EQ(best_bands_at(cat, {}, 1, 1), (std::pair<std::uint8_t, std::uint8_t>{0, 6}));
  // On a horizontal edge: outside.
  EXPECT_EQ(best_bands_at(cat, {}, 1, 2), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
}

// ---- Chart sets ------------------------------------------------------------------------------

TEST(ChartSets, NumbersFromNames) {
  EXPECT_EQ(chartset_number("chartset-+5.mbtiles"), 5u);
  EXPECT_EQ(chartset_number("chartset-12.mbtiles"), 12u);
  // Refused here are a name with no digits, a second suffix, a letter after the digits, a sign
  // alone, a number too large for 64 bits, and a file that isn't a tile file.
  for (const char* n : {"chartset-.mbtiles", "chartset-5.building.mbtiles", "chartset-05a.mbtiles", "chartset-+.mbtiles",
                        "chartset-99999999999999999999.mbtiles", "chartset-5.style.json"})
    EXPECT_FALSE(chartset_number(n)) << n;
}

TEST(ChartSets, CurrentSetAndCleaningKeepTheSetInUse) {
  TempDir d;
  for (const char* n : {"chartset-3.mbtiles", "chartset-7.mbtiles", "chartset-7.style.json", "chartset-9.mbtiles",
                        "chartset-1.mbtiles", "chartset-1-sprite-day.png", "chartset-10-sprite-day.png",
                        "chartset-7-sprite-day.png", "chartset-3.style.json"})
    touch(d / n);
  // Sets 3 and 7 have both a tile file and a style, and 9 has no style. The highest complete set
  // is therefore 7, not the highest number.
  EXPECT_EQ(current_chartset(d.path), "chartset-7");
  remove_old_chartsets(d.path);
  // The set in use survives a stray or half-built higher-numbered tile file.
  EXPECT_EQ(current_chartset(d.path), "chartset-7");
  for (const char* gone : {"chartset-3.mbtiles", "chartset-3.style.json", "chartset-9.mbtiles", "chartset-1.mbtiles",
                           "chartset-1-sprite-day.png"})
    EXPECT_FALSE(fs::exists(d / gone)) << gone;
  // The sprite numbered 10 stays although no tile file goes with it, while the lone tile file
  // numbered 9 is removed.
  for (const char* kept : {"chartset-7.mbtiles", "chartset-7.style.json", "chartset-7-sprite-day.png",
                           "chartset-10-sprite-day.png"})
    EXPECT_TRUE(fs::exists(d / kept)) << kept;
}

// A set read through at one start is known at the next, until its tile file changes in any way;
// the mark goes with its set.
TEST(ChartSets, ReadThroughMarkFollowsTheTileFile) {
  TempDir d;
  touch(d / "chartset-4.mbtiles", "tiles");
  touch(d / "chartset-4.style.json", "{}");
  EXPECT_FALSE(chartset_read_through(d.path, "chartset-4"));
  mark_chartset_read_through(d.path, "chartset-4");
  EXPECT_TRUE(chartset_read_through(d.path, "chartset-4"));
  // Written over in place, to the same length: no longer the file that was read.
  {
    // Opening for both reading and writing keeps the contents. An output stream alone would empty
    // the file, and the length would change as well.
    std::fstream f(d / "chartset-4.mbtiles", std::ios::in | std::ios::out | std::ios::binary);
    // Only the second byte is replaced, so tiles becomes tXles, still five bytes. The enclosing
    // block closes the stream before the mark is checked.
    f.seekp(1);
    f.put('X');
  }
  EXPECT_FALSE(chartset_read_through(d.path, "chartset-4"));
  mark_chartset_read_through(d.path, "chartset-4");
  // Replaced by another file of the same length.
  touch(d / "other", "tiles");
  // The rename puts a different file under the old name, so equal length and an existing mark must
  // not be enough.
  fs::rename(d / "other", d / "chartset-4.mbtiles");
  EXPECT_FALSE(chartset_read_through(d.path, "chartset-4"));
  // A newer set takes over: the old one's mark is cleaned away with it.
  mark_chartset_read_through(d.path, "chartset-4");
  // Set 5 needs its style as well as its tile file. Without both, it would not become the current
  // set and set 4 would be kept.
  touch(d / "chartset-5.mbtiles", "tiles");
  touch(d / "chartset-5.style.json", "{}");
  remove_old_chartsets(d.path);
  EXPECT_FALSE(fs::exists(d / "chartset-4.checked"));
}

TEST(ChartSets, OutOfDateRules) {
  TempDir d;
  // The rows are out of name order on purpose: the first style lists US5AAAAA first and must still
  // match them.
  std::vector<InstalledChart> rows{row("US5BBBBB", 2, 1), row("US5AAAAA", 1, 0)};
  auto style = [&](const std::string& meta) { touch(d / "chartset-1.style.json", R"({"metadata":)" + meta + "}"); };
  style(R"({"navorin:format":52,"navorin:cells":["US5AAAAA/1/0","US5BBBBB/2/1"]})");
  EXPECT_FALSE(chartset_format_outdated(d.path, "chartset-1"));
  EXPECT_FALSE(chartset_cells_differ(d.path, "chartset-1", rows));
  rows[0].update_no = 2;
  EXPECT_TRUE(chartset_cells_differ(d.path, "chartset-1", rows));
  // The same cells in the other order count as different, because the style's list is compared in
  // its sorted order. The row is set back to update 1 below so that order is the only difference
  // left.
  style(R"({"navorin:format":52,"navorin:cells":["US5BBBBB/2/1","US5AAAAA/1/0"]})");
  rows[0].update_no = 1;
  EXPECT_TRUE(chartset_cells_differ(d.path, "chartset-1", rows));
  // The format must be a whole number of at least 52. A fraction, a lower or negative number and a
  // quoted 52 all count as outdated, while the higher 53 below does not.
  for (const char* f : {"52.0", "51", "-1", "\"52\""}) {
    style(std::string(R"({"navorin:format":)") + f + "}");
    EXPECT_TRUE(chartset_format_outdated(d.path, "chartset-1")) << f;
  }
  style(R"({"navorin:format":53})");
  EXPECT_FALSE(chartset_format_outdated(d.path, "chartset-1"));
  // A style that can't be parsed answers yes to both questions, and either answer makes the
  // opening of the folder build the set again.
  touch(d / "chartset-1.style.json", "{not json");
  EXPECT_TRUE(chartset_format_outdated(d.path, "chartset-1"));
  EXPECT_TRUE(chartset_cells_differ(d.path, "chartset-1", rows));
}

// ---- Store -----------------------------------------------------------------------------------

TEST(Store, RowsRoundTripAndLimits) {
  TempDir d;
  {
    // The block closes the first store, so the rows checked below have been through the file.
    auto s = open_chart_store(d / "charts.db");
    ASSERT_TRUE(s.ok());
    auto big = row("US5BBBBB", 1, 0);
    // The largest unsigned value does not fit a signed 64-bit column. It comes back below as
    // 9223372036854775807, the largest signed one, and not as a negative number.
    big.size = ~std::uint64_t{0};
    ASSERT_TRUE(upsert_installed(*s, big).ok());
    ASSERT_TRUE(upsert_installed(*s, row("US5AAAAA", 1, 0)).ok());
    ASSERT_TRUE(upsert_installed(*s, row("US5AAAAA", 2, 3)).ok());
    // Deleting a row that isn't there succeeds.
    ASSERT_TRUE(delete_installed(*s, "noaa", "US5ZZZZZ").ok());
  }
  auto s = open_chart_store(d / "charts.db");
  auto rows = list_installed(*s);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 2u);
  // US5BBBBB was stored first, so this order comes from the name. The second write of US5AAAAA
  // replaced the first, which is why there are two rows and not three.
  EXPECT_EQ((*rows)[0].name, "US5AAAAA");
  EXPECT_EQ((*rows)[0].edition, 2u);
  EXPECT_EQ((*rows)[1].size, 9223372036854775807u);
  ASSERT_TRUE(s->db().exec("UPDATE installed SET size = -5 WHERE name = 'US5AAAAA'"));
  EXPECT_EQ((*get_installed(*s, "noaa", "US5AAAAA"))->size, 0u);
  // A missing row is a successful answer that holds nothing, not an error.
  EXPECT_FALSE(get_installed(*s, "noaa", "US5QQQQQ")->has_value());
  // One more than 32 bits can hold. Cut short it would read as edition 0, so the read fails
  // instead, and one such row fails the whole list.
  ASSERT_TRUE(s->db().exec("UPDATE installed SET edition = 4294967296 WHERE name = 'US5AAAAA'"));
  auto bad = list_installed(*s);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, ChartsError::Kind::Db);
  // The same form as the entries of navorin:cells in a style, which is what lets rows be compared
  // with a built set.
  EXPECT_EQ(cell_list_entry(row("US5AAAAA", 2, 3)), "US5AAAAA/2/3");
}

TEST(Errors, Texts) {
  EXPECT_EQ(ChartsError::canceled().message(), "canceled");
  EXPECT_EQ(ChartsError::install("US5AAAAA.000 not found in the download").message(),
            "couldn't install the chart: US5AAAAA.000 not found in the download");
  EXPECT_EQ(ChartsError::db("database is locked").message(), "database is locked");
  EXPECT_EQ(utc_timestamp_at(1714554300), "2024-05-01T09:05:00Z");
  // Times before 1970 are held at the epoch.
  EXPECT_EQ(utc_timestamp_at(-5), "1970-01-01T00:00:00Z");
}
