#include <cstring>
#include <set>
#include <gtest/gtest.h>
#include <thread>

#include <QBuffer>
#include <QGuiApplication>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <future>

#include "maplibre/maplibre.h"
#include "maplibre/render/sched_attr.h"
#include "maplibre/test_app.h"
#include "maplibre/test_fixtures.h"

namespace navorin::maplibre {
namespace {

using testing::ensure_app;

std::string temp_dir() {
  auto dir = std::filesystem::temp_directory_path() / ("navorin-render-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

// The picture pixel of a position for the renderer's camera.
QPoint screen_of(const MapRenderer& map, double lat, double lon) {
  QPointF world = world_pixel(lat, lon, map.camera().zoom);
  QPointF s = world_to_screen(map.camera(), QSizeF(map.size())).map(world) * map.ratio();
  return QPoint(int(std::floor(s.x())), int(std::floor(s.y())));
}

QColor at(const QImage& img, QPoint p) { return img.pixelColor(p); }

bool near(QColor c, const char* hex, int tol = 12) {
  QColor e(hex);
  return std::abs(c.red() - e.red()) <= tol && std::abs(c.green() - e.green()) <= tol && std::abs(c.blue() - e.blue()) <= tol;
}

TEST(Camera, CentreAtTheMiddleAndBearingTurnsTheMap) {
  Camera cam{10, 20, 5, 0};
  QTransform t = world_to_screen(cam, QSizeF(400, 300));
  EXPECT_NEAR(t.map(world_pixel(10, 20, 5)).x(), 200, 1e-9);
  EXPECT_NEAR(t.map(world_pixel(10, 20, 5)).y(), 150, 1e-9);
  EXPECT_NEAR(world_pixel(0, 0, 0).x(), 256, 1e-9);
  EXPECT_NEAR(world_pixel(85.0511287798, 180, 1).y(), 0, 1e-6);
  cam.bearing = 90;  // east at the top
  QPointF east = world_to_screen(cam, QSizeF(400, 300)).map(world_pixel(10, 21, 5));
  EXPECT_NEAR(east.x(), 200, 1e-6);
  EXPECT_LT(east.y(), 150);
}

TEST(Camera, PanAndScaleKeepThePointUnderTheFinger) {
  QSizeF size(400, 300);
  for (double bearing : {0.0, 30.0, -120.0}) {
    Camera cam{50, 5, 6, bearing};
    QPointF grab(100, 80);
    QPointF world = world_to_screen(cam, size).inverted().map(grab);
    double lat, lon;
    world_position(world, cam.zoom, &lat, &lon);
    // After a pan by (30, -20) the same place lies 30 px right and 20 px up.
    Camera panned = pan_camera(cam, size, QPointF(30, -20));
    QPointF moved = world_to_screen(panned, size).map(world_pixel(lat, lon, panned.zoom));
    EXPECT_NEAR(moved.x(), 130, 1e-6) << bearing;
    EXPECT_NEAR(moved.y(), 60, 1e-6) << bearing;
    // Zooming in twofold about the grabbed point leaves that point where it was.
    Camera zoomed = scale_camera(cam, size, 2, grab);
    EXPECT_NEAR(zoomed.zoom, 7, 1e-12);
    QPointF kept = world_to_screen(zoomed, size).map(world_pixel(lat, lon, zoomed.zoom));
    EXPECT_NEAR(kept.x(), grab.x(), 1e-6) << bearing;
    EXPECT_NEAR(kept.y(), grab.y(), 1e-6) << bearing;
  }
}

const char* kLayersStyle = R"({"version": 8, "sources": {
  "g": {"type": "geojson", "data": {"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {"kind": "square"}, "geometry": {"type": "Polygon", "coordinates": [[[-10,-10],[10,-10],[10,10],[-10,10],[-10,-10]]]}},
    {"type": "Feature", "properties": {"kind": "road"}, "geometry": {"type": "LineString", "coordinates": [[-40,20],[40,20]]}},
    {"type": "Feature", "properties": {"kind": "buoy"}, "geometry": {"type": "Point", "coordinates": [17,0]}}]}}},
  "layers": [
    {"id": "bg", "type": "background", "paint": {"background-color": "#0000ff"}},
    {"id": "fill", "type": "fill", "source": "g", "filter": ["==", ["get", "kind"], "square"], "paint": {"fill-color": "#ff0000"}},
    {"id": "hidden", "type": "fill", "source": "g", "layout": {"visibility": "none"}, "paint": {"fill-color": "#ffffff"}},
    {"id": "later", "type": "fill", "source": "g", "minzoom": 6, "paint": {"fill-color": "#ffffff"}},
    {"id": "line", "type": "line", "source": "g", "filter": ["==", ["get", "kind"], "road"], "paint": {"line-color": "#00ff00", "line-width": 6}},
    {"id": "circle", "type": "circle", "source": "g", "filter": ["==", ["geometry-type"], "Point"],
     "paint": {"circle-radius": 8, "circle-color": "#ffff00", "circle-stroke-width": 3, "circle-stroke-color": "#000000"}}]})";

TEST(Render, DrawsBackgroundFillLineAndCircleWhereTheyBelong) {
  ensure_app();
  for (double ratio : {1.0, 2.0}) {
    MapRenderer map;
    map.set_size(QSize(512, 512), ratio);
    ASSERT_TRUE(map.set_style_text(kLayersStyle, ""));
    EXPECT_TRUE(map.warnings().empty());
    map.set_camera({0, 0, 3, 0});
    QImage img = map.render(true);
    ASSERT_EQ(img.width(), int(512 * ratio));
    EXPECT_TRUE(near(at(img, screen_of(map, 0, 0)), "#ff0000")) << ratio;
    EXPECT_TRUE(near(at(img, screen_of(map, 9, -9)), "#ff0000"));
    EXPECT_TRUE(near(at(img, screen_of(map, 0, 15)), "#0000ff"));  // neither hidden nor zoom-limited layers
    EXPECT_TRUE(near(at(img, screen_of(map, 20, -15)), "#00ff00"));
    QPoint line = screen_of(map, 20, -15);
    EXPECT_TRUE(near(at(img, line + QPoint(0, int(5 * ratio))), "#0000ff"));  // 6 px wide: 3 each side
    QPoint buoy = screen_of(map, 0, 17);
    EXPECT_TRUE(near(at(img, buoy), "#ffff00"));
    EXPECT_TRUE(near(at(img, buoy + QPoint(int(9.5 * ratio), 0)), "#000000", 40));  // stroke outside the radius
    EXPECT_TRUE(near(at(img, buoy + QPoint(int(13 * ratio), 0)), "#0000ff"));
  }
}

TEST(Render, BearingTurnsThePicture) {
  ensure_app();
  MapRenderer map;
  map.set_size(QSize(400, 400), 1);
  ASSERT_TRUE(map.set_style_text(kLayersStyle, ""));
  map.set_camera({0, 0, 2.5, 90});
  QImage img = map.render(true);
  // The road north of the square lies left of it once east is at the top.
  QPoint road = screen_of(map, 20, 0);
  EXPECT_LT(road.x(), 200 - 20);
  EXPECT_NEAR(road.y(), 200, 2);
  EXPECT_TRUE(near(at(img, road), "#00ff00"));
}

TEST(Render, VectorTilesFromMbtilesOverZoomedAndInTmsRows) {
  ensure_app();
  using namespace testing;
  std::string dir = temp_dir();
  std::string path = dir + "/chart.mbtiles";
  std::filesystem::remove(path);
  MvtFeature square{3, {{{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}}}, {{"kind", "land"}}};
  // Only the north-west tile of zoom 1 holds land; the source stops at zoom 1.
  ASSERT_TRUE(write_mbtiles(path, {{1, 0, 0, gzip(mvt_layer("areas", {square}))}}, 0, 1));
  std::string style = R"({"version": 8, "sources": {"enc": {"type": "vector", "url": "mbtiles://)" + path +
                      R"("}}, "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#0000ff"}},
      {"id": "land", "type": "fill", "source": "enc", "source-layer": "areas", "paint": {"fill-color": "#ff0000"}}]})";
  MapRenderer map;
  map.set_size(QSize(256, 256), 1);
  ASSERT_TRUE(map.set_style_text(style, ""));
  ASSERT_TRUE(map.warnings().empty()) << map.warnings()[0];
  for (double zoom : {1.5, 6.0}) {
    map.set_camera({40, -60, zoom, 0});  // north-west quadrant
    QImage nw = map.render(true);
    EXPECT_TRUE(near(at(nw, QPoint(128, 128)), "#ff0000")) << zoom;
    map.set_camera({-40, 60, zoom, 0});  // south-east quadrant
    QImage se = map.render(true);
    EXPECT_TRUE(near(at(se, QPoint(128, 128)), "#0000ff")) << zoom;
  }
}

