#include "navorin_main.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QInputDevice>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app_options.h"
#include "chart_styles.h"
#include "core_bridge.h"
#include "fallback_faces.h"
#include "frame_counter.h"
#include "gpu_probe.h"
#include "graphics_api.h"
#include "maplibre/style/style.h"
#include "render_trim.h"
#include "screen_turn.h"
#include "single_instance.h"
#include "start_times.h"
#include "test_hooks.h"
#include "window_geometry.h"
#include "window_properties.h"

namespace {

[[noreturn]] void reportUncaught() {
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Uncaught exception: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "Uncaught exception of an unknown kind\n");
    }
  } else {
    std::fprintf(stderr, "Uncaught exception of an unknown kind\n");
  }
  std::fflush(stderr);
  std::abort();
}

bool hasTouchScreen() {
  const auto devices = QInputDevice::devices();
  for (const QInputDevice* d : devices)
    if (d->type() == QInputDevice::DeviceType::TouchScreen) return true;
  return false;
}

void markDrawn(QQuickWindow* window) {
  QString path = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/navorin-drawn");
  QFile::remove(path);
  auto done = std::make_shared<bool>(false);
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [path, done] {
    if (*done) return;
    *done = true;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
  });
}


// Qt warns on every look-up of the runtime folder while XDG_RUNTIME_DIR is unset (on a bare
// virtual display, twice a second): a private folder made as Qt would make it keeps standard
// error quiet.
void ensureRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const QByteArray path = QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray::number(::getuid());
  ::mkdir(path.constData(), 0700);
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
  if ((st.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0) return;
  qputenv("XDG_RUNTIME_DIR", path);
}

// The user's own folder: <data home>/Navorin. Earlier versions kept it one level deeper
// (Navorin/Navorin); a settings file there is used where it is.
QString userDataFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Navorin");
  const QString earlier = base + QStringLiteral("/Navorin");
  if (!QFileInfo::exists(base + QStringLiteral("/settings.db")) && QFileInfo::exists(earlier + QStringLiteral("/settings.db")))
    return earlier;
  return base;
}

// OpenGL ES through the graphics API the renderer wants; the help listing and option errors
// need no display: over ssh they must not end in "could not connect to display".
void prepareGraphics(int argc, char* argv[]) {
  useProgramGraphics();

  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  if (needsNoDisplay(arguments)) qputenv("QT_QPA_PLATFORM", "offscreen");
  ensureRuntimeFolder();
}

void nameApplication() {
  QGuiApplication::setApplicationName(QStringLiteral("Navorin"));
  QGuiApplication::setOrganizationName(QStringLiteral("Navorin"));
  QGuiApplication::setDesktopFileName(QStringLiteral("tidelark-navorin"));
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/tidelark-app-icon-%1.png").arg(size), QSize(), QIcon::Normal, QIcon::Off);
  QGuiApplication::setWindowIcon(icon);
}

// --grab asks the running copy for a picture of its window; the answer is the exit status.
int grabFromRunningCopy(SingleInstance* guard, const QCommandLineParser& parser) {
  QString answer = guard->grab(QFileInfo(parser.value(QStringLiteral("grab"))).absoluteFilePath());
  std::printf("grab: %s\n", answer.isEmpty() ? "no copy is running" : answer.toLocal8Bit().constData());
  std::fflush(stdout);
  return answer == QStringLiteral("ok") ? 0 : 1;
}

// The connection, settings, charts and import the options ask for; false on a malformed
// --nmea or --set (told on standard error).
bool startCore(CoreBridge* core, const QCommandLineParser& parser, const QString& settingsFile,
               const QString& chartsDir) {
  const QString nmea = parser.value(QStringLiteral("nmea"));
  if (parser.isSet(QStringLiteral("nmea")) && nmea != QStringLiteral("none")) {
    auto hostPort = parseNmea(nmea);
    if (!hostPort) {
      qCritical("--nmea wants host:port, e.g. localhost:10110 (got %s)", qPrintable(nmea));
      return false;
    }
    core->connectTcp(hostPort->first, hostPort->second);
  }
  core->settingsOpen(settingsFile);
  const QStringList sets = parser.values(QStringLiteral("set"));
  for (const QString& set : sets) {
    auto kv = parseSetValue(set);
    if (!kv) {
      qCritical("--set wants key=value, e.g. units.depth=feet (got %s)", qPrintable(set));
      return false;
    }
    core->setSetting(kv->first, kv->second);
  }
  core->chartsOpen(chartsDir);
  if (parser.isSet(QStringLiteral("import"))) core->importRead(QUrl::fromLocalFile(parser.value(QStringLiteral("import"))));
  return true;
}

