// Compiles the NOAA cell US4MD81M into a data folder, starts the program on that chart at a
// camera and saves its window; the renderer's own off-screen picture of the same style and
// camera must agree with it, pixel for pixel within a small tolerance.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int* status) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(90000)) {
    p.kill();
    p.waitForFinished();
    *status = -1;
  } else {
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  return QString::fromLocal8Bit(p.readAll());
}

int channel_gap(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

class ChartScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void programShowsTheChartAsTheRendererDrawsIt_data() {
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("size");
    QTest::newRow("Annapolis at 13") << "38.97,-76.48,13" << "1280x800";
    QTest::newRow("harbour at 15, small window") << "38.9755,-76.4800,15" << "640x480";
  }

  void programShowsTheChartAsTheRendererDrawsIt() {
    QFETCH(QString, view);
    QFETCH(QString, size);
    const QString cell = qEnvironmentVariable("NAVORIN_SHARED_DATA") + "/enc/US4MD81M/US4MD81M.000";
    if (!QFileInfo::exists(cell)) QSKIP("the NOAA cell US4MD81M is not in NAVORIN_SHARED_DATA");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString data = tmp.filePath("data"), runtime = tmp.filePath("runtime");
    QVERIFY(QDir().mkpath(data) && QDir().mkpath(runtime) && QDir().mkpath(tmp.filePath("home")));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", tmp.filePath("home"));
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // No run reaches the real chart or forecast service; a catalogue checked just now keeps
    // the charts folder from asking for one (and its notice off the compared band).
    env.insert("NAVORIN_CHART_SERVER", "https://127.0.0.1:9");
    env.insert("NAVORIN_FORECAST_SERVER", "https://127.0.0.1:9");
    QVERIFY(QDir().mkpath(tmp.filePath("charts")));
    {
      QFile catalogue(tmp.filePath("charts/noaa-catalogue.xml"));
      QVERIFY(catalogue.open(QIODevice::WriteOnly));
      catalogue.write("<EncProductCatalog></EncProductCatalog>");
    }
    const QString tools = qEnvironmentVariable("NAVORIN_TOOLS");
    int status = 0;
    QString out = run(tools, {"compile", "-j", "4", data + "/US4MD81M.mbtiles", cell}, env, &status);
    QVERIFY2(status == 0, qPrintable(out));

    const QString shot = tmp.filePath("shot.png");
    out = run(qEnvironmentVariable("NAVORIN_PROGRAM"),
              {"--new-instance", "--settings", tmp.filePath("settings.db"), "--charts", tmp.filePath("charts"), "--data", data,
               "--chart", "US4MD81M", "--view", view, "--size", size, "--screenshot", shot, "--screenshot-after", "4"},
              env, &status);
    QVERIFY2(status == 0, qPrintable(out));
    // The program wrote the style it showed into its private runtime folder.
    const QStringList own = QDir(runtime).entryList({"navorin-styles-*"}, QDir::Dirs);
    QVERIFY2(own.size() == 1, qPrintable(own.join(',')));
    const QString style = runtime + "/" + own[0] + "/navorin-style-US4MD81M.json";
    QVERIFY2(QFileInfo::exists(style), qPrintable(out));
    const QStringList camera = view.split(',');
    const QString reference = tmp.filePath("engine.png");
    // The map fills the stage: the window less the rail down the left of a landscape window.
    const QStringList wh = size.split('x');
    const int rail = 88;
    const QString stageSize = QString::number(wh[0].toInt() - rail) + "x" + wh[1];
    out = run(tools, {"render", style, "--center", camera[0] + "," + camera[1], "--zoom", camera[2], "--size", stageSize, "--folder", data, "--out", reference},
              env, &status);
    QVERIFY2(status == 0, qPrintable(out));

    QImage whole = QImage(shot).convertToFormat(QImage::Format_RGB32);
    QImage b = QImage(reference).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!whole.isNull() && !b.isNull());
    QCOMPARE(whole.size(), QSize(b.width() + rail, b.height()));
    // The cards along the top of the chart (the chart status, the missing position) lie over
    // the map; the band below them is the map alone.
    const int top = whole.height() / 4, bottom = whole.height() * 9 / 10;
    QImage a = whole.copy(rail, top, b.width(), bottom - top);
    b = b.copy(0, top, b.width(), bottom - top);
    // First what the window shows: water, land and ink, not one flat colour.
    QMap<QRgb, int> colours;
    for (int y = 0; y < a.height(); y += 4)
      for (int x = 0; x < a.width(); x += 4) colours[a.pixel(x, y) & 0xffffff]++;
    QList<int> counts = colours.values();
    std::sort(counts.begin(), counts.end(), std::greater<int>());
    int samples = (a.width() / 4) * (a.height() / 4);
    QVERIFY2(counts.size() > 20 && counts[0] < samples * 0.8, "the window shows a chart, not a blank map");
    QVERIFY2(counts.size() > 1 && counts[1] > samples * 0.05, "at least two large areas (water and land)");
    // Then agreement: nearly all pixels alike, the rest small (antialiasing, scaled symbols).
    // The map's buttons stand along the window's right edge, over the chart: that band is left
    // out (speed chip, layers and clock buttons, zoom and follow buttons: 12 + 56 + 12 + 56 px).
    const int chartWidth = a.width() - 150;
    qint64 far = 0, total = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < chartWidth; ++x) {
        int gap = channel_gap(a.pixel(x, y), b.pixel(x, y));
        total += gap;
        if (gap > 48) ++far;
      }
    double share = double(far) / (chartWidth * a.height());
    double mean = double(total) / (chartWidth * a.height());
    qInfo("%s: %.3f%% of pixels differ by more than 48, mean channel gap %.2f", qPrintable(view), share * 100, mean);
    QVERIFY2(share < 0.01, "more than 1% of the pixels differ");
    QVERIFY2(mean < 2.0, "the pictures differ on average");
  }
};

QTEST_GUILESS_MAIN(ChartScreenshotTest)
#include "chart_screenshot_test.moc"