int count_pixels(const QImage& img, const char* hex) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += near(img.pixelColor(x, y), hex, 30);
  return n;
}

std::string labels_style(bool allow_overlap) {
  return std::string(R"({"version": 8, "sources": {"g": {"type": "geojson", "data": {"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {"c": "#ff0000", "k": 2}, "geometry": {"type": "Point", "coordinates": [0, 0]}},
    {"type": "Feature", "properties": {"c": "#00ff00", "k": 1}, "geometry": {"type": "Point", "coordinates": [0.2, 0.1]}}]}}},
    "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
      {"id": "t", "type": "symbol", "source": "g", "layout": {"text-field": "MMMM", "text-font": ["Noto Sans Bold"], "text-size": 20,
        "symbol-sort-key": ["get", "k"], "text-allow-overlap": )") +
         (allow_overlap ? "true" : "false") + R"(}, "paint": {"text-color": ["get", "c"]}}]})";
}

TEST(Symbols, CollisionsKeepTheLowerSortKeyUnlessOverlapIsAllowed) {
  ensure_app();
  MapRenderer map;
  map.set_size(QSize(300, 200), 1);
  map.set_camera({0, 0, 5, 0});
  ASSERT_TRUE(map.set_style_text(labels_style(false), ""));
  QImage img = map.render(true);
  EXPECT_GT(count_pixels(img, "#00ff00"), 100);
  EXPECT_EQ(count_pixels(img, "#ff0000"), 0);
  ASSERT_TRUE(map.set_style_text(labels_style(true), ""));
  img = map.render(true);
  EXPECT_GT(count_pixels(img, "#00ff00"), 100);
  EXPECT_GT(count_pixels(img, "#ff0000"), 100);
}

// The painters share the glyphs' outlines and halos: many painters laying out labels at once
// draw what one painter alone draws.
TEST(Symbols, ManyPaintersAtOnceDrawWhatOneDraws) {
  ensure_app();
  std::string features;
  const char* names[] = {"Thomas Point", "Bay Bridge", "Fl R 4s", "Q G 1s", "Sandy Point 12", "Fl(4+5) G 30s"};
  for (int i = 0; i < 64; ++i)
    features += std::string(i ? "," : "") + R"({"type": "Feature", "properties": {"n": ")" + names[i % 6] +
                R"("}, "geometry": {"type": "Point", "coordinates": [)" + std::to_string(-84 + (i % 8) * 24) + ", " +
                std::to_string(-42 + (i / 8) * 12) + "]}}";
  std::string style = R"({"version": 8, "sources": {"g": {"type": "geojson", "data": {"type": "FeatureCollection", "features": [)" +
                      features + R"(]}}}, "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#8ab"}},
      {"id": "t", "type": "symbol", "source": "g", "layout": {"text-field": ["get", "n"], "text-font": ["Noto Sans Bold"],
        "text-size": ["interpolate", ["linear"], ["zoom"], 1, 11, 4, 17], "text-allow-overlap": true},
       "paint": {"text-color": "#222", "text-halo-color": "#fff", "text-halo-width": 1.5}}]})";
  auto draw = [&](int painters, double zoom) {
    MapRenderer map(std::make_shared<TileCache>(size_t(48) << 20, size_t(64) << 20, painters));
    map.set_size(QSize(512, 384), 1);
    map.set_camera({0, 0, zoom, 0});
    EXPECT_TRUE(map.set_style_text(style, ""));
    return map.render(true);
  };
  for (double zoom : {1.0, 2.0, 2.5}) {
    QImage one = draw(1, zoom);
    EXPECT_EQ(draw(6, zoom), one) << zoom;
  }
}

// The QML item draws sprites: once made, a label's outlines are let go, and it is still
// placed and still blocks the labels under it.
TEST(Symbols, ASpriteStandsForTheTextItWasMadeFrom) {
  ensure_app();
  for (bool overlap : {false, true}) {
    auto cache = std::make_shared<TileCache>();
    cache->set_symbol_sprites(true);
    MapRenderer map(cache);
    map.set_size(QSize(300, 200), 1);
    map.set_camera({0, 0, 5, 0});
    ASSERT_TRUE(map.set_style_text(labels_style(overlap), ""));
    FramePlan frame = map.plan(true);
    int shown = 0;
    for (const auto& s : frame.symbols) {
      if (!s.show_text) continue;
      ++shown;
      EXPECT_FALSE(s.item->text_sprite.isNull());
      EXPECT_TRUE(s.item->text.isEmpty() && s.item->halo.isEmpty());
    }
    EXPECT_EQ(shown, overlap ? 2 : 1) << overlap;
  }
}

TEST(Symbols, IgnorePlacementAndOptionalText) {
  ensure_app();
  std::string dir = temp_dir();
  QImage sheet(8, 8, QImage::Format_ARGB32);
  sheet.fill(QColor("#0000ff"));
  ASSERT_TRUE(sheet.save(QString::fromStdString(dir + "/opt.png")));
  ASSERT_TRUE(write_file_atomic(dir + "/opt.json", R"({"dot": {"x": 0, "y": 0, "width": 8, "height": 8}})"));
  // "under" is placed after "over" (placement runs from the top layer down).
  auto style = [&](const std::string& over_layout, const std::string& under_layout) {
    return R"({"version": 8, "sprite": ")" + dir + R"(/opt", "sources": {"g": {"type": "geojson", "data": {"type": "Point", "coordinates": [0, 0]}}},
      "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
        {"id": "under", "type": "symbol", "source": "g", "layout": {"text-field": "MMMM", "text-font": ["Noto Sans Bold"], "text-size": 20)" +
           under_layout + R"(}, "paint": {"text-color": "#ff0000"}},
        {"id": "over", "type": "symbol", "source": "g", "layout": {"text-field": "MMMM", "text-font": ["Noto Sans Bold"], "text-size": 20,
         "text-offset": [0, 0.4])" + over_layout + R"(}, "paint": {"text-color": "#00ff00"}}]})";
  };
  struct Case {
    std::string over, under;
    bool red, blue;
  } cases[] = {
      {"", "", false, false},                                       // the top label wins
      {R"(, "text-ignore-placement": true)", "", true, false},      // it blocks nothing
      // The lower feature's icon fits beside the label, its text does not: shown only when optional.
      {"", R"(, "icon-image": "dot", "icon-offset": [0, 40])", false, false},
      {"", R"(, "icon-image": "dot", "icon-offset": [0, 40], "text-optional": true)", false, true},
  };
  for (const auto& c : cases) {
    MapRenderer map;
    map.set_size(QSize(300, 200), 1);
    map.set_camera({0, 0, 5, 0});
    ASSERT_TRUE(map.set_style_text(style(c.over, c.under), ""));
    QImage img = map.render(true);
    EXPECT_GT(count_pixels(img, "#00ff00"), 100) << c.over << c.under;
    EXPECT_EQ(count_pixels(img, "#ff0000") > 50, c.red) << c.over << c.under;
    EXPECT_EQ(count_pixels(img, "#0000ff") > 20, c.blue) << c.over << c.under;
  }
}

