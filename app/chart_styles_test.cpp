// ChartStyles: prepared styles and their layer order, palette copies, the private folder and
// its names, icons and wind pictures pixel by pixel, and the chart symbol lookup.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "chart_styles.h"
#include "core_boundary.h"
#include "map_icons.h"
#include "style/style.h"
#include "test_support.h"
#include "wind_picture.h"

namespace {

// A file that can't be opened reads as empty, so a caller that parses the result gets an empty
// object and its comparison fails there instead of crashing.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns from this helper, not from the test that called it: after a failed open the test
// is marked failed but runs on without the file. Truncate makes a second write replace the first,
// which the damaged-file tests rely on.
void writeText(const QString& path, const QByteArray& text) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

// Follows the url back to the file it names, so a check through here covers the escaping of the
// url as well as the content. Text that doesn't parse gives an empty object.
QJsonObject styleAt(const QString& url) { return QJsonDocument::fromJson(readAll(QUrl(url).toLocalFile())).object(); }

// Layers without an id add an empty string, so the list is as long as the layer array and its
// indexes are paint positions, lowest layer first.
QStringList layerIds(const QJsonObject& style) {
  QStringList ids;
  for (const QJsonValue& l : style.value("layers").toArray()) ids << l.toObject().value("id").toString();
  return ids;
}

// Masks off the file type and keeps the permission bits with setuid, setgid and sticky, so a plain
// private file compares as 0600. The -1 for a failed stat equals no real mode, so a file that
// isn't there fails the comparison too.
int mode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A chart set as the compiler leaves it: tile set, style document with its placeholders, and
// optionally the twelve sprite files.
void makeChartSet(const QString& folder, const QString& name, bool sprites) {
  // Five bytes of text, not a tile database: the tests in this file look at styles and at whether
  // the tile file exists, not at tiles.
  writeText(folder + "/" + name + ".mbtiles", "tiles");
  // The folder names stay in braces here; prepareChartStyle puts the real folders in, and
  // chartStyle() compares the finished urls.
  const std::string url = "mbtiles://{TILES_DIR}/" + name.toStdString() + ".mbtiles";
  const std::string sprite = "file://{CHARTS_DIR}/" + name.toStdString() + "-sprite-day";
  // The contour list 2, 5, 10, 20 travels in the style's metadata and is looked for again as
  // "navorin:contours" in chartStyle() and as "contours" in prepareAndNotices().
  auto doc = navorin::chart_style({-76.6, 38.9, -76.3, 39.3}, url, "file://{DATA_DIR}/fonts/{fontstack}/{range}.pbf",
                                  sprite, {2, 5, 10, 20}, 5.0);
  writeText(folder + "/" + name + ".style.json", QByteArray::fromStdString(navorin::chart_style_text(doc)));
  if (sprites) QVERIFY(navorin::write_sprite_sheets({}, name.toStdString(), (folder + "/" + name + ".mbtiles").toStdString()));
}

// Gives the pixel as 0xAARRGGBB. The icon checks use it on premultiplied images, which works
// because the values expected there are fully opaque or fully clear, where premultiplied and plain
// ARGB have the same bits.
std::uint32_t pixelAt(const QImage& image, int x, int y) { return image.pixel(x, y); }

// Packs cells as 16-bit numbers, low byte first: 1000 is 0x03e8 and becomes e8 03. Cells run along
// a row and then down, and 65535 marks a cell without a value. Numbers above 65535 would lose
// their high bits.
QByteArray grid(std::initializer_list<unsigned> cells) {
  QByteArray b;
  for (unsigned c : cells) {
    b.append(char(c & 0xff));
    b.append(char(c >> 8));
  }
  return b;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() first. The
// tests share one process and one style folder, so files written by one test are still there for
// the next; the chart sets therefore have different names where an old file could mislead.
class ChartStylesTest : public QObject {
  Q_OBJECT

  QTemporaryDir runtime_;
  // Set once in initTestCase() from styleFolder(); the expected paths in the later tests are built
  // on it.
  QString folder_;

 private slots:
  // XDG_RUNTIME_DIR has to be set before the first styleFolder() call, because the folder's path
  // is built from it.
  void initTestCase() {
    // A runtime folder of our own, so the test's files land there and nowhere else.
    QVERIFY(runtime_.isValid());
    // Mode 0700, which the XDG base directory specification asks of a runtime folder.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    // The folder of a copy that has ended goes (on a thread of its own); that of one still
    // running stays.
    const QString gone = runtime_.path() + "/navorin-styles-999999999";
    // The parent's process id belongs to a program that is running during the test. The other id,
    // 999999999, is above the highest that Linux hands out, so no process can have it.
    const QString running = runtime_.path() + "/navorin-styles-" + QString::number(::getppid());
    // The folder inside the stale one means that the clean-up has to delete a tree; removing a
    // single empty folder wouldn't be enough.
    QVERIFY(QDir().mkpath(gone + "/navorin-wind-colors") && QDir().mkpath(running));
    // This call makes our own folder and also sets off the clean-up checked next.
    folder_ = styleFolder();
    // The removal happens on another thread, so the check polls for up to ten seconds instead of
    // looking once.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(gone), 10000);
    // Looked at after the wait: before it, a folder that is still there would say nothing about
    // the clean-up.
    QVERIFY(QFileInfo::exists(running));
    QCOMPARE(folder_, runtime_.path() + "/navorin-styles-" + QString::number(QCoreApplication::applicationPid()));
    // Asking again must give the same folder, since urls handed out earlier point into it.
    QCOMPARE(styleFolder(), folder_);
  }

  void names() {
    struct Case {
      const char* name;
      bool safe;
    };
    // Letters, digits, hyphen and underscore pass. A dot is refused anywhere, which rules out ".."
    // and extensions alike, and so is a letter outside ASCII. The quote matters because names also
    // end up in JSON text and urls.
    for (const Case& c : {Case{"chartset-4", true}, {"puget_sound", true}, {"A9", true}, {"", false}, {"a/b", false},
                          {"..", false}, {"a b", false}, {"x.json", false}, {"é", false}, {"a\"b", false}})
      QVERIFY2(isSafeFileName(QString::fromUtf8(c.name)) == c.safe, c.name);
    // Shows that 101 characters are too many; the exact limit isn't pinned down here.
    QVERIFY(!isSafeFileName(QString(101, 'a')));
    for (const char* p : {"day", "dusk", "night"}) QVERIFY(isPaletteName(p));
    // Palette names are matched exactly, with no change of case and no trimming, because the name
    // becomes part of a file name.
    for (const char* p : {"", "Day", "night ", "dusk/../x"}) QVERIFY(!isPaletteName(p));
    // Without the escaping, "#" would start the url's fragment and cut the path short at "/tmp/a
    // b", and "%d" could be taken for the start of an escape.
    QCOMPARE(localFileUrl("/tmp/a b#c%d"), QString("file:///tmp/a%20b%23c%25d"));
  }

  void styleFiles() {
    WarningCapture warnings;
    // One layer lacks its type and the other its id; both must come back with the two keys present
    // and the absent one as an empty string.
    QJsonObject first{{"version", 8}, {"layers", QJsonArray{QJsonObject{{"id", "a"}}, QJsonObject{{"type", "fill"}}}}};
    PreparedStyle one = writeStyleFile(first, "blank");
    QCOMPARE(one.url, localFileUrl(folder_ + "/navorin-style-blank.json"));
    QCOMPARE(one.layers.size(), 2);
    QCOMPARE(one.layers[0].toMap(), (QVariantMap{{"id", "a"}, {"type", ""}}));
    QCOMPARE(one.layers[1].toMap(), (QVariantMap{{"id", ""}, {"type", "fill"}}));
    QVERIFY(one.metadata.isEmpty());
    // The same name again: the url stays and the content is replaced, so a reader of the url can't
    // tell from the url alone that the style changed.
    PreparedStyle two = writeStyleFile(QJsonObject{{"version", 8}, {"metadata", QJsonObject{{"k", 1}}}}, "blank");
    QCOMPARE(two.url, one.url);
    QCOMPARE(two.metadata.value("k").toInt(), 1);
    QCOMPARE(styleAt(two.url).value("metadata").toObject().value("k").toInt(), 1);
    // The file is readable and writable by its owner alone, and no ".part" file may be left beside
    // the finished one.
    QCOMPARE(mode(folder_ + "/navorin-style-blank.json"), 0600);
    QVERIFY(!QFile::exists(folder_ + "/navorin-style-blank.json.part"));

    // A refused name gives a PreparedStyle that is empty in all three fields, plus a warning;
    // callers can recognise the failure by the empty url.
    for (const char* bad : {"../evil", "a/b", ""}) {
      PreparedStyle refused = writeStyleFile(first, bad);
      QVERIFY(refused.url.isEmpty() && refused.layers.isEmpty() && refused.metadata.isEmpty());
      QVERIFY(warnings.messages().last().startsWith("Can't write "));
    }
    // Looks one level above the style folder, where a path such as folder_ + "/../evil.json" would
    // end up.
    QVERIFY(!QFile::exists(QFileInfo(folder_).path() + "/evil.json"));
  }

  void placeholders() {
    QTemporaryDir top;
    // A folder name with a quote and a backslash, both legal on Unix and both special inside a
    // JSON string.
    const QString odd = top.path() + "/a\"b\\c";
    QVERIFY(QDir().mkpath(odd));
    // The first folder fills {DATA_DIR}, the second both {TILES_DIR} and {CHARTS_DIR}. {fontstack}
    // and {range} must be left alone, as the map renderer fills them in for each glyph request.
    const QString text = fillFolderPlaceholders(
        R"({"glyphs": "file://{DATA_DIR}/fonts/{fontstack}/{range}.pbf", "t": "mbtiles://{TILES_DIR}/x", "c": "{CHARTS_DIR}"})",
        odd, top.path());
    // The folders are put into the text before it is parsed, so they have to be escaped: a bare
    // quote in the name would end the JSON string early, and "\c" isn't a valid escape.
    QJsonParseError error{};
    QJsonObject doc = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.value("glyphs").toString(), "file://" + odd + "/fonts/{fontstack}/{range}.pbf");
    QCOMPARE(doc.value("t").toString(), "mbtiles://" + top.path() + "/x");
    QCOMPARE(doc.value("c").toString(), top.path());
  }

  void chartStyle() {
    QTemporaryDir charts;
    // Made without sprite files, yet the sprite url is still expected below: preparing a style
    // fills in the address and doesn't depend on the sheets.
    makeChartSet(charts.path(), "chartset-4", false);
    PreparedStyle p = prepareChartStyle("/opt/nav/data", charts.path(), "chartset-4", {});
    QCOMPARE(p.url, localFileUrl(folder_ + "/navorin-style-chartset-4.json"));
    const QJsonObject style = styleAt(p.url);
    QCOMPARE(style.value("glyphs").toString(), QString("file:///opt/nav/data/fonts/{fontstack}/{range}.pbf"));
    QCOMPARE(style.value("sprite").toString(), "file://" + charts.path() + "/chartset-4-sprite-day");
    QCOMPARE(style.value("sources").toObject().value("enc").toObject().value("url").toString(),
             "mbtiles://" + charts.path() + "/chartset-4.mbtiles");
    // With no duration and no delay, paint changes show at once instead of fading in.
    QCOMPARE(style.value("transition").toObject(), (QJsonObject{{"duration", 0}, {"delay", 0}}));
    const QStringList ids = layerIds(style);
    // Counts the chart's own layers together with the basemap and wind layers. The same 48 is
    // expected in prepareAndNotices(), so a layer added to the chart style changes both places.
    QCOMPARE(ids.size(), 48);
    // The order is the paint order. The basemap lies under the chart, and the wind colours cover
    // the depth and land areas but stay below "wind-coast" and "coalne", so the coastline remains
    // visible through them.
    QCOMPARE(ids.mid(0, 14), (QStringList{"background", "world-sea", "world-land", "world-lakes", "world-places",
                                          "world-lake-names", "under", "depare", "lndare", "depcnt", "wind-colors-a",
                                          "wind-colors-b", "wind-coast", "coalne"}));
    // The layer list handed back must match the one written to the file.
    QCOMPARE(p.layers.size(), 48);
    // Four entries for the four contours given in makeChartSet().
    QCOMPARE(p.metadata.value("navorin:contours").toArray().size(), 4);
    const QJsonObject sources = style.value("sources").toObject();
    for (const char* s : {"enc", "world-land", "world-lakes", "world-places", "wind-colors-a", "wind-colors-b"})
      QVERIFY2(sources.contains(s), s);
    // The copies the sources name exist and are private.
    const QString land = QUrl(sources.value("world-land").toObject().value("data").toString()).toLocalFile();
    QCOMPARE(land, folder_ + "/navorin-world-land.geojson");
    QCOMPARE(mode(land), 0600);
    // The full feature count shows that the copy wasn't cut short; basemap data with another
    // number of features needs a new figure here.
    QCOMPARE(QJsonDocument::fromJson(readAll(land)).object().value("features").toArray().size(), 1420);
    // Fade and zoom limits of the basemap.
    for (const QJsonValue& l : style.value("layers").toArray()) {
      const QJsonObject layer = l.toObject();
      if (!layer.value("id").toString().startsWith("world-")) continue;
      QCOMPARE(layer.value("maxzoom").toInt(), 9);
      // The value is 1 up to zoom 8, 0.5 at zoom 8.5 and 0 at zoom 9, which is also the maxzoom,
      // so a layer has faded out by the time it is dropped and doesn't vanish abruptly.
      const QJsonArray fade{"interpolate", QJsonArray{"linear"}, QJsonArray{"zoom"}, 8, 1, 9, 0};
      const QJsonObject paint = layer.value("paint").toObject();
      // The paint property that carries the fade is named differently for fills and for texts, so
      // the check accepts it under whichever key holds it.
      QVERIFY(std::any_of(paint.begin(), paint.end(), [&](const auto& v) { return v.toArray() == fade; }));
    }
  }

  void hiddenAndStreetStyle() {
    QTemporaryDir data;
    // The tile file is the sole file in this folder, so the street style itself comes from
    // somewhere else.
    writeText(data.path() + "/puget-sound.mbtiles", "tiles");
    // An empty chart name selects the street map.
    PreparedStyle street = prepareChartStyle(data.path(), data.path(), "", {});
    QCOMPARE(street.url, localFileUrl(folder_ + "/navorin-style-puget-sound.json"));
    const QStringList ids = layerIds(styleAt(street.url));
    QCOMPARE(ids.size(), 25);
    // The two colour layers sit directly below the water names, so that label layer is painted
    // over the wind and stays readable.
    QCOMPARE(ids.indexOf("wind-colors-a"), ids.indexOf("water-name") - 2);
    QCOMPARE(ids.indexOf("wind-colors-b"), ids.indexOf("water-name") - 1);
    QVERIFY(!ids.contains("world-land") && !ids.contains("wind-coast"));
    QCOMPARE(styleAt(street.url).value("sources").toObject().value("osm").toObject().value("url").toString(),
             "mbtiles://" + data.path() + "/puget-sound.mbtiles");
    // The last argument lists prefixes of layer ids to leave out. Here 25 layers become 19: six
    // begin with "road".
    PreparedStyle noRoads = prepareChartStyle(data.path(), data.path(), "", {"road"});
    QCOMPARE(noRoads.layers.size(), 19);
    for (const QVariant& l : noRoads.layers) QVERIFY(!l.toMap().value("id").toString().startsWith("road"));
    // The street style has no "world-" layers, as checked above, so just the two wind colour
    // layers go: 25 - 2 = 23.
    PreparedStyle noAdded = prepareChartStyle(data.path(), data.path(), "", {"wind-", "world-"});
    QCOMPARE(noAdded.layers.size(), 23);
  }

  void blank() {
    PreparedStyle b = blankStyle("/opt/nav/data");
    QCOMPARE(b.url, localFileUrl(folder_ + "/navorin-style-blank.json"));
    const QJsonObject style = styleAt(b.url);
    // Without a chart the wind colours come after the lakes and before the two layers of names, so
    // the names stay on top.
    QCOMPARE(layerIds(style), (QStringList{"background", "world-sea", "world-land", "world-lakes", "wind-colors-a",
                                           "wind-colors-b", "wind-coast", "world-places", "world-lake-names"}));
    QCOMPARE(style.value("glyphs").toString(), QString("file:///opt/nav/data/fonts/{fontstack}/{range}.pbf"));
    const QJsonObject wind = style.value("sources").toObject().value("wind-colors-a").toObject();
    // The wind source starts out on the clear picture none.png, since an image source needs some
    // picture before there is any wind to show.
    QCOMPARE(wind.value("url").toString(), localFileUrl(windColorsDir() + "/none.png"));
    // Image corners run from top left clockwise, so index 2 is the bottom right. Latitude stops at
    // 85 because the Web Mercator map ends just beyond it.
    QCOMPARE(wind.value("coordinates").toArray().at(2).toArray(), (QJsonArray{180, -85}));
  }

  void addedLayersPlaces() {
    // Wind layers go under the coastline even after a symbol layer; to the end without either.
    QJsonObject s{{"layers", QJsonArray{QJsonObject{{"id", "x"}, {"type", "symbol"}}, QJsonObject{{"id", "coalne"}, {"type", "line"}}}}};
    addWindLayers(s);
    QCOMPARE(layerIds(s), (QStringList{"x", "wind-colors-a", "wind-colors-b", "coalne"}));
    // A style without a layer array gets one made for it.
    QJsonObject none;
    addWindLayers(none);
    QCOMPARE(layerIds(none), (QStringList{"wind-colors-a", "wind-colors-b"}));
    // Without a background the basemap goes to the very bottom. The style names no glyphs either,
    // so the two layers of names are left out, although their source is still added.
    QJsonObject noBackground{{"layers", QJsonArray{QJsonObject{{"id", "fill"}, {"type", "fill"}}}}};
    addWorldMap(noBackground);
    QCOMPARE(layerIds(noBackground), (QStringList{"world-sea", "world-land", "world-lakes", "fill"}));
    QVERIFY(noBackground.value("sources").toObject().contains("world-places"));
  }

  void prepareAndNotices() {
    QTemporaryDir charts;
    // One object goes through the whole test, because the notices and their running number belong
    // to it.
    ChartStyles styles("/opt/nav/data", charts.path());
    QSignalSpy told(&styles, &ChartStyles::noticeChanged);
    WarningCapture warnings;
    // A failure here has three results: an empty map for the caller, a warning with the full path
    // for the log, and a notice without the path for the user.
    QCOMPARE(styles.prepare("chartset-5"), QVariantMap());
    QCOMPARE(warnings.messages().last(), "No chartset-5.mbtiles in " + charts.path());
    QCOMPARE(styles.notice(), QString("The chart chartset-5 can't be shown: its tile file is missing."));
    // With the tile file in place, the same call gets past that check and stops at the next one,
    // the style file.
    writeText(charts.path() + "/chartset-5.mbtiles", "tiles");
    QCOMPARE(styles.prepare("chartset-5"), QVariantMap());
    QCOMPARE(warnings.messages().last(), "Can't read the style " + charts.path() + "/chartset-5.style.json");
    QCOMPARE(styles.notice(), QString("The chart chartset-5 can't be shown: its style file can't be read."));
    QCOMPARE(styles.prepare("../chartset-5"), QVariantMap());
    QVERIFY(styles.notice().contains("isn't a plain name"));
    writeText(charts.path() + "/chartset-5.style.json", "{broken");
    // Unlike the three failures before, a damaged style still yields something to show. Its six
    // layers are the nine of blank() less the background and the two layers of names.
    QVariantMap damaged = styles.prepare("chartset-5");
    QVERIFY(styles.notice().contains("damaged"));
    QCOMPARE(damaged.value("layers").toList().size(), 6);  // basemap (no names: no glyphs) and wind only
    QVERIFY(!damaged.value("contours").isValid());
    // One signal and one number for each of the four failures, including the name that was
    // refused.
    QCOMPARE(told.size(), 4);
    QCOMPARE(styles.noticeSeq(), 4);

    // Writes over the broken style with a good one, and the same object must now succeed: the
    // earlier failures aren't remembered.
    makeChartSet(charts.path(), "chartset-5", false);
    QVariantMap ok = styles.prepare("chartset-5");
    QCOMPARE(ok.value("url").toString(), localFileUrl(folder_ + "/navorin-style-chartset-5.json"));
    // QVariant compares numbers by value, so these ints match whichever number type the JSON
    // reader produced.
    QCOMPARE(ok.value("contours").toList(), (QVariantList{2, 5, 10, 20}));
    QCOMPARE(ok.value("bounds").toList().size(), 4);
    QCOMPARE(ok.value("format").toInt(), 52);
    QCOMPARE(ok.value("layers").toList().size(), 48);
    // A successful prepare sends no signal, so the count stays at four.
    QCOMPARE(told.size(), 4);
  }

  // A failure before the object exists (at start) is told once the object is there.
  void earlyNotices() {
    QTemporaryDir data;
    // The folder is empty, so this fails with no ChartStyles around to hear of it; the notice has
    // to be kept outside the object.
    QVERIFY(prepareChartStyle(data.path(), data.path(), "", {}).url.isEmpty());
    // The constructor collects what was kept, which is why it comes after the failing call. A
    // number of 1 also depends on earlier tests having left no notice behind.
    ChartStyles styles(data.path(), data.path());
    QCOMPARE(styles.noticeSeq(), 1);
    QCOMPARE(styles.notice(), QString("The street map can't be shown: its tile file is missing."));
    // The notices were handed over, not copied, so a second object wouldn't tell them again.
    QVERIFY(takeEarlyStyleNotices().isEmpty());
  }

  void repaintCopies() {
    QTemporaryDir charts;
    // With the sprite sheets this time, so that the copies can name the night and dusk ones.
    makeChartSet(charts.path(), "chartset-6", true);
    ChartStyles styles("/opt/nav/data", charts.path());
    const QString day = styles.prepare("chartset-6").value("url").toString();
    // The day palette is the file itself: the url comes back unchanged and no "-day" copy is
    // written.
    QCOMPARE(styles.repaint(day, "day"), day);
    QCOMPARE(styles.repaint("", "night"), QString());
    QVERIFY(!QFile::exists(folder_ + "/navorin-style-chartset-6-day.json"));

    // Each palette has a copy of its own, named after the day file with the palette added, so the
    // night and dusk copies exist side by side.
    const QString night = styles.repaint(day, "night");
    QCOMPARE(night, localFileUrl(folder_ + "/navorin-style-chartset-6-night.json"));
    QCOMPARE(mode(QUrl(night).toLocalFile()), 0600);
    const QJsonObject n = styleAt(night);
    QCOMPARE(n.value("sprite").toString(), "file://" + charts.path() + "/chartset-6-sprite-night");
    QCOMPARE(styleAt(styles.repaint(day, "dusk")).value("sprite").toString(), "file://" + charts.path() + "/chartset-6-sprite-dusk");
    // The copy is the core's recolouring of the day file with the night sheet named.
    QByteArray dayText = readAll(QUrl(day).toLocalFile());
    QJsonObject swapped = QJsonDocument::fromJson(dayText).object();
    swapped.insert("sprite", "file://" + charts.path() + "/chartset-6-sprite-night");
    // Compared byte for byte. The expected text takes the same path: parse the day file, name the
    // night sheet, then recolour. QJsonObject keeps its keys sorted, so inserting "sprite" again
    // doesn't change their order.
    QCOMPARE(readAll(QUrl(night).toLocalFile()),
             QByteArray::fromStdString(navorin::boundary::palette_style(QJsonDocument(swapped).toJson().toStdString(), "night")));

    // Cached while the day file stays; a rewritten day file is repainted again.
    QCOMPARE(styles.repaint(day, "night"), night);
    QJsonObject changed = QJsonDocument::fromJson(dayText).object();
    QJsonArray layers = changed.value("layers").toArray();
    QJsonObject bg = layers[0].toObject();
    // White is chosen because its night colour is known: colours() expects #000000 for it.
    bg.insert("paint", QJsonObject{{"background-color", "#ffffff"}});
    layers[0] = bg;
    changed.insert("layers", layers);
    QVERIFY(writePrivateFile(QUrl(day).toLocalFile(), QJsonDocument(changed).toJson(QJsonDocument::Compact)));
    // The url is the same as before the change, so the rewritten copy can be told from the old one
    // just by its content, which is read next.
    QCOMPARE(styles.repaint(day, "night"), night);
    // The six-digit format keeps leading zeros, without which black would come out as "#0".
    const QString black = QString::asprintf("#%06x", navorin::boundary::palette_rgb(0xffffff, "night", false));
    QCOMPARE(styleAt(night).value("layers").toArray().at(0).toObject().value("paint").toObject().value("background-color").toString(),
             black);
  }

  void repaintFailures() {
    WarningCapture warnings;
    QTemporaryDir charts;
    // The three failures below end differently: a recoloured copy with day symbols, the earlier
    // copy, or the day file itself. In each case the caller gets a url it can show.
    ChartStyles styles("/opt/nav/data", charts.path());
    // Night sheets missing: the day sheet stays named, and the user hears of it.
    makeChartSet(charts.path(), "chartset-7", false);
    const QString day = styles.prepare("chartset-7").value("url").toString();
    const QString night = styles.repaint(day, "night");
    QVERIFY(night.endsWith("navorin-style-chartset-7-night.json"));
    QCOMPARE(styleAt(night).value("sprite").toString(), "file://" + charts.path() + "/chartset-7-sprite-day");
    QCOMPARE(styles.notice(), QString("The chart's night symbols are missing; its symbols are shown in day colours."));

    // A damaged day file after a good repaint: the earlier night copy stays in use.
    writeText(QUrl(day).toLocalFile(), "{not json");
    // The file has changed, so the cached copy no longer matches it and a repaint is tried; when
    // that fails, an outdated night copy is still returned in preference to bright day colours.
    QCOMPARE(styles.repaint(day, "night"), night);
    QVERIFY(warnings.messages().last().startsWith("Can't repaint " + QUrl(day).toLocalFile() + ": not a style: "));
    QVERIFY(styles.notice().startsWith("Night colours couldn't be made again"));

    // A day file that has gone, never repainted before: day colours, and a notice.
    const int seq = styles.noticeSeq();
    const QString gone = localFileUrl(charts.path() + "/gone.json");
    // With no earlier copy to fall back on, the url passed in is returned.
    QCOMPARE(styles.repaint(gone, "dusk"), gone);
    QCOMPARE(warnings.messages().last(), "Can't read " + charts.path() + "/gone.json for the dusk colours");
    QCOMPARE(styles.notice(), QString("Dusk colours couldn't be made for the map (its style file can't be read); it is shown in day colours."));
    // One failed repaint tells the user exactly once.
    QCOMPARE(styles.noticeSeq(), seq + 1);

    // Palettes are checked; only the final ".json" of the name gives way.
    QCOMPARE(styles.repaint(gone, "../x"), gone);
    // The name holds ".json" twice. Cutting the last one gives "my.json.style" and then
    // "my.json.style-dusk.json"; replacing both would lose part of the name. The copy goes to the
    // style folder although the day file lies elsewhere.
    writeText(charts.path() + "/my.json.style.json", R"({"version":8,"sources":{},"layers":[]})");
    QCOMPARE(styles.repaint(localFileUrl(charts.path() + "/my.json.style.json"), "dusk"),
             localFileUrl(folder_ + "/my.json.style-dusk.json"));
    // A url that isn't a local file can't be read for recolouring and is passed back as it is.
    QCOMPARE(styles.repaint("http://example.invalid/style.json", "night"), QString("http://example.invalid/style.json"));
  }

  void colours() {
    // These folders needn't exist: the colour methods read no chart files.
    ChartStyles styles("d", "c");
    QCOMPARE(styles.colour(QColor(255, 255, 255), "night", false), QString("#000000"));
    // Opacity survives the palette: alpha 0x80 is kept and written in front, as #AARRGGBB, while
    // an opaque colour has six digits.
    QCOMPARE(styles.colour(QColor(255, 255, 255, 0x80), "night", false), QString("#80000000"));
    // Day leaves the colour itself alone, and the text comes out in lower case.
    QCOMPARE(styles.colour(QColor("#AB12CD"), "day", false), QString("#ab12cd"));
    QCOMPARE(styles.colour(QColor("#AB12CD"), "dusk", true),
             QString::asprintf("#%06x", navorin::boundary::palette_rgb(0xab12cd, "dusk", true)));
    // Ten colours, one for each wind band from 0 to 9. Entry 2 is the #3bbd2c expected in
    // windPictures(), and entry 2 of the night scale is the #043800 expected in windFiles().
    const QStringList dayScale{"#830cd7", "#3436f3", "#3bbd2c", "#d2d503", "#fc7a01",
                               "#fd0500", "#c90002", "#930101", "#650200", "#380000"};
    const QStringList duskScale{"#5c2092", "#241ebb", "#1f8d10", "#9a9d35", "#b26028",
                                "#b1291e", "#8c1e16", "#65130d", "#4b0000", "#280000"};
    const QStringList nightScale{"#2d0530", "#0e0441", "#043800", "#503f08", "#5e2205",
                                 "#5e0803", "#490402", "#330201", "#240000", "#140000"};
    QCOMPARE(styles.windScale("day"), dayScale);
    QCOMPARE(styles.windScale("dusk"), duskScale);
    QCOMPARE(styles.windScale("night"), nightScale);
    // An unknown palette name, here one with a capital letter, falls back to the day scale.
    QCOMPARE(styles.windScale("Day"), dayScale);
  }

  void windPictures() {
    QVector<std::uint32_t> day;
    // Puts alpha 0xc8 on each colour, 200 of 255, so the chart shows through the wind.
    for (std::uint32_t c : windDayColours()) day << (0xc8000000u | c);
    struct Case {
      const char* name;
      // In hundredths of a knot, as packed by grid().
      QByteArray speeds;
      int cols, rows;
      double knotsPerBand;
      QList<std::tuple<int, int, std::uint32_t>> pixels;
    };
    // Speed / 100 / knotsPerBand gives the position on the scale: 1000 at 5 knots is 2, band 2. In
    // "edge", halves of #3bbd2c and #d2d503 give (59 + 210) / 2 = 134.5, rounded to 0x87, then
    // 0xc9 and 0x18. In "strong", 5000 gives 10, past the last band, and takes the last colour. In
    // "missing", the second cell is the upper right, so the clear pixels are x 3 to 5, y 0 to 2.
    const QList<Case> cases{
        {"calm", grid({0, 0, 0, 0}), 2, 2, 5, {{0, 0, 0xc8830cd7}, {5, 5, 0xc8830cd7}, {2, 3, 0xc8830cd7}}},
        {"flat band 2", grid({1000, 1000, 1000, 1000}), 2, 2, 5, {{0, 0, 0xc83bbd2c}, {3, 4, 0xc83bbd2c}}},
        // v = 2.5 on a slope: half band 2, half band 3, rounded up.
        {"edge", grid({150, 250, 350}), 3, 1, 1, {{4, 0, 0xc887c918}, {4, 2, 0xc887c918}, {0, 1, 0xc83bbd2c}}},
        // A missing cell: its nearest pixels are clear, the others take their nearest corner.
        {"missing", grid({1000, 65535, 1000, 1000}), 2, 2, 5,
         {{0, 0, 0xc83bbd2c}, {5, 0, 0}, {3, 2, 0}, {2, 2, 0xc83bbd2c}, {5, 5, 0xc83bbd2c}}},
        {"strong", grid({5000, 5000}), 2, 1, 5, {{0, 0, 0xc8380000}}},
    };
    for (const Case& c : cases) {
      QImage image = windPicture(c.speeds, c.cols, c.rows, day, c.knotsPerBand);
      QCOMPARE(image.format(), QImage::Format_ARGB32);
      // Each cell becomes 3 by 3 pixels.
      QCOMPARE(image.size(), QSize(c.cols * 3, c.rows * 3));
      for (auto [x, y, argb] : c.pixels)
        QVERIFY2(pixelAt(image, x, y) == argb, qPrintable(QString("%1 (%2,%3): %4").arg(c.name).arg(x).arg(y).arg(pixelAt(image, x, y), 8, 16, QChar('0'))));
    }
    // Too few bytes for the stated size, an empty grid, and a band width of zero or NaN, which
    // would spoil the division. Each has to give a null image.
    for (auto [speeds, cols, rows, kpb] : QList<std::tuple<QByteArray, int, int, double>>{
             {grid({0, 0, 0}), 2, 2, 5}, {grid({}), 0, 0, 5}, {grid({0, 0}), 2, 1, 0}, {grid({0, 0}), 2, 1, qQNaN()}})
      QVERIFY(windPicture(speeds, cols, rows, day, kpb).isNull());
  }

  void windFiles() {
    ChartStyles styles("d", "c");
    // The clear picture is made on request and asking twice gives the same url, so it can be used
    // as a fixed "no wind" address.
    const QString none = styles.windColorsNone();
    QCOMPARE(none, localFileUrl(windColorsDir() + "/none.png"));
    QCOMPARE(styles.windColorsNone(), none);
    QCOMPARE(mode(windColorsDir()), 0700);
    QImage clear(QUrl(none).toLocalFile());
    QCOMPARE(clear.size(), QSize(1, 1));
    QCOMPARE(clear.pixel(0, 0), 0u);
    // Input that windPicture() rejects yields the clear picture's url and not an empty string, so
    // an image source is left with a picture it can load.
    QCOMPARE(styles.windColors(grid({0, 0, 0}), 2, 2, "day", 5), none);
    QCOMPARE(styles.windColors(grid({0, 0}), 2, 1, "day", -1), none);
    QStringList made;
    // The input is the same four times, yet each call gets a new number. The two rejected calls
    // above used none up, so the first is wind-1.
    for (int i = 0; i < 4; ++i) made << styles.windColors(grid({1000, 1000, 1000, 1000}), 2, 2, "night", 5);
    QCOMPARE(made[0], localFileUrl(windColorsDir() + "/wind-1.png"));
    QCOMPARE(made[3], localFileUrl(windColorsDir() + "/wind-4.png"));
    // Making the fourth picture removed the first, while the second stays: a map still loading a
    // recent picture doesn't lose its file.
    QVERIFY(!QFile::exists(windColorsDir() + "/wind-1.png"));
    QVERIFY(QFile::exists(windColorsDir() + "/wind-2.png"));
    QImage picture(QUrl(made[3]).toLocalFile());
    QCOMPARE(picture.size(), QSize(6, 6));
    // 1000 is band 2, whose night colour is #043800, under the usual alpha 0xc8. The picture is 6
    // by 6 for 2 by 2 cells.
    QCOMPARE(picture.pixel(2, 2), 0xc8043800u);  // band 2, night
  }

  void iconFiles() {
    ChartStyles styles("d", "c");
    // Icons are returned as plain paths, not as file urls like the styles. The caller's name gets
    // a prefix and an extension.
    const QString path = styles.boatIcon(Qt::red, Qt::blue, "boat-red-night");
    QCOMPARE(path, folder_ + "/navorin-boat-red-night.png");
    QCOMPARE(mode(path), 0600);
    QCOMPARE(QImage(path).size(), QSize(64, 64));
    QCOMPARE(styles.windBarbIcon(Qt::black, Qt::white, "barb-15", 15, false), folder_ + "/navorin-barb-15.png");
    QCOMPARE(QImage(folder_ + "/navorin-barb-15.png").size(), QSize(96, 96));
    // A name that could lead out of the style folder, or an empty one, gives an empty path.
    for (const char* bad : {"sub/boat", "../boat", ""}) QCOMPARE(styles.boatIcon(Qt::red, Qt::blue, bad), QString());
  }

  // The second chart view's icons are the first one's files; a name drawn from other colours,
  // or a file taken away, is drawn again.
  void iconsAskedAgain() {
    ChartStyles styles("d", "c");
    const QString path = styles.shipIcon(Qt::green, Qt::white, "ship-again", false);
    // The stamp tells whether the file was written again, which comparing pictures couldn't: a
    // second drawing would look the same.
    const FileStamp first = FileStamp::of(path);
    QCOMPARE(styles.shipIcon(Qt::green, Qt::white, "ship-again", false), path);
    QVERIFY(FileStamp::of(path) == first);
    QCOMPARE(QImage(path).pixel(32, 32), QColor(Qt::green).rgba());

    // The name alone doesn't identify the picture. The same name with other colours writes over
    // the file, so both requests share one path and the latest colours win.
    QCOMPARE(styles.shipIcon(Qt::red, Qt::white, "ship-again", false), path);
    QVERIFY(!(FileStamp::of(path) == first));
    QCOMPARE(QImage(path).pixel(32, 32), QColor(Qt::red).rgba());
    // Back to the first colours: the file holds the red picture, so green is drawn again.
    QCOMPARE(styles.shipIcon(Qt::green, Qt::white, "ship-again", false), path);
    QCOMPARE(QImage(path).pixel(32, 32), QColor(Qt::green).rgba());

    // The colours match the last request, so a record of colours alone would hand out a path with
    // no file behind it.
    QVERIFY(QFile::remove(path));
    QCOMPARE(styles.shipIcon(Qt::green, Qt::white, "ship-again", false), path);
    QCOMPARE(QImage(path).pixel(32, 32), QColor(Qt::green).rgba());
    // Another object keeps its own record: it draws its first ask.
    const FileStamp before = FileStamp::of(path);
    // The picture drawn here equals the one on disk in size and content, so the stamps can differ
    // just by when or how the file was written.
    ChartStyles other("d", "c");
    QCOMPARE(other.shipIcon(Qt::green, Qt::white, "ship-again", false), path);
    QVERIFY(!(FileStamp::of(path) == before));
  }

  void iconPixels() {
    const QColor fill(0xff, 0x00, 0x00), outline(0x00, 0x00, 0xff), ink(0x00, 0x80, 0x00);
    // Expected values for the three colours passed in, plus clear. Fill, outline and ink differ
    // from one another, so a probe also shows which of them was used.
    const std::uint32_t F = 0xffff0000, O = 0xff0000ff, I = 0xff008000, T = 0;
    // Fixed colours that marks such as "dive" and the "aton" types use whatever ink is passed.
    // Port is green and starboard red, as in IALA region B.
    const std::uint32_t black = 0xff1b1f24, yellow = 0xfff2d01c, red = 0xffd92d20, green = 0xff2f9e44, white = 0xffffffff;
    struct Case {
      QString name;
      QImage image;
      QSize size;
      QList<std::tuple<int, int, std::uint32_t>> pixels;
    };
    // Probes lie well inside a shape or clearly outside it, away from the blended edges. "Fish"
    // with a capital falls back to the plain marker. The current arrow's width is held between 40
    // and 400: 10 gives 40, 70 gives 70, 1000 gives 400. Mirrored pictures swap x with width - 1 -
    // x: the full barb at 57 is at 38 for the south, out of 96, and the mark at 13 is at 18, out
    // of 32.
    const QList<Case> cases{
        {"boat", mapicons::boat(fill, outline), {64, 64}, {{32, 30, F}, {32, 5, O}, {0, 0, T}, {32, 52, T}}},
        {"boat see-through outline", mapicons::boat(fill, Qt::transparent), {64, 64}, {{32, 30, F}, {32, 3, T}}},
        {"ship", mapicons::ship(fill, outline, false), {64, 64}, {{32, 40, F}, {32, 59, O}, {14, 20, T}}},
        {"ship lost", mapicons::ship(fill, outline, true), {64, 64}, {{14, 20, F}, {50, 20, F}, {32, 36, F}, {9, 15, O}}},
        {"beacon", mapicons::beacon(ink, outline), {64, 64}, {{32, 32, I}, {32, 8, I}, {32, 3, O}, {20, 32, T}}},
        {"marker", mapicons::marker("marker", fill, ink, outline), {64, 64}, {{32, 32, I}, {32, 15, F}, {32, 5, O}, {0, 0, T}}},
        {"marker unknown", mapicons::marker("Fish", fill, ink, outline), {64, 64}, {{32, 32, I}, {22, 30, F}}},
        {"fish", mapicons::marker("fish", fill, ink, outline), {64, 64}, {{22, 30, F}, {30, 32, I}, {46, 32, I}, {32, 50, F}}},
        {"rock", mapicons::marker("rock", fill, ink, outline), {64, 64}, {{32, 36, I}, {32, 15, F}}},
        {"crab_pot", mapicons::marker("crab_pot", fill, ink, outline), {64, 64}, {{32, 18, I}, {23, 31, F}, {28, 40, I}}},
        {"obstruction", mapicons::marker("obstruction", fill, ink, outline), {64, 64}, {{31, 39, I}, {31, 30, I}, {24, 40, F}}},
        {"anchorage", mapicons::marker("anchorage", fill, ink, outline), {64, 64}, {{31, 35, I}, {20, 20, F}, {31, 18, F}}},
        {"favorite", mapicons::marker("favorite", fill, ink, outline), {64, 64}, {{32, 33, I}, {32, 19, I}, {20, 45, F}}},
        {"dive", mapicons::marker("dive", fill, ink, outline), {64, 64}, {{32, 32, white}, {22, 40, red}, {42, 24, red}, {32, 12, F}}},
        {"aton north", mapicons::aton("north", ink, outline), {64, 64}, {{32, 28, black}, {32, 40, black}, {20, 32, yellow}, {27, 22, yellow}, {32, 8, I}, {32, 4, O}}},
        {"aton south", mapicons::aton("south", ink, outline), {64, 64}, {{27, 22, black}, {32, 24, black}, {32, 35, black}, {27, 34, black}, {27, 42, yellow}}},
        {"aton east", mapicons::aton("east", ink, outline), {64, 64}, {{32, 28, black}, {27, 34, black}, {27, 42, yellow}, {27, 22, yellow}}},
        {"aton west", mapicons::aton("west", ink, outline), {64, 64}, {{27, 22, black}, {32, 40, black}, {27, 34, yellow}}},
        {"aton port", mapicons::aton("port", ink, outline), {64, 64}, {{32, 32, green}, {20, 20, T}}},
        {"aton starboard", mapicons::aton("starboard", ink, outline), {64, 64}, {{32, 34, red}}},
        {"aton danger", mapicons::aton("danger", ink, outline), {64, 64}, {{31, 26, black}, {31, 36, black}, {22, 32, red}}},
        {"aton safe", mapicons::aton("safe", ink, outline), {64, 64}, {{31, 31, black}, {22, 32, red}}},
        {"aton special", mapicons::aton("special", ink, outline), {64, 64}, {{31, 31, black}, {22, 32, yellow}}},
        {"aton virtual", mapicons::aton("virtual", ink, outline), {64, 64}, {{31, 31, I}, {22, 32, T}}},
        {"aton real", mapicons::aton("real", ink, outline), {64, 64}, {{31, 31, T}, {32, 8, I}}},
        {"current 10", mapicons::current(fill, outline, 10), {40, 48}, {{15, 24, F}}},
        {"current 1000", mapicons::current(fill, outline, 1000), {400, 48}, {{200, 24, F}, {200, 10, T}, {380, 24, F}}},
        {"current 70", mapicons::current(fill, outline, 70), {70, 48}, {{20, 24, F}, {50, 24, F}, {35, 10, F}, {28, 10, T}, {1, 1, T}}},
        {"slack 80", mapicons::currentSlack(fill, outline, 80), {80, 48}, {{40, 24, F}, {40, 10, T}, {23, 10, F}, {56, 10, F}, {29, 10, T}}},
        {"mark forward", mapicons::currentMark(ink, true), {32, 48}, {{13, 24, I}, {20, 19, T}, {2, 2, T}}},
        {"mark back", mapicons::currentMark(ink, false), {32, 48}, {{18, 24, I}, {11, 19, T}}},
        {"calm", mapicons::windBarb(ink, outline, 0, false), {96, 96}, {{48, 41, I}, {41, 48, I}, {48, 48, T}, {48, 20, T}}},
        {"bare staff", mapicons::windBarb(ink, outline, 2, false), {96, 96}, {{48, 30, I}, {41, 48, T}, {48, 5, O}}},
        {"half barb", mapicons::windBarb(ink, outline, 5, false), {96, 96}, {{52, 12, I}, {57, 3, T}}},
        {"full barb", mapicons::windBarb(ink, outline, 10, false), {96, 96}, {{57, 3, I}, {38, 3, T}}},
        {"full barb south", mapicons::windBarb(ink, outline, 10, true), {96, 96}, {{38, 3, I}, {57, 3, T}}},
        {"pennant", mapicons::windBarb(ink, outline, 50, false), {96, 96}, {{53, 9, I}, {48, 20, I}}},
        {"arrow", mapicons::windArrow(ink, outline), {64, 64}, {{31, 40, I}, {31, 20, I}, {31, 53, O}, {20, 40, T}}},
    };
    // A huge speed draws the same picture as 1000, so the number of pennants is capped and the
    // drawing can't run on with the input.
    QCOMPARE(mapicons::windBarb(ink, outline, std::numeric_limits<int>::max(), false), mapicons::windBarb(ink, outline, 1000, false));
    // Wrong pixels are gathered and reported together, so one run shows the whole effect of a
    // drawing change. A wrong size still stops at once, since its probes would mean nothing.
    QStringList wrong;
    for (const Case& c : cases) {
      QCOMPARE(c.image.format(), QImage::Format_ARGB32_Premultiplied);
      QVERIFY2(c.image.size() == c.size, qPrintable(c.name));
      for (auto [x, y, argb] : c.pixels)
        if (pixelAt(c.image, x, y) != argb)
          wrong << QString("%1 (%2,%3): %4").arg(c.name).arg(x).arg(y).arg(pixelAt(c.image, x, y), 8, 16, QChar('0'));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
  }

  void symbols() {
    QTemporaryDir charts;
    ChartStyles styles("d", charts.path());
    // The same object finds the symbol once the sheets are written, so an empty answer mustn't be
    // remembered.
    QCOMPARE(styles.symbol("chartset-3", "dg-wreck", "night"), QVariantMap());  // before the sheets exist
    makeChartSet(charts.path(), "chartset-3", true);
    const QVariantMap wreck = styles.symbol("chartset-3", "dg-wreck", "night");
    QCOMPARE(wreck.value("url").toString(), QUrl::fromLocalFile(charts.path() + "/chartset-3-sprite-night@2x.png").toString());
    // Measured in pixels of the double-size "@2x" sheet that the url names.
    QCOMPARE(wreck.value("width").toInt(), 48);
    QCOMPARE(wreck.value("height").toInt(), 48);
    const QJsonObject index = QJsonDocument::fromJson(readAll(charts.path() + "/chartset-3-sprite-night@2x.json")).object();
    // Compared with the sheet's own index and not with fixed numbers, because the position depends
    // on how the symbols are packed.
    QCOMPARE(wreck.value("x").toInt(), index.value("dg-wreck").toObject().value("x").toInt());
    QCOMPARE(wreck.value("y").toInt(), index.value("dg-wreck").toObject().value("y").toInt());
    // Exactly url, x, y, width and height.
    QCOMPARE(wreck.size(), 5);
    // Empty names, an unknown symbol, an empty palette and a chart name that leads out of the
    // folder each give an empty map, the same answer as for absent sheets.
    QCOMPARE(styles.symbol("chartset-3", "", "night"), QVariantMap());
    QCOMPARE(styles.symbol("", "dg-wreck", "night"), QVariantMap());
    QCOMPARE(styles.symbol("chartset-3", "no-such", "night"), QVariantMap());
    QCOMPARE(styles.symbol("chartset-3", "dg-wreck", ""), QVariantMap());
    QCOMPARE(styles.symbol("../chartset-3", "dg-wreck", "night"), QVariantMap());
    // Replaces the day index, which hasn't been asked for yet in this test. The position is text
    // where a number belongs: it reads as 0, not as 7, and the lookup still answers.
    writeText(charts.path() + "/chartset-3-sprite-day@2x.json", R"({"dg-wreck": {"x": "7", "width": 48}})");
    QCOMPARE(styles.symbol("chartset-3", "dg-wreck", "day").value("x").toInt(), 0);
  }
};

// Supplies main() with a Qt application object, which the image and event loop code needs. The
// .moc file is included because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(ChartStylesTest)
#include "chart_styles_test.moc"