// --on-screen x,y: the window opens on the screen holding that point, shown without focus.
void placeOnScreen(const QCommandLineParser& parser, QVariantMap& initial) {
  if (!parser.isSet(QStringLiteral("on-screen"))) return;
  const QStringList xy = parser.value(QStringLiteral("on-screen")).split(QLatin1Char(','), Qt::KeepEmptyParts);
  if (xy.size() != 2) return;
  if (QScreen* screen = QGuiApplication::screenAt(QPoint(wholeNumber(xy[0]), wholeNumber(xy[1])))) {
    QRect area = screen->availableGeometry();
    initial.insert(QStringLiteral("x"), area.left() + 24);
    initial.insert(QStringLiteral("y"), area.top() + 48);
    initial.insert(QStringLiteral("showLater"), true);
  }
}

// Saves the picture as path, in the format its name says, replacing what is there: the bytes go
// to a new "<path>.part" (never through a link someone left there), which then takes the name,
// so that the file is whole or not there and a link at path is replaced, not followed.
bool saveReplacing(const QImage& image, const QString& path) {
  const QByteArray format = QFileInfo(path).suffix().toLatin1();
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    if (format.isEmpty() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format.constData())) return false;
  }
  return writeFileReplacing(path, bytes, 0644, true);
}

// A second start raises this window; --grab from another copy pictures it.
void answerOtherCopies(SingleInstance* guard, QQuickWindow* window) {
  QObject::connect(guard, &SingleInstance::showRequested, window, [window] { raiseWindow(window); });
  guard->setGrabHandler([window](const QString& path) {
    QImage image = window->grabWindow();
    return !image.isNull() && saveReplacing(image, path);
  });
  if (guard->showWasRequested()) raiseWindow(window);
}

// Size and place, the GPU probe, the frame counter, the screen turn and the test hooks.
void fitWindow(QQuickWindow* window, const QCommandLineParser& parser, QGuiApplication& app) {
  const bool eglfs = QGuiApplication::platformName() == QStringLiteral("eglfs");
  if (!eglfs && !parser.isSet(QStringLiteral("size")) && !parser.isSet(QStringLiteral("screenshot"))) restoreWindow(window);
  if (parser.isSet(QStringLiteral("fullscreen"))) window->setVisibility(QWindow::FullScreen);

  installGpuProbe(window);
  installRenderTrim(window);
  if (eglfs) markDrawn(window);

  auto* frames = new FrameCounter(window, parser.isSet(QStringLiteral("bench")), &app);
  window->setProperty("frameCounter", QVariant::fromValue<QObject*>(frames));
  new ScreenTurn(window, turnRotationFrom(parser.isSet(QStringLiteral("turn")), parser.value(QStringLiteral("turn"))), &app);

  installTestHooks(window, parser);
}

}  // namespace