TEST(Sprites, HighDensitySheetAndLinePatterns) {
  ensure_app();
  std::string dir = temp_dir();
  QImage one(8, 8, QImage::Format_ARGB32), two(16, 16, QImage::Format_ARGB32);
  one.fill(QColor("#ff0000"));
  two.fill(QColor("#00ff00"));
  ASSERT_TRUE(one.save(QString::fromStdString(dir + "/hd.png")));
  ASSERT_TRUE(two.save(QString::fromStdString(dir + "/hd@2x.png")));
  ASSERT_TRUE(write_file_atomic(dir + "/hd.json", R"({"sq": {"x": 0, "y": 0, "width": 8, "height": 8, "pixelRatio": 1}})"));
  ASSERT_TRUE(write_file_atomic(dir + "/hd@2x.json", R"({"sq": {"x": 0, "y": 0, "width": 16, "height": 16, "pixelRatio": 2}})"));
  std::string style = R"({"version": 8, "sprite": "file://)" + dir + R"(/hd", "sources": {
      "p": {"type": "geojson", "data": {"type": "Point", "coordinates": [0, 0]}},
      "l": {"type": "geojson", "data": {"type": "LineString", "coordinates": [[-20, 1], [20, 1]]}}},
    "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
      {"id": "cable", "type": "line", "source": "l", "paint": {"line-pattern": "sq", "line-width": 6}},
      {"id": "i", "type": "symbol", "source": "p", "layout": {"icon-image": "sq"}}]})";
  for (double ratio : {1.0, 2.0}) {
    MapRenderer map;
    map.set_size(QSize(200, 200), ratio);
    ASSERT_TRUE(map.set_style_text(style, ""));
    map.set_camera({0, 0, 4, 0});
    QImage img = map.render(true);
    const char* ink = ratio > 1 ? "#00ff00" : "#ff0000";
    QPoint c(int(100 * ratio), int(100 * ratio));
    EXPECT_TRUE(near(at(img, c), ink)) << ratio;
    // The icon is 8 CSS pixels wide whichever sheet it comes from.
    EXPECT_TRUE(near(at(img, c + QPoint(int(3 * ratio), 0)), ink)) << ratio;
    EXPECT_TRUE(near(at(img, c + QPoint(int(6 * ratio), 0)), "#ffffff")) << ratio;
    EXPECT_TRUE(near(at(img, screen_of(map, 1, 3)), ink)) << ratio;  // the patterned line
  }
}

TEST(Render, FiltersAtTheTileZoomAndPaintAtTheCameraZoom) {
  ensure_app();
  std::string style = R"({"version": 8, "sources": {"g": {"type": "geojson", "data":
      {"type": "Polygon", "coordinates": [[[-40,-40],[40,-40],[40,40],[-40,40],[-40,-40]]]}}},
    "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
      {"id": "f", "type": "fill", "source": "g", "filter": [">=", ["zoom"], 3.5],
       "paint": {"fill-color": ["interpolate", ["linear"], ["zoom"], 3, "#ff0000", 4, "#0000ff"]}}]})";
  MapRenderer map;
  map.set_size(QSize(64, 64), 1);
  ASSERT_TRUE(map.set_style_text(style, ""));
  map.set_camera({0, 0, 3.7, 0});  // tile zoom 3: the filter is false
  EXPECT_TRUE(near(at(map.render(true), QPoint(32, 32)), "#ffffff"));
  map.set_camera({0, 0, 4.0, 0});
  EXPECT_TRUE(near(at(map.render(true), QPoint(32, 32)), "#0000ff"));
  ASSERT_TRUE(map.set_filter("f", nullptr));
  map.set_camera({0, 0, 3.5, 0});  // paint halfway between the stops
  EXPECT_TRUE(near(at(map.render(true), QPoint(32, 32)), "#800080", 3));
}

std::string icon_style(const std::string& dir, const char* alignment, const char* extra_layout) {
  return R"({"version": 8, "sprite": "file://)" + dir + R"(/sprite", "sources": {"g": {"type": "geojson",
    "data": {"type": "Point", "coordinates": [0, 0]}}}, "layers": [
    {"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
    {"id": "i", "type": "symbol", "source": "g", "layout": {"icon-image": "sq", "icon-offset": [20, 0],
      "icon-rotation-alignment": ")" + alignment + R"(")" + extra_layout + "}}]}";
}

TEST(Symbols, IconOffsetTurnsWithTheIconAndTheMap) {
  ensure_app();
  std::string dir = temp_dir();
  QImage sheet(8, 8, QImage::Format_ARGB32);
  sheet.fill(QColor("#ff0000"));
  ASSERT_TRUE(sheet.save(QString::fromStdString(dir + "/sprite.png")));
  ASSERT_TRUE(write_file_atomic(dir + "/sprite.json", R"({"sq": {"x": 0, "y": 0, "width": 8, "height": 8, "pixelRatio": 1}})"));
  struct Case {
    const char* alignment;
    const char* layout;
    double bearing;
    QPoint where;  // the icon's centre relative to the anchor
  } cases[] = {
      {"viewport", "", 0, {20, 0}},
      {"viewport", R"(, "icon-rotate": 90)", 0, {0, 20}},
      {"viewport", "", 90, {20, 0}},
      {"map", "", 90, {0, -20}},
      {"map", R"(, "icon-rotate": 90)", 90, {20, 0}},
  };
  for (const auto& c : cases) {
    MapRenderer map;
    map.set_size(QSize(200, 200), 1);
    ASSERT_TRUE(map.set_style_text(icon_style(dir, c.alignment, c.layout), ""));
    ASSERT_TRUE(map.warnings().empty()) << map.warnings()[0];
    map.set_camera({0, 0, 4, c.bearing});
    QImage img = map.render(true);
    QPoint centre(100, 100);
    EXPECT_TRUE(near(at(img, centre + c.where), "#ff0000")) << c.alignment << c.layout << c.bearing;
    EXPECT_TRUE(near(at(img, centre), "#ffffff")) << c.alignment << c.layout << c.bearing;
  }
}

TEST(Symbols, LieBetweenTheLayersBeforeAndAfterThem) {
  ensure_app();
  std::string dir = temp_dir();
  QImage sheet(8, 8, QImage::Format_ARGB32);
  sheet.fill(QColor("#ff0000"));
  ASSERT_TRUE(sheet.save(QString::fromStdString(dir + "/band.png")));
  ASSERT_TRUE(write_file_atomic(dir + "/band.json", R"({"sq": {"x": 0, "y": 0, "width": 8, "height": 8}})"));
  auto style = [&](bool icon_last) {
    std::string icon = R"({"id": "icon", "type": "symbol", "source": "p", "layout": {"icon-image": "sq"}})";
    std::string line = R"({"id": "route", "type": "line", "source": "l", "paint": {"line-color": "#00ff00", "line-width": 20}})";
    return R"({"version": 8, "sprite": ")" + dir + R"(/band", "sources": {
      "p": {"type": "geojson", "data": {"type": "Point", "coordinates": [0, 0]}},
      "l": {"type": "geojson", "data": {"type": "LineString", "coordinates": [[-20, 0], [20, 0]]}}},
      "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}}, )" +
           (icon_last ? line + ", " + icon : icon + ", " + line) + "]}";
  };
  for (bool icon_last : {false, true}) {
    MapRenderer map;
    map.set_size(QSize(100, 100), 1);
    ASSERT_TRUE(map.set_style_text(style(icon_last), ""));
    map.set_camera({0, 0, 3, 0});
    EXPECT_TRUE(near(at(map.render(true), QPoint(50, 50)), icon_last ? "#ff0000" : "#00ff00")) << icon_last;
  }
}

