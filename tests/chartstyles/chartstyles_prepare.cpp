// The reference checks' helper: prepares every style kind the program shows (a chart set, the
// blank world style, the street-map test style) with their dusk and night copies, and measures
// rendered pictures.
//   chartstyles_prepare prepare DATA CHARTS CHARTSET   JSON list of the prepared files
//   chartstyles_prepare stats PICTURE.png [#rrggbb ...]  colours, brightness, share of each colour
//   chartstyles_prepare icons SHEET.png                  every map icon kind on one sheet, to look at
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

#include "chart_styles.h"
#include "map_icons.h"
#include "wind_picture.h"

namespace {

// Nothing reaches standard output until all three styles, their copies and the notice check have
// passed, so a failed run prints no partial list. A full run lists nine entries: three kinds in
// three palettes each.
int prepare(const QString& data, const QString& charts, const QString& chartset) {
  ChartStyles styles(data, charts);
  QJsonArray out;
  auto add = [&](const char* kind, const QString& day) {
    if (day.isEmpty()) {
      std::fprintf(stderr, "prepare: no %s style\n", kind);
      // The lambda can't return from prepare(), so it ends the whole process; destructors of
      // locals such as `styles` don't run.
      std::exit(1);
    }
    for (const char* palette : {"day", "dusk", "night"}) {
      const QString url = styles.repaint(day, QString::fromLatin1(palette));
      // Getting the day URL back for dusk or night means no separate copy exists. The day palette
      // is exempt, as there the same URL is a fair answer.
      if (QLatin1String(palette) != QLatin1String("day") && url == day) {
        std::fprintf(stderr, "prepare: no %s copy of the %s style\n", palette, kind);
        std::exit(1);
      }
      out.append(QJsonObject{{"kind", kind}, {"palette", palette}, {"url", url}, {"path", QUrl(url).toLocalFile()}});
    }
  };
  add("street", prepareChartStyle(data, data, QString(), {}).url);
  add("blank", blankStyle(data).url);
  add("chart", styles.prepare(chartset).value("url").toString());
  // Read after the three styles are made, so that what their making reported is included. A single
  // notice fails the run even when every URL came out.
  const QStringList notices = takeEarlyStyleNotices();
  if (styles.noticeSeq() != 0 || !notices.isEmpty()) {
    std::fprintf(stderr, "prepare: notice %s\n", qPrintable(styles.notice() + notices.join("; ")));
    return 1;
  }
  std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
  return 0;
}

int stats(const QString& file, const QStringList& colours) {
  // Converting a null image gives a null image, so the one check below covers a failed load too.
  // The 32-bit format is what lets each scan line be read as QRgb.
  const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) {
    std::fprintf(stderr, "stats: can't read %s\n", qPrintable(file));
    return 1;
  }
  QSet<QRgb> distinct;
  QList<double> counts(colours.size(), 0);
  QList<QColor> wanted;
  for (const QString& c : colours) wanted.append(QColor(c));
  double luma = 0;
  // Widened before multiplying, so a large picture can't overflow int.
  const double n = double(image.width()) * image.height();
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x];
      // The whole ARGB value is the key: equal colours with different alpha count as two.
      distinct.insert(p);
      // Weighted on the stored 0 to 255 channel values, so pure green adds about 182.4 and white
      // 255.
      luma += 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p);
      // Each channel may be off by 3, alpha ignored: for #102030, red 13 to 19 matches. A pixel
      // counts for every wanted colour it is near, so the shares can add up to more than 1.
      for (int i = 0; i < wanted.size(); ++i)
        if (std::abs(qRed(p) - wanted[i].red()) <= 3 && std::abs(qGreen(p) - wanted[i].green()) <= 3 &&
            std::abs(qBlue(p) - wanted[i].blue()) <= 3)
          counts[i] += 1;
    }
  }
  QJsonArray shares;
  for (double c : counts) shares.append(c / n);
  std::printf("%s\n", QJsonDocument(QJsonObject{{"colours", int(distinct.size())}, {"luma", luma / n}, {"shares", shares}})
                          .toJson(QJsonDocument::Compact)
                          .constData());
  return 0;
}