int navorinMain(int argc, char* argv[]) {
  noteStartStep("main");
  std::set_terminate(reportUncaught);
  prepareGraphics(argc, argv);
  QGuiApplication app(argc, argv);
  // Qt's own pool (its image conversions and scaling, the map's data made ready) keeps its
  // threads. Ended after 30 s idle, on every page without a chart, new ones began on fresh
  // allocator pages, one about every minute, and the still pages' memory grew with them.
  QThreadPool::globalInstance()->setExpiryTimeout(-1);
  noteStartStep("application");
  nameApplication();

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOptions(navorinOptions());
  parser.process(app);
  if (const QString error = optionValueError(parser); !error.isEmpty()) {
    // The same words and status as the parser's own refusals.
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }

  const QString appData = userDataFolder();
  const QString dataDir = dataFolderFrom(parser.value(QStringLiteral("data")), qEnvironmentVariable("NAVORIN_DATA"),
                                         QCoreApplication::applicationDirPath());
  // The settings, and the reports and tokens beside them, are the user's own.
  if (parser.value(QStringLiteral("settings")).isEmpty()) makePrivateFolder(appData);
  const QString settingsFile = settingsFileFrom(parser.value(QStringLiteral("settings")), appData);

  auto* guard = new SingleInstance(settingsFile, &app);
  if (parser.isSet(QStringLiteral("grab"))) return grabFromRunningCopy(guard, parser);
  if (!parser.isSet(QStringLiteral("new-instance")) && !guard->claim()) return 0;

  const QString chartsDir = chartsFolderFrom(parser.value(QStringLiteral("charts")), qEnvironmentVariable("NAVORIN_CHARTS"), appData);
  if (parser.value(QStringLiteral("charts")).isEmpty() && qEnvironmentVariable("NAVORIN_CHARTS").isEmpty())
    makePrivateFolder(appData);
  QDir().mkpath(chartsDir);
  const QStringList hidden = hiddenPrefixesFrom(parser.value(QStringLiteral("hide")));
  // Prepared styles live in a private folder of their own and name tile sets, sprites and
  // fonts in these two; the map reads nothing outside them.
  navorin::maplibre::add_known_folder(QDir(dataDir).absolutePath().toStdString());
  navorin::maplibre::add_known_folder(QDir(chartsDir).absolutePath().toStdString());

  PreparedStyle fixed;
  if (parser.isSet(QStringLiteral("chart"))) {
    fixed = prepareChartStyle(dataDir, dataDir, parser.value(QStringLiteral("chart")), hidden);
    if (fixed.url.isEmpty()) return 1;
  }
  PreparedStyle osm;
  if (parser.isSet(QStringLiteral("bench"))) osm = prepareChartStyle(dataDir, dataDir, QString(), hidden);
  const PreparedStyle blank = blankStyle(dataDir);

  auto* styles = new ChartStyles(dataDir, chartsDir, &app);
  const QString startPage = startPageFrom(parser);
  noteStartStep("styles");
  auto* core = new CoreBridge(&app);
  if (!startCore(core, parser, settingsFile, chartsDir)) return 1;
  noteStartStep("core");

  const bool touch = hasTouchScreen();
  keepFallbackFaces();
  auto engine = std::make_unique<QQmlApplicationEngine>();
  // Qt 6.4 does not look in the resource prefix of our own module by itself.
  engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
  WindowStart start{fixed, osm, blank, styles, core, startPage, touch, settingsFile, chartsDir, dataDir};
  QVariantMap initial = windowProperties(parser, start);
  placeOnScreen(parser, initial);

  engine->setInitialProperties(initial);
  QObject::connect(engine.get(), &QQmlApplicationEngine::objectCreated, engine.get(), [](QObject* root, const QUrl&) {
    noteStartStep("window-created");
    noteFirstFrame(qobject_cast<QQuickWindow*>(root));
  });
  // Qt 6.4 has no loadFromModule: the module's files sit under its resource prefix.
  engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Navorin/Main.qml")));
  if (engine->rootObjects().isEmpty()) return 1;

  auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
  if (!window) return 1;
  if (window->property("showLater").toBool()) {
    window->setProperty("_q_showWithoutActivating", true);
    window->show();
  }
  answerOtherCopies(guard, window);
  fitWindow(window, parser, app);
  noteStartStep("event-loop");

  int status = app.exec();
  // Commands still queued (a setting changed just before quitting) are applied and the core's
  // stop sequence runs; then no destructor runs.
  if (!core->finish(10000)) std::fprintf(stderr, "The core did not stop within 10 s; ending anyway.\n");
  std::fflush(nullptr);
  std::_Exit(status);
}