TEST(Render, ImageSourcesSitOnTheirFourCorners) {
  ensure_app();
  std::string dir = temp_dir();
  QImage quad(2, 2, QImage::Format_ARGB32);
  quad.setPixelColor(0, 0, QColor("#ff0000"));  // north-west
  quad.setPixelColor(1, 0, QColor("#00ff00"));
  quad.setPixelColor(1, 1, QColor("#0000ff"));
  quad.setPixelColor(0, 1, QColor("#ffff00"));
  ASSERT_TRUE(quad.save(QString::fromStdString(dir + "/quad.png")));
  std::string style = R"({"version": 8, "sources": {"img": {"type": "image", "url": "file://)" + dir +
                      R"(/quad.png", "coordinates": [[-10, 10], [10, 10], [10, -10], [-10, -10]]}},
    "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
               {"id": "r", "type": "raster", "source": "img"}]})";
  MapRenderer map;
  map.set_size(QSize(256, 256), 1);
  ASSERT_TRUE(map.set_style_text(style, ""));
  ASSERT_TRUE(map.warnings().empty()) << map.warnings()[0];
  map.set_camera({0, 0, 2, 0});
  QImage img = map.render(true);
  EXPECT_TRUE(near(at(img, screen_of(map, 9, -9)), "#ff0000", 40));
  EXPECT_TRUE(near(at(img, screen_of(map, 9, 9)), "#00ff00", 40));
  EXPECT_TRUE(near(at(img, screen_of(map, -9, 9)), "#0000ff", 40));
  EXPECT_TRUE(near(at(img, screen_of(map, -9, -9)), "#ffff00", 40));
  EXPECT_TRUE(near(at(img, screen_of(map, 0, 14)), "#ffffff"));
}

TEST(Render, RenderersShareOneCache) {
  ensure_app();
  auto cache = std::make_shared<TileCache>();
  MapRenderer a(cache), b(cache);
  for (auto* m : {&a, &b}) {
    m->set_size(QSize(256, 256), 1);
    ASSERT_TRUE(m->set_style_text(kLayersStyle, ""));
    m->set_camera({0, 0, 2, 0});
  }
  QImage first = a.render(true);
  size_t pictures = cache->pictures().size();
  EXPECT_GT(pictures, 0u);
  // The same camera again: every tile comes from the cache, none is painted twice.
  QImage again = a.render(false);
  EXPECT_EQ(first, again);
  EXPECT_EQ(cache->pictures().size(), pictures);
  // The same style at the same ratio: the other map draws the pictures already made.
  EXPECT_EQ(b.render(false), first);
  EXPECT_EQ(cache->pictures().size(), pictures);
  // The same edit on both keeps them sharing; an edit on one alone does not.
  nlohmann::json layer = {{"id", "extra"}, {"type", "background"}, {"paint", {{"background-color", "#123456"}}}};
  ASSERT_TRUE(a.add_layer(layer));
  ASSERT_TRUE(b.add_layer(layer));
  a.render(true);
  size_t after_edit = cache->pictures().size();
  EXPECT_GT(after_edit, pictures);
  b.render(false);
  EXPECT_EQ(cache->pictures().size(), after_edit);
  ASSERT_TRUE(b.set_property("extra", "paint", "background-color", "#654321"));
  b.render(true);
  EXPECT_GT(cache->pictures().size(), after_edit);
}

// A map that wants a picture another map is painting is told when it is ready, as the painting
// map is: else it shows stand-ins until something else asks it for a frame.
TEST(Render, AMapWantingAPictureAnotherMapPaintsIsToldWhenItIsReady) {
  ensure_app();
  auto cache = std::make_shared<TileCache>(64u << 20, 64u << 20, 1);  // one painter thread
  MapRenderer a(cache), b(cache);
  std::atomic<int> ready_a{0}, ready_b{0};
  a.set_on_tile_ready([&] { ready_a++; });
  b.set_on_tile_ready([&] { ready_b++; });
  for (auto* m : {&a, &b}) {
    m->set_size(QSize(256, 256), 1);
    ASSERT_TRUE(m->set_style_text(kLayersStyle, ""));
    m->set_camera({0, 0, 2, 0});
  }
  // The painter is held while both maps plan: every picture the second wants is then the
  // first's job, not begun yet.
  std::promise<void> go;
  std::shared_future<void> held = go.get_future().share();
  cache->pool().start([held] { held.wait(); });
  EXPECT_FALSE(a.plan(false).complete);
  EXPECT_FALSE(b.plan(false).complete);
  go.set_value();
  cache->wait_idle();
  EXPECT_GT(ready_a.load(), 0);
  EXPECT_GT(ready_b.load(), 0);
  EXPECT_TRUE(b.plan(false).complete);
}

// The painter threads run below the frames: a thread that painted has a nice value above the
// caller's by kPainterNice, whatever the caller's own (a program started niced must not get
// painters above its frames), and the caller, which waited for the paints (and may have run
// some itself), keeps its own.
TEST(Render, PaintersRunBelowTheFrames) {
  ensure_app();
  auto nice_of_this_thread = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); };
  for (int raise : {0, 7}) {
    SCOPED_TRACE(raise);
    int own = 0, painter = -100;
    uint64_t turn = 1;
    bool painted = false;
    // On a thread of its own, niced as asked: the pool's threads start from it and inherit it.
    std::thread caller([&] {
      if (raise) setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice_of_this_thread() + raise);
      own = nice_of_this_thread();
      auto cache = std::make_shared<TileCache>(64u << 20, 64u << 20, 1);  // one painter thread
      MapRenderer map(cache);
      map.set_size(QSize(256, 256), 1);
      if (!map.set_style_text(kLayersStyle, "")) return;
      map.set_camera({0, 0, 2, 0});
      map.render(true);
      painted = cache->pictures().size() > 0 && nice_of_this_thread() == own;
      cache->pool().start([&] {
        painter = nice_of_this_thread();
        SchedAttr attr{};
        if (syscall(SYS_sched_getattr, 0, &attr, unsigned(sizeof attr), 0u) == 0) turn = attr.runtime;
      });
      cache->wait_idle();
    });
    caller.join();
    EXPECT_TRUE(painted);
    EXPECT_EQ(painter, std::min(19, own + 5));
    // A short turn where the kernel keeps one of a thread's own; an older kernel shows none.
    EXPECT_TRUE(turn == 100'000 || turn == 0) << turn;
  }
}

TEST(Render, GeoJsonChangeRepaintsOnlyTheTilesItTouches) {
  ensure_app();
  auto cache = std::make_shared<TileCache>();
  MapRenderer map(cache);
  map.set_size(QSize(2040, 2040), 1);
  ASSERT_TRUE(map.set_style_text(kLayersStyle, ""));
  map.set_camera({0, 0, 2, 0});
  auto point = [](double lon, double lat) {
    return nlohmann::json{{"type", "Feature"}, {"properties", nlohmann::json::object()},
                          {"geometry", {{"type", "Point"}, {"coordinates", {lon, lat}}}}}.dump();
  };
  auto collection = [](std::vector<std::string> features) {
    std::string s = "{\"type\":\"FeatureCollection\",\"features\":[";
    for (size_t i = 0; i < features.size(); ++i) s += (i ? "," : "") + features[i];
    return s + "]}";
  };
  ASSERT_TRUE(map.add_source("dots", {{"type", "geojson"}, {"data", collection({point(-150, 70), point(150, -70)})}}));
  ASSERT_TRUE(map.add_layer({{"id", "dots"}, {"type", "circle"}, {"source", "dots"},
                             {"paint", {{"circle-radius", 6}, {"circle-color", "#ff0000"}}}}));
  map.render(true);
  // GeoJSON layers are all live: their pictures are the live ones, a quarter of a chart tile
  // each (the view shows the whole world at zoom 2: all 8 x 8 quarters).
  std::set<const TilePicture*> old_pictures;
  for (const auto& t : map.plan(false).tiles)
    if (t.live) old_pictures.insert(t.picture.get());
  ASSERT_EQ(old_pictures.size(), 64u);
  // One point moves within the north-west corner: the tiles away from it keep their pictures.
  ASSERT_TRUE(map.add_source("dots", {{"type", "geojson"}, {"data", collection({point(-151, 71), point(150, -70)})}}));
  map.render(true);
  std::set<const TilePicture*> now;
  for (const auto& t : map.plan(false).tiles)
    if (t.live) now.insert(t.picture.get());
  size_t kept = 0;
  for (const auto* p : now) kept += old_pictures.count(p);
  EXPECT_GE(kept, 56u);
  EXPECT_LT(kept, 64u);
  // And what is drawn is the new data once the rest is painted.
  QImage full = map.render(true);
  MapRenderer fresh(std::make_shared<TileCache>());
  fresh.set_size(QSize(2040, 2040), 1);
  ASSERT_TRUE(fresh.set_style_text(kLayersStyle, ""));
  fresh.set_camera({0, 0, 2, 0});
  ASSERT_TRUE(fresh.add_source("dots", {{"type", "geojson"}, {"data", collection({point(-151, 71), point(150, -70)})}}));
  ASSERT_TRUE(fresh.add_layer({{"id", "dots"}, {"type", "circle"}, {"source", "dots"},
                               {"paint", {{"circle-radius", 6}, {"circle-color", "#ff0000"}}}}));
  EXPECT_EQ(full, fresh.render(true));
}