int icons(const QString& file) {
  const QColor red("#d92d20"), white("#ffffff"), ink("#1b1f24"), magenta("#c0288c"), fill("#f2d01c");
  QList<QImage> all{mapicons::boat(red, white), mapicons::ship(fill, ink, false), mapicons::ship(fill, ink, true),
                    mapicons::beacon(red, white)};
  for (const char* kind : {"fish", "rock", "crab_pot", "obstruction", "anchorage", "favorite", "dive", "marker"})
    all << mapicons::marker(kind, white, ink, ink);
  for (const char* symbol : {"north", "east", "south", "west", "port", "starboard", "danger", "safe", "special", "virtual", "real"})
    all << mapicons::aton(symbol, magenta, white);
  all << mapicons::current(QColor("#2f6fd0"), white, 120) << mapicons::currentSlack(QColor("#2f6fd0"), white, 120)
      << mapicons::currentMark(QColor("#2f6fd0"), true) << mapicons::currentMark(QColor("#2f6fd0"), false);
  for (int knots : {0, 2, 5, 10, 15, 50, 65, 100}) all << mapicons::windBarb(ink, white, knots, false);
  all << mapicons::windBarb(ink, white, 65, true) << mapicons::windArrow(ink, white);
  QVector<std::uint32_t> bands;
  for (std::uint32_t c : windDayColours()) bands << (0xc8000000u | c);
  QByteArray speeds;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 40; ++c) {
      // Two bytes a cell, low byte first: column 2 holds 260 (0x0104), appended as 04 01. The rows
      // are alike except in the last column, where the first three hold 65535 and the rest 5070.
      unsigned v = c == 39 && r < 3 ? 65535u : unsigned(c * 130);
      speeds.append(char(v & 0xff)).append(char(v >> 8));
    }
  const QImage wind = windPicture(speeds, 40, 12, bands, 5);
  // The icon rows must end by y = 544 for the wind picture, 16 below them, to fit; the painter
  // silently clips what falls lower, so more icons may need a taller sheet.
  QImage sheet(1000, 560 + wind.height(), QImage::Format_ARGB32);
  sheet.fill(QColor("#8fa6b8"));
  QPainter p(&sheet);
  int x = 8, y = 8, rowHeight = 0;
  for (const QImage& icon : all) {
    // An icon that would cross the right edge starts a new row, below the tallest icon of the
    // last: at x = 980 a 32 wide one would reach 1012, past 1000.
    if (x + icon.width() > sheet.width()) {
      x = 8;
      y += rowHeight + 8;
      rowHeight = 0;
    }
    p.drawImage(x, y, icon);
    x += icon.width() + 8;
    rowHeight = std::max(rowHeight, icon.height());
  }
  p.drawImage(8, y + rowHeight + 16, wind);
  // Painting must be finished before the save; the painter's own destructor would run only after
  // it.
  p.end();
  return sheet.save(file) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QGuiApplication, which picks its platform while being constructed. A value
  // already set wins.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Taken from Qt, which has removed the options it handles itself, so the counts below see only
  // this program's own.
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 4 && args[0] == "prepare") return prepare(args[1], args[2], args[3]);
  // Colours are optional: with none, `shares` is an empty array. A wrong argument count falls
  // through to the usage text and exit code 2, while a failed command gives 1.
  if (args.size() >= 2 && args[0] == "stats") return stats(args[1], args.mid(2));
  if (args.size() == 2 && args[0] == "icons") return icons(args[1]);
  std::fprintf(stderr, "usage: chartstyles_prepare prepare DATA CHARTS CHARTSET | stats PICTURE.png [#rrggbb ...] | icons SHEET.png\n");
  return 2;
}