// A GeoJSON source updated many times in a row draws its last data each time, whatever
// changed: points moved, doubled, halved, data given as an object, a feature without
// positions, nothing changed at all. Labels of another source lie between, so that the
// pictures of the other source's layers are taken over rather than painted again.
TEST(Render, GeoJsonUpdatesInARowDrawTheLatestData) {
  ensure_app();
  auto point = [](double lon, double lat) {
    return nlohmann::json{{"type", "Feature"}, {"properties", {{"k", 1}}},
                          {"geometry", {{"type", "Point"}, {"coordinates", {lon, lat}}}}};
  };
  auto collection = [](std::vector<nlohmann::json> features) {
    return nlohmann::json{{"type", "FeatureCollection"}, {"features", features}};
  };
  nlohmann::json a = point(-100, 40), b = point(100, -40), nowhere = {{"type", "Feature"}, {"properties", {}}, {"geometry", nullptr}};
  struct Step {
    const char* what;
    nlohmann::json data;
    bool as_text;
    double tolerance = 0.375;
  };
  nlohmann::json wiggle = {{"type", "Feature"}, {"properties", {}}, {"geometry", {{"type", "LineString"}, {"coordinates", nlohmann::json::array()}}}};
  for (int i = 0; i <= 40; ++i) wiggle["geometry"]["coordinates"].push_back({-120 + 6 * i, 10 + 8 * (i % 2)});
  std::vector<Step> steps = {
      {"first", collection({a, b}), true},
      {"one point moves", collection({point(-101, 41), b}), true},
      {"a point doubled", collection({point(-101, 41), b, b}), true},
      {"one of the two goes", collection({point(-101, 41), b}), true},
      {"the same again", collection({point(-101, 41), b}), true},
      {"as an object", collection({a, b}), false},
      {"a feature without positions", collection({a, nowhere, b}), true},
      {"a point goes", collection({b}), true},
      {"back to the first", collection({a, b}), true},
      {"a line", collection({a, wiggle}), true},
      {"the line simplified more", collection({a, wiggle}), true, 4000},
  };
  auto style = [](MapRenderer& m) {
    m.set_size(QSize(1024, 1024), 1);
    ASSERT_TRUE(m.set_style_text(kLayersStyle, ""));
    m.set_camera({0, 0, 1, 0});
  };
  std::vector<nlohmann::json> layers = {
      {{"id", "g-label"}, {"type", "symbol"}, {"source", "g"}, {"layout", {{"text-field", "G"}, {"text-size", 14}}}},
      {{"id", "dots"}, {"type", "circle"}, {"source", "dots"},
       {"paint", {{"circle-radius", 8}, {"circle-color", "#ff0000"}, {"circle-opacity", 0.5}}}},
      {{"id", "dots-label"}, {"type", "symbol"}, {"source", "dots"}, {"layout", {{"text-field", "D"}, {"text-size", 14}}}},
      {{"id", "dots-line"}, {"type", "line"}, {"source", "dots"}, {"paint", {{"line-color", "#00aa00"}, {"line-width", 3}}}}};
  MapRenderer map(std::make_shared<TileCache>());
  style(map);
  std::map<TileId, std::shared_ptr<const TilePicture>> last;
  size_t bands_kept = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    nlohmann::json data = step.as_text ? nlohmann::json(step.data.dump()) : step.data;
    ASSERT_TRUE(map.add_source("dots", {{"type", "geojson"}, {"data", data}, {"tolerance", step.tolerance}}));
    if (!map.has_layer("dots")) {
      for (const auto& l : layers) ASSERT_TRUE(map.add_layer(l));
    }
    QImage shown = map.render(true);
    for (const auto& t : map.plan(false).tiles) {
      if (!t.live) continue;
      auto& before = last[t.picture->id];
      if (before && before != t.picture && !before->bands.empty() && !before->bands[0].isNull())
        bands_kept += before->bands[0].constBits() == t.picture->bands[0].constBits();
      before = t.picture;
    }
    MapRenderer fresh(std::make_shared<TileCache>());
    style(fresh);
    ASSERT_TRUE(fresh.add_source("dots", {{"type", "geojson"}, {"data", step.data.dump()}, {"tolerance", step.tolerance}}));
    for (const auto& l : layers) ASSERT_TRUE(fresh.add_layer(l));
    EXPECT_EQ(shown, fresh.render(true));
  }
  EXPECT_GT(bands_kept, 0u);
  // A bad update is refused and leaves the last good data drawn.
  QImage before = map.render(true);
  EXPECT_FALSE(map.add_source("dots", {{"type", "geojson"}, {"data", "{\"type\":\"FeatureCollection\",\"features\":[{"}}));
  EXPECT_EQ(map.render(true), before);
}

// Ships over a chart: their GeoJSON changing every second repaints none of the chart's
// pictures, draws what a map made afresh draws, and keeps no pile of old ship pictures.
// Backgrounds are left out only under cells of chart pictures whose every pixel is opaque, also
// where pictures are scaled (a quarter-zoom picture while zooming) and at other ratios: every
// tile's left quarter is land, its antialiased east edge a hair past the cells' edge and leaning.
TEST(Render, BackgroundsAreLeftOutOnlyUnderWhollyOpaqueCells) {
  ensure_app();
  using namespace testing;
  std::string path = temp_dir() + "/quarters.mbtiles";
  std::filesystem::remove(path);
  MvtFeature land{3, {{{0, 0}, {1028, 0}, {1068, 4096}, {0, 4096}, {0, 0}}}, {}};
  std::vector<MbtilesTile> tiles;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) tiles.push_back({2, x, y, gzip(mvt_layer("areas", {land}))});
  ASSERT_TRUE(write_mbtiles(path, tiles, 0, 2));
  // No background layer: the picture shows through where the pictures are not opaque.
  std::string style = R"({"version": 8, "sources": {"enc": {"type": "vector", "url": "mbtiles://)" + path + R"("}},
    "layers": [{"id": "land", "type": "fill", "source": "enc", "source-layer": "areas", "paint": {"fill-color": "#ff0000"}}]})";
  struct Case {
    double zoom, step, ratio;
  };
  for (const Case& c : {Case{2, 0, 1}, Case{2.4, 0.25, 1}, Case{2.7, 0.25, 2}, Case{2.3, 0, 1.5}}) {
    SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " step " << c.step << " ratio " << c.ratio);
    MapRenderer map;
    map.set_size(QSize(300, 200), c.ratio);
    ASSERT_TRUE(map.set_style_text(style, ""));
    map.set_paint_zoom_step(c.step);
    map.set_camera({30, -70, c.zoom, 0});  // over a west quarter and the sea either side
    FramePlan frame = map.plan(true);
    ASSERT_FALSE(frame.tiles.empty());
    // The west column of cells, and only that, is opaque.
    const TilePicture& pic = *frame.tiles[0].picture;
    ASSERT_EQ(pic.band_opaque_cells.size(), pic.bands.size());
    EXPECT_EQ(pic.band_opaque_cells[0], 0x1111);
    EXPECT_FALSE(pic.band_opaque[0]);
    QImage img = map.render(true);
    QRegion bare = bare_region(frame, img.size(), c.ratio, true);
    int hidden = 0, wrong = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        if (bare.contains(QPoint(x, y))) continue;
        ++hidden;
        if (qAlpha(img.pixel(x, y)) != 255) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "pixels left without a background that are not opaque";
    // Most of the land is without backgrounds.
    EXPECT_GT(hidden, img.width() * img.height() / 6);
    // Turned, the whole map keeps them.
    EXPECT_EQ(bare_region(frame, img.size(), c.ratio, false), QRegion(QRect(QPoint(0, 0), img.size())));
  }
}

// Live pictures are the quarters of the chart tiles that the view touches, and nothing
// beyond the view holds one.
TEST(Render, LivePicturesAreTheQuartersInView) {
  ensure_app();
  MapRenderer map(std::make_shared<TileCache>());
  map.set_size(QSize(700, 300), 1);
  ASSERT_TRUE(map.set_style_text(kLayersStyle, ""));
  ASSERT_TRUE(map.add_source("dots", {{"type", "geojson"}, {"data", nlohmann::json::parse(
      R"({"type": "LineString", "coordinates": [[-170, -60], [170, 60]]})")}}));
  ASSERT_TRUE(map.add_layer({{"id", "dots"}, {"type", "line"}, {"source", "dots"}, {"paint", {{"line-width", 3}}}}));
  for (double zoom : {3.0, 3.4, 5.9}) {
    SCOPED_TRACE(zoom);
    map.set_camera({12.3, 20.1, zoom, 0});
    map.render(true);
    FramePlan frame = map.plan(false);
    ASSERT_TRUE(frame.complete);
    size_t chart = 0, live = 0;
    for (const auto& t : frame.tiles) {
      ASSERT_FALSE(t.clipped);
      if (!t.live) {
        ++chart;
        continue;
      }
      ++live;
      EXPECT_EQ(t.picture->id.z, int(zoom) + 1);
      EXPECT_TRUE(t.tile_to_screen.mapRect(t.part).intersects(QRectF(0, 0, 700, 300)));
    }
    EXPECT_GT(live, chart);
    EXPECT_LT(live, 4 * chart);
  }
}

// A ship just beyond a quarter's edge lies in its data (the tile's margin) but draws nothing
// in it: that quarter keeps no picture for the band.
// A map of `style` with one small dot of a live source beside the line where two of the
// live pictures' quarters meet, drawn whole.
FramePlan one_dot_frame(MapRenderer& map, const char* style) {
  map.set_size(QSize(700, 300), 1);
  EXPECT_TRUE(map.set_style_text(style, ""));
  // Quarters at zoom 4 meet at 22.5 degrees east; the dot lies 3 pixels east of that line.
  EXPECT_TRUE(map.add_source("dots", {{"type", "geojson"}, {"data", nlohmann::json::parse(
      R"({"type": "Point", "coordinates": [22.76, 10]})")}}));
  EXPECT_TRUE(map.add_layer({{"id", "dots"}, {"type", "circle"}, {"source", "dots"}, {"paint", {{"circle-radius", 2}}}}));
  map.set_camera({22.5, 10, 3, 0});
  map.render(true);
  FramePlan frame = map.plan(false);
  EXPECT_TRUE(frame.complete);
  return frame;
}

TEST(Render, APictureWithNothingInsideIsNotKept) {
  ensure_app();
  MapRenderer map(std::make_shared<TileCache>());
  FramePlan frame = one_dot_frame(map, kLayersStyle);
  int drawn = 0;
  for (const auto& t : frame.tiles) {
    if (!t.live) continue;
    for (size_t b = 0; b < t.picture->bands.size(); ++b) {
      if (t.picture->bands[b].isNull()) continue;
      EXPECT_NE(t.picture->band_cells[b], 0) << "an empty picture kept for " << t.picture->id.x << "/" << t.picture->id.y;
      ++drawn;
    }
  }
  EXPECT_GT(drawn, 0);
}

// Bands are sparse: a picture's pages that nothing is painted on should cost nothing, however
// long the program has run. Made from megabytes the allocator had been handed back, written
// over, a band was zeroed by writing it whole (and was resident whole).
TEST(Render, BandPicturesAreResidentOnlyWherePaintedAndGoBackWhenLetGo) {
  ensure_app();
  {
    std::vector<void*> used;
    for (int i = 0; i < 64; ++i) {
      used.push_back(std::malloc(size_t(1) << 20));
      std::memset(used.back(), 0x5a, size_t(1) << 20);
    }
    for (void* p : used) std::free(p);
  }
  const PictureMemory before = picture_memory();
  {
    MapRenderer map(std::make_shared<TileCache>());
    FramePlan frame = one_dot_frame(
        map, R"({"version": 8, "sources": {}, "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#0000ff"}}]})");
    const long page = sysconf(_SC_PAGESIZE);
    int bands = 0;
    for (const auto& t : frame.tiles) {
      if (!t.live) continue;
      for (const QImage& band : t.picture->bands) {
        if (band.isNull()) continue;
        // The dot covers a few pixels: a handful of the band's rows, a few of its pages. A page
        // only read maps the system's one zero page, shared: a written one is the process's own.
        auto first = reinterpret_cast<uintptr_t>(band.constBits()) / uintptr_t(page);
        auto last = (reinterpret_cast<uintptr_t>(band.constBits()) + size_t(band.sizeInBytes()) - 1) / uintptr_t(page);
        std::vector<uint64_t> entries(last - first + 1);
        int fd = open("/proc/self/pagemap", O_RDONLY);
        ASSERT_GE(fd, 0);
        ssize_t got = pread(fd, entries.data(), entries.size() * 8, off_t(first * 8));
        close(fd);
        ASSERT_EQ(got, ssize_t(entries.size() * 8));
        size_t in = 0;
        for (uint64_t e : entries) in += (e >> 63 & 1) && (e >> 56 & 1);
        std::vector<uint64_t>& resident = entries;
        EXPECT_LT(in, resident.size() / 8) << "pages resident of a band with one dot: " << in << " of " << resident.size();
        ++bands;
      }
    }
    EXPECT_GT(bands, 0);
    EXPECT_GT(picture_memory().pictures, before.pictures);
  }
  // The renderer and its cache gone, every band's memory is given back.
  EXPECT_EQ(picture_memory().pictures, before.pictures);
  EXPECT_EQ(picture_memory().bytes, before.bytes);
}

TEST(Render, LiveDataOverAChartLeavesTheChartPicturesAlone) {
  ensure_app();
  using namespace testing;
  std::string dir = temp_dir();
  std::string path = dir + "/live-chart.mbtiles";
  std::filesystem::remove(path);
  MvtFeature square{3, {{{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}}}, {{"kind", "land"}}};
  MvtFeature road{2, {{{0, 2048}, {4096, 2048}}}, {{"kind", "road"}}};
  std::vector<MbtilesTile> tiles;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) tiles.push_back({2, x, y, gzip(mvt_layer("areas", {(x + y) % 2 ? square : road}))});
  ASSERT_TRUE(write_mbtiles(path, tiles, 0, 2));
  // Chart layers under and over the ships, and ships between two chart symbol layers.
  std::string style = R"({"version": 8, "sources": {"enc": {"type": "vector", "url": "mbtiles://)" + path + R"("},
      "ships": {"type": "geojson", "data": {"type": "FeatureCollection", "features": []}}},
    "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#0000ff"}},
      {"id": "land", "type": "fill", "source": "enc", "source-layer": "areas", "filter": ["==", ["get", "kind"], "land"], "paint": {"fill-color": "#ff0000"}},
      {"id": "ship-vector", "type": "line", "source": "ships", "paint": {"line-color": "#000000", "line-width": 3}},
      {"id": "road", "type": "line", "source": "enc", "source-layer": "areas", "paint": {"line-color": "#00ff00", "line-width": 5}},
      {"id": "label", "type": "symbol", "source": "enc", "source-layer": "areas", "layout": {"text-field": "L", "text-size": 14}},
      {"id": "ship", "type": "circle", "source": "ships", "paint": {"circle-radius": 7, "circle-color": "#ffff00"}},
      {"id": "ship-name", "type": "symbol", "source": "ships", "layout": {"text-field": "S", "text-size": 14}}]})";
  auto ships = [](int step) {
    nlohmann::json features = nlohmann::json::array();
    for (int i = 0; i < 30; ++i) {
      double lon = -170 + 11.3 * i + 0.7 * step, lat = -60 + 4 * i;
      features.push_back({{"type", "Feature"}, {"properties", nlohmann::json::object()},
                          {"geometry", {{"type", "Point"}, {"coordinates", {lon, lat}}}}});
      features.push_back({{"type", "Feature"}, {"properties", nlohmann::json::object()},
                          {"geometry", {{"type", "LineString"}, {"coordinates", {{lon, lat}, {lon + 3, lat + 2}}}}}});
    }
    return nlohmann::json{{"type", "FeatureCollection"}, {"features", features}}.dump();
  };
  auto cache = std::make_shared<TileCache>();
  MapRenderer map(cache);
  map.set_size(QSize(2040, 2040), 1);
  ASSERT_TRUE(map.set_style_text(style, ""));
  ASSERT_TRUE(map.warnings().empty()) << map.warnings()[0];
  map.set_camera({0, 0, 2, 0});
  ASSERT_TRUE(map.add_source("ships", {{"type", "geojson"}, {"data", ships(0)}}));
  map.render(true);
  auto chart_pictures = [&] {
    std::set<const TilePicture*> out;
    for (const auto& t : map.plan(false).tiles)
      if (!t.live) out.insert(t.picture.get());
    return out;
  };
  std::set<const TilePicture*> chart = chart_pictures();
  ASSERT_EQ(chart.size(), 16u);
  std::atomic<int> painted{0};
  map.set_on_tile_ready([&] { painted++; });
  for (int step = 1; step <= 20; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(map.add_source("ships", {{"type", "geojson"}, {"data", ships(step)}}));
    painted = 0;
    QImage shown = map.render(true);
    EXPECT_EQ(chart_pictures(), chart);
    // The view shows more live pictures than their cache holds (64 quarters): each is
    // painted once.
    EXPECT_LE(painted.load(), 64);
    EXPECT_TRUE(map.plan(false).complete);
    // At most the last two live pictures of each tile are kept.
    EXPECT_LE(cache->live_pictures().size(), 128u);
    if (step % 10) continue;
    MapRenderer fresh(std::make_shared<TileCache>());
    fresh.set_size(QSize(2040, 2040), 1);
    ASSERT_TRUE(fresh.set_style_text(style, ""));
    fresh.set_camera({0, 0, 2, 0});
    ASSERT_TRUE(fresh.add_source("ships", {{"type", "geojson"}, {"data", ships(step)}}));
    EXPECT_EQ(shown, fresh.render(true));
  }
  // A chart edit still repaints the chart.
  ASSERT_TRUE(map.set_property("land", "paint", "fill-color", "#ff00ff"));
  map.render(true);
  for (const auto* p : chart_pictures()) EXPECT_EQ(chart.count(p), 0u);
}

TEST(Render, EditsTakeEffectInPlaceInTheOrderAdded) {
  ensure_app();
  MapRenderer map;
  map.set_size(QSize(256, 256), 1);
  ASSERT_TRUE(map.set_style_text(kLayersStyle, ""));
  map.set_camera({0, 0, 3, 0});
  QPoint centre(128, 128);
  // A source given as GeoJSON text and a layer over everything before it.
  ASSERT_TRUE(map.add_source("marks", R"({"type": "geojson", "data": "{\"type\": \"Polygon\", \"coordinates\": [[[-3,-3],[3,-3],[3,3],[-3,3],[-3,-3]]]}"})"_json));
  ASSERT_TRUE(map.add_layer(R"({"id": "marks-fill", "type": "fill", "source": "marks", "paint": {"fill-color": "#ff00ff"}})"_json));
  EXPECT_TRUE(near(at(map.render(true), centre), "#ff00ff"));
  // An object naming an existing layer changes that layer; removing a layer takes it away.
  ASSERT_TRUE(map.add_layer(R"({"id": "fill", "paint": {"fill-color": "#00ffff"}})"_json));
  map.remove_layer("marks-fill");
  EXPECT_TRUE(near(at(map.render(true), centre), "#00ffff"));
  ASSERT_TRUE(map.set_filter("fill", R"(["==", ["get", "kind"], "nothing"])"_json));
  EXPECT_TRUE(near(at(map.render(true), centre), "#0000ff"));
  EXPECT_FALSE(map.set_property("fill", "paint", "fill-color", "#nothex"));
  EXPECT_FALSE(map.add_layer(R"({"id": "x", "type": "fill"})"_json));  // no source
  EXPECT_FALSE(map.add_source("bad", R"({"type": "geojson", "data": "{oops"})"_json));
}

TEST(Render, WithoutWaitingShowsCachedPicturesAndAncestorsMeanwhile) {
  ensure_app();
  MapRenderer map;
  std::atomic<int> ready{0};
  map.set_on_tile_ready([&] { ready++; });
  map.set_size(QSize(256, 256), 1);
  ASSERT_TRUE(map.set_style_text(kLayersStyle, ""));
  map.set_camera({0, 0, 3, 0});
  QImage first = map.render(false);  // tiles only requested
  EXPECT_TRUE(near(at(first, QPoint(128, 128)), "#0000ff"));
  map.render(true);
  EXPECT_GT(ready.load(), 0);
  EXPECT_TRUE(near(at(map.render(false), QPoint(128, 128)), "#ff0000"));
  // One zoom level in: nothing of zoom 4 is painted yet, the zoom-3 pictures stand in.
  map.set_camera({0, 0, 4.2, 0});
  QImage meanwhile = map.render(false);
  EXPECT_TRUE(near(at(meanwhile, QPoint(128, 128)), "#ff0000"));
  EXPECT_TRUE(near(at(meanwhile, QPoint(2, 2)), "#ff0000"));  // the square fills the view at 4.2
  // And back out past zoom 3 to 2.9: the zoom-3 pictures stand in for zoom 2.
  map.set_camera({0, 0, 2.9, 0});
  EXPECT_TRUE(near(at(map.render(false), QPoint(128, 128)), "#ff0000"));
}

TEST(Render, KeepsLastPicturesOnlyNearTheViewAndOfTilesSeenLately) {
  ensure_app();
  MapRenderer map;
  map.set_size(QSize(256, 256), 1);
  ASSERT_TRUE(map.set_style_text(kLayersStyle, ""));
  // Panning east two tiles at a time: a hundred and twenty tiles come into view and go.
  const double tile = 360.0 / 256;
  for (int i = 0; i < 60; ++i) {
    map.set_camera({0, -170 + 2 * tile * i, 8, 0});
    map.render(true);
  }
  // The view's own (at most four) and the 32 seen last; all of them were kept before.
  EXPECT_LE(map.stand_in_count(), 4u + 32u);
  EXPECT_GE(map.stand_in_count(), 32u);
  // The pan ends over the square (white from zoom 6). A zoom in, before anything of zoom 9
  // is painted, still shows it: the zoom-8 pictures stand in, not the bare background.
  map.set_camera({0, -170 + 2 * tile * 59, 9.2, 0});
  EXPECT_TRUE(near(at(map.render(false), QPoint(128, 128)), "#ffffff"));
}

TEST(Style, ReportsLayerProblemsWithTheirPath) {
  auto style = Style::parse(R"({"version": 8, "sources": {}, "layers": [
    {"id": "a", "type": "fill", "source": "s", "paint": {"fill-color": ["interpolate", ["linear"], ["zoom"], 0, "#fff", 10, "nonsense"]}},
    {"id": "b", "type": "fill", "source": "s", "paint": {"fill-opacity": ["+", 1, ["zoom"]]}},
    {"id": "c", "type": "hexagon", "source": "s"},
    {"id": "d", "type": "line", "source": "s", "layout": {"line-cap": "pointy"}},
    {"id": "ok", "type": "line", "source": "s", "paint": {"line-width": 2}}]})");
  ASSERT_TRUE(style);
  ASSERT_EQ(style->layers.size(), 1u);
  ASSERT_EQ(style->warnings.size(), 4u);
  EXPECT_EQ(style->warnings[0], "layers.a.paint.fill-color[6]: Could not parse color from value 'nonsense'");
  EXPECT_NE(style->warnings[1].find("\"zoom\" expression may only be used"), std::string::npos);
  EXPECT_NE(style->warnings[2].find("unknown layer type"), std::string::npos);
  EXPECT_NE(style->warnings[3].find("layers.d.layout.line-cap"), std::string::npos);
  EXPECT_FALSE(Style::parse(R"({"version": 7, "layers": []})"));
  EXPECT_FALSE(Style::parse("[1]"));
}

}  // namespace
}  // namespace navorin::maplibre

namespace navorin::maplibre {
namespace {

// Before, a style file could name any file on the machine as its tile set, GeoJSON, picture or
// sprite, and sources that failed to open were only warnings.
TEST(StyleFiles, AddressesStayInTheStyleFolderAndMissingOnesAreCounted) {
  ensure_app();
  namespace fs = std::filesystem;
  fs::path root = fs::path(temp_dir()) / "confined";
  fs::remove_all(root);
  fs::create_directories(root / "style");
  fs::create_directories(root / "outside");
  fs::create_directories(root / "known");
  const std::string geo = R"({"type":"FeatureCollection","features":[]})";
  for (const char* where : {"style", "outside", "known"})
    ASSERT_TRUE(write_file_atomic((root / where / "data.geojson").string(), geo).ok());
  fs::create_symlink(root / "outside" / "data.geojson", root / "style" / "link.geojson");
  add_known_folder((root / "known").string());
  struct Case {
    std::string address;
    bool allowed;
  } cases[] = {
      {"data.geojson", true},
      {"file://" + (root / "style" / "data.geojson").string(), true},
      {"../outside/data.geojson", false},
      {(root / "outside" / "data.geojson").string(), false},
      {"link.geojson", false},  // a link out of the folder
      {"/etc/passwd", false},
      {(root / "known" / "data.geojson").string(), true},
  };
  for (const auto& c : cases) {
    auto p = style_file_path(c.address, (root / "style").string());
    EXPECT_EQ(p.ok(), c.allowed) << c.address;
    std::string style = R"({"version": 8, "sources": {"g": {"type": "geojson", "data": ")" + c.address +
                        R"("}}, "layers": [{"id": "bg", "type": "background"}]})";
    ASSERT_TRUE(write_file_atomic((root / "style" / "s.json").string(), style).ok());
    MapRenderer map;
    ASSERT_TRUE(map.set_style_file((root / "style" / "s.json").string()));
    EXPECT_EQ(map.missing().empty(), c.allowed) << c.address;
    if (!c.allowed) {
      EXPECT_NE(map.missing()[0].find("outside the style's folder"), std::string::npos) << map.missing()[0];
    }
  }
  // File URLs carry %XX escapes, as QUrl::fromLocalFile writes them; a bare "%" stays.
  fs::create_directories(root / "style" / "a b%");
  ASSERT_TRUE(write_file_atomic((root / "style" / "a b%" / "data.geojson").string(), geo).ok());
  auto escaped = style_file_path("file://" + (root / "style").string() + "/a%20b%/data.geojson", (root / "style").string());
  ASSERT_TRUE(escaped.ok()) << escaped.message();
  EXPECT_EQ(*escaped, (root / "style" / "a b%" / "data.geojson").string());
  // The program's own style texts are not confined.
  EXPECT_TRUE(style_file_path((root / "outside" / "data.geojson").string(), "").ok());

  // A missing tile set and sprite are counted; a FIFO as the sprite index is refused at once.
  ASSERT_EQ(::mkfifo((root / "style" / "fifo.json").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((root / "style" / "fifo.mbtiles").c_str(), 0600), 0);
  ASSERT_TRUE(write_file_atomic((root / "style" / "fifo.png").string(), "x").ok());
  ASSERT_TRUE(write_file_atomic((root / "style" / "broken.json").string(),
                                R"({"version": 8, "sprite": "fifo", "sources": {"t": {"type": "vector",
                                "url": "mbtiles://none.mbtiles"}, "u": {"type": "vector", "url": "mbtiles://fifo.mbtiles"}},
                                "layers": []})")
                  .ok());
  MapRenderer map;
  ASSERT_TRUE(map.set_style_file((root / "style" / "broken.json").string()));
  ASSERT_EQ(map.missing().size(), 3u);
  EXPECT_EQ(map.missing()[0].rfind("sources.t: ", 0), 0u) << map.missing()[0];
  EXPECT_NE(map.missing()[1].find("fifo.mbtiles: it is not a regular file"), std::string::npos) << map.missing()[1];
  EXPECT_NE(map.missing()[2].find("not a regular file"), std::string::npos) << map.missing()[2];
  fs::remove_all(root);
}

}  // namespace
}  // namespace navorin::maplibre

namespace navorin::maplibre {
namespace {

// Before, nesting had no limit: a deep enough document or expression overflowed the stack.
TEST(StyleFiles, NestingHasALimit) {
  auto nested = [](int depth, const std::string& inner) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "[\"!\", ";
    s += inner;
    for (int i = 0; i < depth; ++i) s += "]";
    return s;
  };
  auto style = [](const std::string& filter) {
    return R"({"version": 8, "sources": {"g": {"type": "geojson", "data": {"type": "FeatureCollection",
      "features": []}}}, "layers": [{"id": "f", "type": "fill", "source": "g", "filter": )" + filter + "}]}";
  };
  // Within the limit the filter is kept; one level deeper the layer is left out with a warning.
  auto ok = Style::parse(style(nested(kExpressionDepthLimit, "true")));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->layers.size(), 1u);
  auto deep = Style::parse(style(nested(kExpressionDepthLimit + 1, "true")));
  ASSERT_TRUE(deep);
  EXPECT_TRUE(deep->layers.empty());
  ASSERT_EQ(deep->warnings.size(), 1u);
  EXPECT_NE(deep->warnings[0].find("expressions nest deeper than 64 levels"), std::string::npos) << deep->warnings[0];
  // Documents nested past the JSON limit are refused before parsing.
  std::string brackets = std::string(200000, '[') + std::string(200000, ']');
  auto doc = Style::parse(style(brackets));
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.message(), "the style nests deeper than 128 levels");
  auto geo = GeoJsonSource::parse(R"({"type": "Feature", "properties": {"p": )" + brackets + "}}", GeoJsonOptions{});
  ASSERT_FALSE(geo);
  EXPECT_EQ(geo.message(), "the GeoJSON data nest deeper than 128 levels");
}

}  // namespace
}  // namespace navorin::maplibre

namespace navorin::maplibre {
namespace {

// Found by the style fuzzer: members of the wrong type threw out of the parser.
TEST(StyleFiles, MembersOfTheWrongTypeGiveErrors) {
  EXPECT_EQ(Style::parse(R"({"version": {"a": 1}, "layers": []})").message(), "the style must have \"version\": 8");
  auto s = Style::parse(R"({"version": 8, "sources": {"s": {"type": 3}},
                            "layers": [{"id": "l", "type": ["fill"]}, {"id": "b", "type": "background"}]})");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->layers.size(), 1u);
  ASSERT_EQ(s->warnings.size(), 1u);
  EXPECT_EQ(s->warnings[0], "layers.l: unknown layer type \"\"");
}

// Before, an index member of the wrong type ("x": "left") threw out of the sprite reader.
TEST(StyleFiles, SpriteIndexMembersOfTheWrongTypeAreSkipped) {
  ensure_app();
  QImage sheet(8, 8, QImage::Format_ARGB32);
  sheet.fill(QColor("#00ff00"));
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && sheet.save(&buffer, "PNG"));
  SpriteSheet s;
  auto r = s.load_data(R"({"bad": {"x": "left", "y": 0, "width": 8, "height": 8},
                          "huge": {"x": 2147483647, "y": 0, "width": 2147483647, "height": 8},
                          "odd": {"x": 0, "y": 0, "width": 8, "height": 8, "pixelRatio": "two"},
                          "ok": {"x": 0, "y": 0, "width": 4, "height": 4, "pixelRatio": 2}})",
                       png.toStdString(), "test");
  ASSERT_TRUE(r) << r.message();
  EXPECT_FALSE(s.find("bad"));
  EXPECT_FALSE(s.find("huge"));
  ASSERT_TRUE(s.find("odd"));
  EXPECT_EQ(s.find("odd")->pixel_ratio, 1);
  ASSERT_TRUE(s.find("ok"));
  EXPECT_EQ(s.find("ok")->pixel_ratio, 2);
}

}  // namespace
}  // namespace navorin::maplibre
