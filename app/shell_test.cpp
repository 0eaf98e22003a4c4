// The shell around the bridge: option values and folders, the single-instance guard, window
// fitting, the alarm's sounds, screen rotation and the frame counter.
#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "alarm_sound.h"
#include "app_options.h"
#include "chart_styles.h"
#include "frame_counter.h"
#include "screen_turn.h"
#include "single_instance.h"
#include "test_hooks.h"
#include "test_support.h"
#include "window_geometry.h"

namespace {

// Runs the program's own option list over the given arguments. The name "navorin" is put in front
// because parse() skips the first entry as the program's name. parse() reports a bad command line
// instead of ending the process as process() would; here that ends the run through qFatal, so only
// arguments the parser accepts can be used. The parser comes in a pointer since it can't be copied
// or moved.
std::unique_ptr<QCommandLineParser> parsedPtr(const QStringList& args) {
  auto parser = std::make_unique<QCommandLineParser>();
  parser->addOptions(navorinOptions());
  bool ok = parser->parse(QStringList{"navorin"} + args);
  if (!ok) qFatal("parse failed: %s", qPrintable(parser->errorText()));
  return parser;
}
// The parser lives only to the end of the full expression, which is enough for a call that takes
// it as an argument; a test that reads it over several statements keeps the pointer from parsedPtr
// instead. The macro is variadic because the commas inside a braced list would otherwise split it
// into several arguments.
#define parsed(...) (*parsedPtr(__VA_ARGS__))

// Reads four bytes at a byte offset, with no alignment needed and whatever the machine's byte
// order. There is no range check: at + 4 must not pass the end of the array.
std::uint32_t le32(const QByteArray& b, int at) { return qFromLittleEndian<std::uint32_t>(b.constData() + at); }
std::uint16_t le16(const QByteArray& b, int at) { return qFromLittleEndian<std::uint16_t>(b.constData() + at); }

// Makes the parent folders first, so a test can lay out a nested tree one file at a time. An
// existing file is truncated.
void writeFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, in one process, so they share
// dir_ and the environment variables. A failed QCOMPARE or QVERIFY returns from its slot at once,
// and the statements after it in that slot don't run.
class ShellTest : public QObject {
  Q_OBJECT

 private:
  // One folder for the whole run, removed together with this object. Tests that claim a settings
  // file take a subfolder of their own in it (guard, grab, peer), since the server name follows
  // from the path and a shared one would make them meet.
  QTemporaryDir dir_;
  QString aplayLog_;

 private slots:
  // Runs once, before the first test. The player must be replaced before an AlarmSound plays, or
  // the tests would look for a real one.
  void initTestCase() {
    qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
    aplayLog_ = installFakeAplay(dir_);
  }

  // ---- Options ----

  void optionList() {
    const auto options = navorinOptions();
    // The number is fixed on purpose: a new option has to change it here and in the set's size
    // below. The set holds each option's first name, so equal sizes mean that no two options share
    // one.
    QCOMPARE(options.size(), 33);
    QSet<QString> names;
    for (const auto& o : options) names.insert(o.names().constFirst());
    QCOMPARE(names.size(), 33);
  }

  // A null host marks a value that must be refused. The port follows the last colon, so "a:b:2000"
  // gives the host "a:b" and the port 2000. An empty host, a missing or non-numeric port, 0 and
  // anything above 65535 are refused.
  void nmeaValues() {
    struct Case {
      const char* value;
      const char* host;
      int port;
    };
    for (Case c : {Case{"localhost:10110", "localhost", 10110}, Case{"a:b:2000", "a:b", 2000}, Case{"h:65535", "h", 65535},
                   Case{":10110", nullptr, 0}, Case{"host:0", nullptr, 0}, Case{"host:65536", nullptr, 0},
                   Case{"host:x", nullptr, 0}, Case{"host", nullptr, 0}, Case{"host:", nullptr, 0}}) {
      auto got = parseNmea(c.value);
      if (!c.host) {
        QVERIFY2(!got, c.value);
        continue;
      }
      QVERIFY2(got, c.value);
      QCOMPARE(got->first, QString(c.host));
      QCOMPARE(got->second, c.port);
    }
  }

  void setValues() {
    // Dereferences the result unchecked, so it may only be given text that parses; the refused
    // forms are tested directly below.
    auto value = [](const char* text) { return parseSetValue(text)->second; };
    QCOMPARE(value("units.depth=feet"), QVariant(QString("feet")));
    QCOMPARE(value("boat.safety_depth=2.5").toDouble(), 2.5);
    QCOMPARE(value("boat.safety_depth=2.5").metaType().id(), QMetaType::Double);
    QCOMPARE(value("a=true"), QVariant(true));
    // Text that isn't a JSON value stays a string as it was typed, like "1,2" here and "feet"
    // above, while the bracketed [1,2] becomes a list, a quoted text loses its quotes and null
    // gives a null value.
    QCOMPARE(value("a=1,2"), QVariant(QString("1,2")));
    QCOMPARE(value("a="), QVariant(QString("")));
    QCOMPARE(value("a=\"quoted\""), QVariant(QString("quoted")));
    QCOMPARE(value("a=[1,2]").toList().size(), 2);
    QCOMPARE(value("a=null").isNull(), true);
    // The key ends at the first equals sign, so a value may contain more of them. A missing key or
    // a missing sign gives no result at all.
    QCOMPARE(parseSetValue("k=v=w")->first, QString("k"));
    QVERIFY(!parseSetValue("=x"));
    QVERIFY(!parseSetValue("novalue"));
  }

  // The result is -1 or a quarter turn brought into 0 to 270: -90 + 360 = 270 and 450 - 360 = 90.
  // A number that is no quarter turn gives -1, the value with which accelerometerSearch gets a
  // ScreenTurn that follows the sensor, but text that is no number gives the fixed rotation 0.
  void turnValues() {
    QCOMPARE(turnRotationFrom(false, ""), -1);
    QCOMPARE(turnRotationFrom(true, "45"), -1);
    QCOMPARE(turnRotationFrom(true, "-90"), 270);
    QCOMPARE(turnRotationFrom(true, "450"), 90);
    QCOMPARE(turnRotationFrom(true, "x"), 0);
    QCOMPARE(turnRotationFrom(true, "180"), 180);
  }

  // A page named on the command line wins, even beside --bench. Without one, the options tried
  // here that work on the chart lead to it, and a plain start leads to the dashboard. An empty
  // --page counts as none, so --wheel still decides.
  void startPageAndFolders() {
    QCOMPARE(startPageFrom(parsed({})), QString("dashboard"));
    QCOMPARE(startPageFrom(parsed({"--view", "47.68,-122.41,14"})), QString("chart"));
    QCOMPARE(startPageFrom(parsed({"--touch-targets"})), QString("chart"));
    QCOMPARE(startPageFrom(parsed({"--bench", "--page", "settings/units"})), QString("settings/units"));
    QCOMPARE(startPageFrom(parsed({"--wheel", "1,2", "--page", ""})), QString("chart"));

    // The order for the data and charts folders is the option, then the environment's value, then
    // a folder below the default base. They differ in a relative option: the charts folder is made
    // absolute against the current folder.
    QCOMPARE(dataFolderFrom("", "", "/opt/navorin"), QString("/opt/navorin/data"));
    QCOMPARE(dataFolderFrom("", "/env/data", "/opt/navorin"), QString("/env/data"));
    QCOMPARE(dataFolderFrom("rel", "/env/data", "/opt"), QString("rel"));  // neither made absolute nor created
    QCOMPARE(chartsFolderFrom("", "", "/home/u/.local/share/Navorin"), QString("/home/u/.local/share/Navorin/charts"));
    QCOMPARE(chartsFolderFrom("charts", "/env", "/x"), QDir::current().absoluteFilePath("charts"));
    QCOMPARE(chartsFolderFrom("", "/env/charts", "/x"), QString("/env/charts"));
    QCOMPARE(settingsFileFrom("", "/d"), QString("/d/settings.db"));
    QCOMPARE(settingsFileFrom("my.db", "/d"), QString("my.db"));
    // Empty parts are dropped. An empty prefix would match every layer id and hide the whole
    // chart.
    QCOMPARE(hiddenPrefixesFrom("a,,b,"), (QStringList{"a", "b"}));
    QVERIFY(hiddenPrefixesFrom("").isEmpty());

    // Held by pointer because the parser is read over several statements. The defaults are texts,
    // so the seconds go through wholeNumber.
    auto defaultsPtr = parsedPtr({});
    QCommandLineParser& defaults = *defaultsPtr;
    QCOMPARE(defaults.value("bench-mode"), QString("panzoom"));
    QCOMPARE(wholeNumber(defaults.value("tap-after")), 5);
    QCOMPARE(wholeNumber(defaults.value("screenshot-after")), 8);
  }

  void privateDataFolders() {
    QTemporaryDir top;
    // With this mask a plain mkdir would leave 0755, so finding 0700 below shows that the rights
    // come from makePrivateFolder and not from the environment. The mask belongs to the whole
    // process and is put back after the calls.
    mode_t old = ::umask(022);
    QString deep = top.path() + "/a/b/Navorin";
    QVERIFY(makePrivateFolder(deep));
    QVERIFY(makePrivateFolder(deep));  // already there
    ::umask(old);
    // Each level that had to be made is checked, not only the last: a parent made with the usual
    // rights would let others list what is in it.
    for (const QString& f : {top.path() + "/a", top.path() + "/a/b", deep}) {
      struct stat st {};
      QCOMPARE(::stat(QFile::encodeName(f).constData(), &st), 0);
      // The mask strips the file type bits that st_mode carries beside the rights.
      QCOMPARE(st.st_mode & 0777, 0700u);
    }
    QDir().mkdir(top.path() + "/shared");
    // Sets the rights explicitly, so that the check below doesn't depend on the umask the test was
    // started with.
    QFile(top.path() + "/shared").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ReadOther | QFile::ExeOther);
    QVERIFY(makePrivateFolder(top.path() + "/shared"));  // an existing folder keeps its rights
    QVERIFY(QFileInfo(top.path() + "/shared").permissions() & QFile::ReadOther);
    QFile plain(top.path() + "/file");
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A plain file stands where a folder would have to be, so the path can't be made; this failure
    // holds for root too, unlike one based on rights.
    QVERIFY(!makePrivateFolder(top.path() + "/file/below"));

    // True for the help options and for command lines the parser refuses, which end in a message
    // and not in a window. The list includes the program's name, as argv does.
    QVERIFY(needsNoDisplay({"navorin", "--help"}));
    QVERIFY(needsNoDisplay({"navorin", "-h"}));
    QVERIFY(needsNoDisplay({"navorin", "--help-all"}));
    QVERIFY(needsNoDisplay({"navorin", "--page", "chart", "--no-such-option"}));
    QVERIFY(needsNoDisplay({"navorin", "--page"}));  // a value missing
    QVERIFY(!needsNoDisplay({"navorin"}));
    QVERIFY(!needsNoDisplay({"navorin", "--page", "chart", "--set", "units.depth=feet"}));
  }

  // The first tap waits the given seconds and each later one 2 s more: 5000 and 7000 ms. The press
  // timestamps are counted from 1000 whatever the wait is, and step by the same 2000.
  void tapPlans() {
    auto taps = planTaps({"100,200", "300,400"}, 5);
    QCOMPARE(taps.size(), 2);
    QCOMPARE(taps[0].delayMs, 5000);
    QCOMPARE(taps[0].pressTimestamp, qint64(1000));
    QCOMPARE(taps[1].delayMs, 7000);
    QCOMPARE(taps[1].pressTimestamp, qint64(3000));
    // Malformed values are dropped before the times are given out, so the remaining tap takes the
    // first slot, 5000 ms, and not the second.
    taps = planTaps({"100", "300,400"}, 5);  // the malformed value does not count
    QCOMPARE(taps.size(), 1);
    QCOMPARE(taps[0].x, 300.0);
    QCOMPARE(taps[0].delayMs, 5000);
    // Text that is no number counts as 0, so the tap comes without a delay.
    QCOMPARE(planTaps({"10,10"}, wholeNumber("x"))[0].delayMs, 0);
  }


  // The hooks feed events to the window through Qt's input path, on their timetable.
  void inputHooks() {
    // One recorded event. For a wheel event the timestamp field holds the vertical angle delta
    // instead, so that one list can keep both kinds in the order they arrived.
    struct Seen {
      QEvent::Type type;
      QPointF at;
      quint64 timestamp;
      Qt::MouseButtons held;
    };
    class Recorder : public QObject {
     public:
      QList<Seen> seen;
      // Keeps only presses, releases, moves and wheel events, so that the list's size can be
      // compared exactly. It returns false to let each event go on to the window as usual.
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
            e->type() == QEvent::MouseMove) {
          auto* m = static_cast<QMouseEvent*>(e);
          seen.append({e->type(), m->position(), m->timestamp(), m->buttons()});
        } else if (e->type() == QEvent::Wheel) {
          auto* w = static_cast<QWheelEvent*>(e);
          seen.append({e->type(), w->position(), static_cast<quint64>(w->angleDelta().y()), w->buttons()});
        }
        return false;
      }
    };
    QQuickWindow window;
    window.resize(400, 300);
    Recorder recorder;
    window.installEventFilter(&recorder);
    auto parser = parsedPtr({"--tap-after", "0", "--drag", "0,0,200,0", "--tap", "100", "--tap", "30,40",
                             "--wheel", "400,300", "--drag-after", "1"});
    installTestHooks(&window, *parser);
    // The 25 events are the tap's press and release, the drag's press, the wheel notch, 20 moves
    // and the drag's release. In the list the moves take the places 4 to 23, with the release at
    // 24.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.seen.size(), 25, 4000);
    const auto& s = recorder.seen;
    // The tap at once (the malformed --tap does not count), press and release 80 ms apart.
    QCOMPARE(s[0].type, QEvent::MouseButtonPress);
    QCOMPARE(s[0].at, QPointF(30, 40));
    QCOMPARE(s[0].timestamp, quint64(1000));
    QCOMPARE(s[1].type, QEvent::MouseButtonRelease);
    QCOMPARE(s[1].timestamp, quint64(1080));
    QCOMPARE(s[1].held, Qt::MouseButtons());
    // Then, after --drag-after, the drag and the wheel notch.
    QCOMPARE(s[2].type, QEvent::MouseButtonPress);
    QCOMPARE(s[2].timestamp, quint64(1000));
    QCOMPARE(s[3].type, QEvent::Wheel);
    QCOMPARE(s[3].at, QPointF(400, 300));
    // 120 is one notch of a usual wheel: Qt counts the angle in eighths of a degree, and 15 × 8 =
    // 120.
    QCOMPARE(s[3].timestamp, quint64(120));  // the angle delta, recorded here
    QCOMPARE(s[13].type, QEvent::MouseMove);  // the tenth move
    // Ten of the 20 moves cover half of the 200 pixels. Their timestamps step by 20, so this one
    // has 1000 + 10 × 20 = 1200; the last move would have 1400, and the release comes 40 later.
    QCOMPARE(s[13].at, QPointF(100, 0));
    QCOMPARE(s[13].timestamp, quint64(1200));
    QCOMPARE(s[13].held, Qt::MouseButtons(Qt::LeftButton));
    QCOMPARE(s[24].type, QEvent::MouseButtonRelease);
    QCOMPARE(s[24].at, QPointF(200, 0));
    QCOMPARE(s[24].timestamp, quint64(1440));
    // A malformed drag installs nothing.
    QQuickWindow other;
    Recorder quiet;
    other.installEventFilter(&quiet);
    // The parser is a temporary that is gone at the end of this statement, while the events come
    // later from the event loop. The hooks therefore have to take what they need before they
    // return.
    installTestHooks(&other, *parsedPtr({"--tap-after", "0", "--drag", "0,0,200"}));
    // A good tap at the same moment, installed after it: once it has come, a drag would have
    // begun before it.
    installTestHooks(&other, *parsedPtr({"--tap-after", "0", "--tap", "10,20"}));
    QTRY_COMPARE_WITH_TIMEOUT(quiet.seen.size(), 2, 4000);
    for (const auto& e : quiet.seen) QCOMPARE(e.at, QPointF(10, 20));
  }

  // ---- Single-instance guard ----

  void serverNames() {
    QString a = SingleInstance::serverNameFor("/data/Settings.db");
    // The two paths differ only in the case of a letter and still give one name, so both would
    // meet at the same server.
    QCOMPARE(a, SingleInstance::serverNameFor("/data/settings.db"));
    QVERIFY(QRegularExpression("^navorin-[0-9a-f]{16}$").match(a).hasMatch());
    // A relative path is hashed in its absolute form.
    QCOMPARE(SingleInstance::serverNameFor("settings.db"),
             SingleInstance::serverNameFor(QDir::current().absoluteFilePath("settings.db")));
    QVERIFY(SingleInstance::serverNameFor("/a/settings.db") != SingleInstance::serverNameFor("/b/settings.db"));
  }

  // A settings file reached through a symbolic link (of its folder or of the file) is the
  // same file: a second window on it hands over instead of writing into it too.
  void linkedSettingsAreTheSameFile() {
    const QString real = dir_.path() + "/linked-real";
    QVERIFY(QDir().mkpath(real));
    QVERIFY(QFile::link(real, dir_.path() + "/linked-folder"));
    const QString settings = real + "/settings.db";
    const QString viaFolder = dir_.path() + "/linked-folder/settings.db";
    // The settings file doesn't exist yet at this point, so the link has to be resolved through
    // its folder. A name built from the unresolved path would differ, and both copies would claim.
    QCOMPARE(SingleInstance::serverNameFor(viaFolder), SingleInstance::serverNameFor(settings));
    SingleInstance first(settings);
    QVERIFY(first.claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    SingleInstance second(viaFolder);
    QVERIFY(!second.claim());
    // The request travels through a local socket and is read in the event loop, so the count is
    // waited for and not read at once.
    QTRY_COMPARE(shown.count(), 1);
    // Once the file is there, a link to the file itself leads to it too.
    { QFile f(settings); QVERIFY(f.open(QIODevice::WriteOnly)); }
    QVERIFY(QFile::link(settings, dir_.path() + "/linked-file.db"));
    QCOMPARE(SingleInstance::serverNameFor(dir_.path() + "/linked-file.db"), SingleInstance::serverNameFor(settings));
    // The first copy took its name before the file existed. The name must stay the same
    // afterwards, or a copy started later would look for another server and claim too.
    QCOMPARE(SingleInstance::serverNameFor(viaFolder), SingleInstance::serverNameFor(settings));
  }

  void secondCopyHandsOver() {
    QString settings = dir_.path() + "/guard/settings.db";
    SingleInstance first(settings);
    QVERIFY(first.claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    // A second copy with the same settings file does not claim: it asks the first to show.
    SingleInstance second(settings);
    QVERIFY(!second.claim());
    QTRY_COMPARE(shown.count(), 1);

    QLocalSocket client;
    client.connectToServer(first.serverName());
    QVERIFY(client.waitForConnected(1000));
    // Two lines in one write: "show" and an empty one. With the request from the second copy, that
    // makes the three counted below.
    client.write("show\n\n");
    client.flush();
    QTRY_COMPARE(shown.count(), 3);  // an empty line is a show request too
    QVERIFY(first.showWasRequested());
  }

  void grabProtocol() {
    QString settings = dir_.path() + "/grab/settings.db";
    SingleInstance server(settings);
    QVERIFY(server.claim());
    QStringList asked;
    QSignalSpy shown(&server, &SingleInstance::showRequested);

    // No handler yet: the grab fails politely.
    QLocalSocket c1;
    c1.connectToServer(server.serverName());
    QVERIFY(c1.waitForConnected(1000));
    c1.write("grab /tmp/x.png\n");
    QTRY_VERIFY(c1.canReadLine());
    QCOMPARE(c1.readLine(), QByteArray("failed: the window isn't ready or the file can't be written\n"));

    // The handler answers whether the picture was saved, and the reply line is made from that:
    // true gives "ok", while false would give a line starting with "failed: ". Installed only now,
    // so that the first client met a server without one.
    server.setGrabHandler([&](const QString& path) {
      asked.append(path);
      return true;
    });
    // A show line, then a grab whose path has trailing blanks, on one connection; "grab " alone is a show.
    QLocalSocket c2;
    c2.connectToServer(server.serverName());
    QVERIFY(c2.waitForConnected(1000));
    c2.write("show\ngrab /tmp/shot.png   \n");
    QTRY_VERIFY(c2.canReadLine());
    // A show line gets no reply, so the first line to read back is already the grab's answer. Both
    // lines came in one write, which the server has to split.
    QCOMPARE(c2.readLine(), QByteArray("ok\n"));
    QCOMPARE(asked, QStringList{"/tmp/shot.png"});
    // One request only, from c2's show line: the failed grab on the first connection didn't count
    // as one.
    QCOMPARE(shown.count(), 1);
    QLocalSocket c3;
    c3.connectToServer(server.serverName());
    QVERIFY(c3.waitForConnected(1000));
    c3.write("grab \n");
    QTRY_COMPARE(shown.count(), 2);
    QCOMPARE(asked.size(), 1);
  }

  void grabWithNoCopyRunning() {
    SingleInstance client(dir_.path() + "/nobody/settings.db");
    QElapsedTimer t;
    t.start();
    // With no server to connect to, the reply is empty, which tells this case from "ok" and
    // "failed: ...". The time limit makes sure that the caller isn't left waiting for a copy that
    // doesn't exist.
    QCOMPARE(client.grab("/tmp/x.png"), QString());
    QVERIFY(t.elapsed() < 2000);
  }

  void peersOfThisUserOnly() {
    QString settings = dir_.path() + "/peer/settings.db";
    SingleInstance server(settings);
    QVERIFY(server.claim());
    QLocalSocket client;
    client.connectToServer(server.serverName());
    QVERIFY(client.waitForConnected(1000));
    // Both ends of the connection are in this process, so the peer's user is our own. The result
    // is wider than a user id, so -1 can stand for a descriptor that can't be asked without
    // meeting a real id.
    QCOMPARE(peerUid(client.socketDescriptor()), static_cast<long long>(::getuid()));
    QCOMPARE(peerUid(-1), -1LL);
    // The socket file lets only this user in.
    QFileInfo socket(QDir::tempPath() + "/" + server.serverName());
    QVERIFY(socket.exists());
    QCOMPARE(socket.permissions() & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
  }


  // The program itself: a second start hands over to the first and ends with 0; --grab makes
  // the first save its window, replacing a file that is already there.
  void programHandsOver() {
    const QString program = qEnvironmentVariable("NAVORIN_PROGRAM");
    if (program.isEmpty()) QSKIP("NAVORIN_PROGRAM not set");
    QTemporaryDir work;
    // The program gets the caller's environment with its home, runtime, config and data folders
    // moved into the test's own, so it neither reads nor changes the user's settings. The
    // offscreen platform lets it run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", work.path());
    env.insert("XDG_RUNTIME_DIR", work.path());
    env.insert("XDG_CONFIG_HOME", work.path() + "/config");
    env.insert("XDG_DATA_HOME", work.path() + "/data");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString settings = work.path() + "/settings.db";
    const QStringList common{"--settings", settings, "--charts", work.path() + "/charts", "--data", work.path()};
    // Starts a copy with the common options and the extra ones, waits up to 20 s and returns its
    // exit code, or -1 after a crash. The output is replaced at each call that passes a place for
    // it.
    auto run = [&](const QStringList& extra, QString* out) {
      QProcess p;
      p.setProcessEnvironment(env);
      p.start(program, common + extra);
      p.waitForFinished(20000);
      if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput());
      return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, common);
    QVERIFY(first.waitForStarted());
    const QString socket = QDir::tempPath() + "/" + SingleInstance::serverNameFor(settings);
    // The socket's appearance shows that the first copy has claimed the settings file. A second
    // start before that could claim it itself and keep running.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);

    QString out;
    QCOMPARE(run({}, &out), 0);
    QCOMPARE(out, QString());
    QVERIFY(first.state() == QProcess::Running);

    const QString shot = work.path() + "/grab.png";
    QCOMPARE(run({"--grab", shot}, &out), 0);
    QCOMPARE(out, QString("grab: ok\n"));
    QFile png(shot);
    QVERIFY(png.open(QIODevice::ReadOnly));
    // The eight bytes are the signature that every PNG file starts with, so this tells a real
    // picture from an empty or half-made file.
    QCOMPARE(png.read(8), QByteArray("\x89PNG\r\n\x1a\n"));
    png.close();
    // A grab replaces the file that is there, as a user asking for it again expects; a link
    // there is replaced, not written through, and a leftover "<file>.part" doesn't stop it.
    for (const QString& before : {QStringLiteral("old words"), QStringLiteral("link"), QStringLiteral("part")}) {
      // Removing a link removes the link and not the file it points to, so each round starts clean
      // whichever state the last one left.
      QFile::remove(shot);
      const QString other = work.path() + "/other.txt";
      QFile::remove(other);
      if (before == "link") {
        QFile o(other);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write("keep me");
        o.close();
        QVERIFY(QFile::link(other, shot));
      } else {
        // For "part" the leftover lies beside the target, which itself doesn't exist; for "old
        // words" the target is there.
        QFile f(before == "part" ? shot + ".part" : shot);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old words");
      }
      QCOMPARE(run({"--grab", shot}, &out), 0);
      QCOMPARE(out, QString("grab: ok\n"));
      QFile again(shot);
      QVERIFY(again.open(QIODevice::ReadOnly));
      QCOMPARE(again.read(8), QByteArray("\x89PNG\r\n\x1a\n"));
      QVERIFY2(!QFileInfo(shot).isSymLink(), qPrintable(before));
      QVERIFY2(!QFileInfo::exists(shot + ".part"), qPrintable(before));
      if (before == "link") {
        QFile o(other);
        QVERIFY(o.open(QIODevice::ReadOnly));
        QCOMPARE(o.readAll(), QByteArray("keep me"));
      }
    }
    // A file that can't be written still says so.
    QCOMPARE(run({"--grab", work.path() + "/no-such-folder/grab.png"}, &out), 1);
    QCOMPARE(out, QString("grab: failed: the window isn't ready or the file can't be written\n"));

    // With --new-instance a copy starts beside the first (and is ended by its screenshot).
    QCOMPARE(run({"--new-instance", "--screenshot", work.path() + "/second.png", "--screenshot-after", "0"}, &out), 0);

    // The first copy would run on without this. Waiting for its end lets the QProcess be destroyed
    // after the program has stopped and before the work folder is removed.
    first.kill();
    first.waitForFinished();
  }

  // ---- Window geometry ----

  void fitting() {
    // Each area pairs the whole screen with the part that panels leave free; only "panel" differs
    // between the two, by 32 pixels at the top.
    const ScreenArea full{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)};
    const ScreenArea panel{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)};
    const ScreenArea small{QRect(0, 0, 800, 480), QRect(0, 0, 800, 480)};
    const ScreenArea right{QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)};
    struct Case {
      const char* what;
      QRect r;
      QList<ScreenArea> screens;
      int primary;
      QRect want;
    };
    // An empty rectangle gives 1280 × 800 at the free area's corner, cut to the area. A window on
    // no screen is centred on the primary one: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240.
    // One that sticks out is pushed back, not resized: 1920 - 800 = 1120. Without screens the
    // rectangle stays as it is.
    const QList<Case> cases = {
        {"first start", QRect(), {full}, 0, QRect(0, 0, 1280, 800)},
        {"panel on top", QRect(), {panel}, 0, QRect(0, 32, 1280, 800)},
        {"small screen", QRect(), {small}, 0, QRect(0, 0, 800, 480)},
        {"screen gone", QRect(5000, 100, 800, 600), {full}, 0, QRect(560, 240, 800, 600)},
        {"too big", QRect(0, 0, 3000, 2000), {full}, 0, QRect(0, 0, 1920, 1080)},
        {"kept", QRect(100, 100, 800, 600), {full}, 0, QRect(100, 100, 800, 600)},
        {"on the second screen", QRect(2000, 100, 800, 600), {full, right}, 0, QRect(2000, 100, 800, 600)},
        {"hanging off the right", QRect(1500, 100, 800, 600), {full}, 0, QRect(1120, 100, 800, 600)},
        {"no screens", QRect(1, 2, 3, 4), {}, -1, QRect(1, 2, 3, 4)},
    };
    for (const Case& c : cases) QVERIFY2(fitRect(c.r, c.screens, c.primary) == c.want, c.what);
  }


  // Restored onto this run's screen (the offscreen one), saved at quit.
  void restoreAndSave() {
    QTemporaryDir config;
    // Points the settings at a folder of this test, so that neither the stored geometry nor the
    // user's own file plays a part.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    {
      QWindow window;
      restoreWindow(&window);
      QCOMPARE(window.geometry().size(), QSize(1280, 800).boundedTo(screen->availableGeometry().size()));
      // Without a stored state the window starts full screen just when the screen is at most 1280
      // wide, so the test holds on a screen of either kind.
      QCOMPARE(window.visibility() == QWindow::FullScreen, screen->geometry().width() <= 1280);
      saveWindow(&window, QRect(10, 20, 300, 200));
    }
    QSettings stored("Navorin", "Navorin");
    QCOMPARE(stored.value("window/geometry").toRect(), QRect(10, 20, 300, 200));
    // The first window may have been saved as full screen, depending on the screen. Clearing that
    // here makes the second restore use the stored rectangle in both cases.
    stored.setValue("window/fullscreen", false);
    stored.sync();
    QWindow again;
    restoreWindow(&again);
    QCOMPARE(again.geometry(), QRect(10, 20, 300, 200));
    QVERIFY(again.visibility() != QWindow::FullScreen);
  }

  // ---- Alarm sound ----

  void wavImages() {
    AlarmSound sound(nullptr, dir_.path());
    const QByteArray& alarm = sound.alarmWav();
    const QByteArray& chime = sound.chimeWav();
    // A 44-byte header and two bytes per sample: 44 + 2 × 21168 = 42380 for the alarm and 44 + 2 ×
    // 23151 = 46346 for the chime. The RIFF size below leaves out the first 8 bytes, so it is
    // 42372 for the alarm.
    QCOMPARE(alarm.size(), 42380);
    QCOMPARE(chime.size(), 46346);
    QCOMPARE(le32(alarm, 4), 42372u);
    QCOMPARE(le32(chime, 4), 46338u);
    QCOMPARE(alarm.left(4), QByteArray("RIFF"));
    QCOMPARE(alarm.mid(8, 8), QByteArray("WAVEfmt "));
    // The format block: 16 bytes long, format 1 (plain PCM), one channel, 22050 samples a second,
    // 22050 × 2 = 44100 bytes a second, 2 bytes per sample, 16 bits.
    QCOMPARE(le32(alarm, 16), 16u);
    QCOMPARE(le16(alarm, 20), 1);
    QCOMPARE(le16(alarm, 22), 1);
    QCOMPARE(le32(alarm, 24), 22050u);
    QCOMPARE(le32(alarm, 28), 44100u);
    QCOMPARE(le16(alarm, 32), 2);
    QCOMPARE(le16(alarm, 34), 16);
    QCOMPARE(alarm.mid(36, 4), QByteArray("data"));
    QCOMPARE(le32(alarm, 40), 42336u);

    auto a = AlarmSound::alarmSamples();
    // Each half is two tones of 3528 samples, each followed by 882 of silence, and then 1764 more
    // of silence: 2 × 4410 + 1764 = 10584. Two halves make 21168 samples, or 0.96 s.
    QCOMPARE(a.size(), std::size_t(21168));
    // Tones start at 0, 0, 3528+882 and so on; sample 110 is at full gain, the last at 1/110.
    for (int start : {0, 4410, 10584, 14994}) {
      double f = (start == 0 || start == 10584) ? 880 : 1175;
      QCOMPARE(int(a[start]), 0);
      // The gain climbs over 110 samples, about 5 ms, and falls in the same way at the end, so a
      // tone has no hard edge that would click. int() cuts towards zero, as the samples do, so the
      // values must match exactly.
      QCOMPARE(int(a[start + 110]), int(0.55 * 32767 * std::sin(2 * M_PI * f * 110 / 22050)));
      QCOMPARE(int(a[start + 3527]), int(1 / 110.0 * 0.55 * 32767 * std::sin(2 * M_PI * f * 3527 / 22050)));
      QCOMPARE(int(a[start + 3528]), 0);  // silence follows
    }
    auto c = AlarmSound::chimeSamples();
    QCOMPARE(c.size(), std::size_t(23151));
    QCOMPARE(int(c[0]), 0);
    QCOMPARE(int(c[7717]), 0);  // the second note rises from 0 too
    // Sample 100 lies 44 + 2 × 100 = 244 bytes into the image. This ties the file's bytes to the
    // samples, in sign and byte order.
    QCOMPARE(qFromLittleEndian<std::int16_t>(chime.constData() + 44 + 2 * 100), c[100]);
  }

  void alarmRepeatsEvery2s() {
    QFile::remove(aplayLog_);
    QTemporaryDir folder;
    AlarmSound sound(nullptr, folder.path());
    // Started before the alarm, so the time measured can't come out shorter than the gap between
    // the two plays.
    QElapsedTimer clock;
    clock.start();
    sound.setAlarming(true);
    sound.setAlarming(true);  // a repeated request changes nothing
    QVERIFY(sound.isAlarming());
    QTRY_COMPARE(readLines(aplayLog_).size(), 1);
    QCOMPARE(readLines(aplayLog_)[0], "-q " + folder.path() + "/tidelark-alarm.wav");
    QFile wav(folder.path() + "/tidelark-alarm.wav");
    QCOMPARE(wav.size(), 42380);
    QCOMPARE(wav.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QTRY_COMPARE(readLines(aplayLog_ + ".env"), QStringList{"C /dev/null"});
    sound.chime();  // drowned by the alarm
    QTRY_COMPARE_WITH_TIMEOUT(readLines(aplayLog_).size(), 2, 5000);
    // Had the chime played, or the second request started a sound of its own, the second line
    // would have come almost at once. 50 ms are allowed for a timer that fires a little early.
    QVERIFY2(clock.elapsed() >= 1950, qPrintable(QString::number(clock.elapsed())));  // the repeat, not the chime
    sound.setAlarming(false);
    QVERIFY(!sound.isAlarming());
    sound.setAlarming(false);
    sound.chime();
    // Exactly one chime: the one asked for during the alarm was dropped and not kept for later.
    QTRY_COMPARE(readLines(aplayLog_).filter("tidelark-chime.wav").size(), 1);
  }

  void unwritableFolder() {
    WarningCapture warnings;
    AlarmSound sound(nullptr, dir_.path() + "/no/such/folder");
    QSignalSpy told(&sound, &AlarmSound::soundFailed);
    sound.setAlarming(true);
    // One failed write doesn't end the alarm. It is tried again, and the second failure switches
    // it off, which is why two warnings are counted after the wait.
    QVERIFY(sound.isAlarming());
    QCOMPARE(warnings.messages().filter("alarm: can't write").size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!sound.isAlarming(), 6000);
    QCOMPARE(warnings.messages().filter("alarm: can't write").size(), 2);
    // The user is told once, not at every retry.
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0][0].toString(), QString("The alarm can't be heard: its sound file can't be written."));
  }

  // A player that starts but can't play (no sound device: aplay ends with status 1) is told;
  // a sound that plays again makes the next failure worth telling again.
  void failingPlayer() {
    QTemporaryDir bin;
    QFile script(bin.path() + "/aplay");
    QVERIFY(script.open(QIODevice::WriteOnly));
    // A player that works leaves a mark of each sound it played.
    script.write("#!/bin/sh\n[ -e '" + bin.path().toUtf8() + "/works' ] && echo >> '" + bin.path().toUtf8() +
                 "/played' && exit 0\n"
                 "echo 'aplay: main: audio open error: No such file or directory' >&2\nexit 1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QByteArray path = qgetenv("PATH");
    // Put in front of the old path, this folder's aplay is found before the other one, while the
    // rest of the path still works. The old value is put back at the end for the tests that
    // follow.
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
    QTemporaryDir folder;
    AlarmSound sound(nullptr, folder.path());
    QSignalSpy told(&sound, &AlarmSound::soundFailed);
    sound.setAlarming(true);
    QTRY_COMPARE(told.size(), 1);
    QCOMPARE(told[0][0].toString(),
             QString("The alarm can't be heard: the sound player failed (is there a sound device?)."));
    QVERIFY(sound.isAlarming());  // it keeps trying
    // Opening for writing creates the empty file, and its mere presence makes the script succeed
    // from here on.
    QFile(bin.path() + "/works").open(QIODevice::WriteOnly);
    sound.chime();  // drowned: nothing changes
    sound.setAlarming(false);
    sound.chime();  // plays
    // The mark must be there before "works" is removed: the script looks for that file when it
    // runs, so an earlier removal could make this chime fail as well.
    QTRY_VERIFY(QFile::exists(bin.path() + "/played"));
    QFile::remove(bin.path() + "/works");
    sound.chime();
    // The success in between makes this failure news again. Without it the count would stay at 1,
    // as it does for the repeats of one failing alarm.
    QTRY_COMPARE(told.size(), 2);
    qputenv("PATH", path);
  }

  void noAplay() {
    WarningCapture warnings;
    QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir_.path().toUtf8() + "/empty-bin");
    QTemporaryDir folder;
    AlarmSound sound(nullptr, folder.path());
    QSignalSpy told(&sound, &AlarmSound::soundFailed);
    sound.setAlarming(true);
    QCOMPARE(warnings.messages().filter("alarm: aplay isn't available, no sound").size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(warnings.messages().filter("aplay isn't available").size(), 2, 6000);
    // Unlike a sound file that can't be written, a missing player leaves the alarm on. Each try
    // warns in the log, but the signal is sent once.
    QVERIFY(sound.isAlarming());
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0][0].toString(), QString("The alarm can't be heard: the sound player aplay isn't installed."));
    qputenv("PATH", path);
  }

  void privateFolder() {
    QString folder = privateTempFolder();
    QVERIFY(!folder.isEmpty());
    QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
  }


  // ---- Style preparation ----

  void styles() {
    WarningCapture warnings;
    QTemporaryDir data;
    QCOMPARE(prepareChartStyle(data.path(), data.path(), "chartset-1", {}).url, QString());
    QCOMPARE(warnings.messages().last(), "No chartset-1.mbtiles in " + data.path());
    // The content is no real chart. It only has to exist for the check to go on to the style file,
    // whose absence gives the next warning.
    writeFile(data.path() + "/chartset-1.mbtiles", "x");
    QCOMPARE(prepareChartStyle(data.path(), data.path(), "chartset-1", {}).url, QString());
    QVERIFY(warnings.messages().last().startsWith("Can't read the style "));
    writeFile(data.path() + "/chartset-1.style.json",
              "{\"version\":8,\"metadata\":{\"navorin:contours\":[2,5]},\"glyphs\":\"file://{DATA_DIR}/fonts\","
              "\"layers\":[{\"id\":\"land\",\"type\":\"fill\"},{\"id\":\"depth-area\",\"type\":\"fill\"},"
              "{\"id\":\"depth-line\",\"type\":\"line\"}]}");
    // The prefix removes "depth-area" and "depth-line", which leaves one of the document's three
    // layers; with the 5 + 3 added ones that makes 9.
    PreparedStyle prepared = prepareChartStyle(data.path(), data.path(), "chartset-1", {"depth-"});
    QVERIFY(prepared.url.startsWith("file://"));
    QVERIFY(prepared.url.endsWith("/navorin-style-chartset-1.json"));
    QCOMPARE(prepared.layers.size(), 9);  // "land", the world basemap's five and the wind layers' three
    for (const QVariant& layer : prepared.layers) QVERIFY(!layer.toMap().value("id").toString().startsWith("depth-"));
    QCOMPARE(prepared.metadata.value("navorin:contours").toArray().size(), 2);
    QFile written(prepared.url.mid(7));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains(("file://" + QFileInfo(data.path()).absoluteFilePath() + "/fonts").toUtf8()));
    QCOMPARE(written.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    PreparedStyle blank = blankStyle(data.path());
    QFile blankFile(blank.url.mid(7));
    QVERIFY(blankFile.open(QIODevice::ReadOnly));
    QJsonObject doc = QJsonDocument::fromJson(blankFile.readAll()).object();
    // The data folder is filled in, but {fontstack} and {range} must stay as they are: the map
    // renderer replaces them for each set of glyphs it loads.
    QCOMPARE(doc.value("glyphs").toString(), "file://" + QFileInfo(data.path()).absoluteFilePath() + "/fonts/{fontstack}/{range}.pbf");
    QCOMPARE(doc.value("layers").toArray().at(0).toObject().value("paint").toObject().value("background-color").toString(),
             QString("#d3d6d9"));
  }

  // ---- Screen rotation ----

  void accelerometerSearch() {
    QTemporaryDir iio;
    QCOMPARE(ScreenTurn::findAccelerometer(iio.path()), QString());
    writeFile(iio.path() + "/iio:device0/name", "ads1015\n");
    writeFile(iio.path() + "/iio:device0/in_accel_x_raw", "1\n");
    writeFile(iio.path() + "/iio:device1/name", "lis3dh-accel\n");  // names accel but has no x axis
    writeFile(iio.path() + "/other/name", "accel\n");
    // None of the three fits: device0 has an x axis but no "accel" in its name, device1 has the
    // name but no x axis, and "other" isn't an iio device folder.
    QCOMPARE(ScreenTurn::findAccelerometer(iio.path()), QString());
    writeFile(iio.path() + "/iio:device2/name", "mma8452-accel\n");
    writeFile(iio.path() + "/iio:device2/in_accel_x_raw", " 120 \n");
    writeFile(iio.path() + "/iio:device2/in_accel_y_raw", "-3\n");
    writeFile(iio.path() + "/iio:device2/in_accel_z_raw", "x\n");
    // Found although its z value is no number: the search goes by the name and the x axis file,
    // and an unreadable value shows only when readNumber gives nothing.
    QCOMPARE(ScreenTurn::findAccelerometer(iio.path()), iio.path() + "/iio:device2");
    QCOMPARE(ScreenTurn::readNumber(iio.path() + "/iio:device2/in_accel_x_raw"), std::optional<double>(120));
    QVERIFY(!ScreenTurn::readNumber(iio.path() + "/iio:device2/in_accel_z_raw"));
    QVERIFY(!ScreenTurn::readNumber(iio.path() + "/missing"));

    // Following with a sensor: a thread; fixed: none, even with the sensor there.
    ScreenTurn follow(nullptr, -1, nullptr, iio.path());
    QVERIFY(follow.following());
    ScreenTurn fixed(nullptr, 180, nullptr, iio.path());
    QVERIFY(!fixed.following());
    QCOMPARE(fixed.rotation(), 180);
    ScreenTurn none(nullptr, -1, nullptr, iio.path() + "/nothing");
    // Following was asked for, but there is no sensor, so the rotation stays at 0.
    QVERIFY(!none.following());
    QCOMPARE(none.rotation(), 0);
  }

  void rotationDecisions() {
    // The turn's clock reads this variable, so the cases set the time themselves and nothing
    // waits. It is declared before the turns because their clock refers to it.
    qint64 now = 0;
    // A fresh turn for each case, so no half-finished wait is carried over. Its sensor folder
    // doesn't exist, so no samples come but the ones handed in.
    auto turn = [&] {
      auto t = std::make_unique<ScreenTurn>(nullptr, -1, nullptr, dir_.path() + "/no-iio");
      t->setClock([&] { return now; });
      return t;
    };
    // One reading and the rotation expected right after it, so a turn that comes too early fails
    // as well as one that never comes.
    struct Sample {
      qint64 at;
      double x, y, z;
      int want;
    };
    // The turn comes with the sample 1000 ms after the first of an unbroken row: "upside down"
    // still has 0 at 999. In "flat restarts the wait" the row begins anew at 1000, so 270 comes at
    // 2000. 6 against 5 is too close to name an axis and breaks the row too. Squaring 1e308 would
    // overflow to infinity, yet that reading must still turn the screen.
    const QList<QPair<const char*, QList<Sample>>> cases = {
        {"upright stays", {{0, 0, 9.8, 0, 0}, {500, 0, 9.8, 0, 0}, {1000, 0, 9.8, 0, 0}}},
        {"turns on the third sample", {{0, 9.8, 0, 0, 0}, {500, 9.8, 0, 0, 0}, {1000, 9.8, 0, 0, 90}}},
        {"flat restarts the wait",
         {{0, -9.8, 0, 0, 0}, {500, 0, 0, 9.8, 0}, {1000, -9.8, 0, 0, 0}, {1500, -9.8, 0, 0, 0}, {2000, -9.8, 0, 0, 270}}},
        {"no clear axis", {{0, 9.8, 0, 0, 0}, {500, 6, 5, 0, 0}, {1000, 9.8, 0, 0, 0}, {1500, 9.8, 0, 0, 0}, {2000, 9.8, 0, 0, 90}}},
        {"lying flat", {{0, 3, 3, 9, 0}, {500, 3, 3, 9, 0}, {1000, 3, 3, 9, 0}}},
        {"upside down", {{0, 0, -9.8, 0, 0}, {999, 0, -9.8, 0, 0}, {1000, 0, -9.8, 0, 180}}},
        {"zero", {{0, 0, 0, 0, 0}, {500, 0, 0, 0, 0}, {1000, 0, 0, 0, 0}}},
        {"huge counts", {{0, 1e308, 1, 1, 0}, {500, 1e308, 1, 1, 0}, {1000, 1e308, 1, 1, 90}}},
    };
    for (const auto& [what, samples] : cases) {
      auto t = turn();
      for (const Sample& s : samples) {
        now = s.at;
        t->onSample(s.x, s.y, s.z);
        QVERIFY2(t->rotation() == s.want, qPrintable(QString("%1 at %2 ms: %3").arg(what).arg(s.at).arg(t->rotation())));
      }
    }
  }

  void contentItemLayout() {
    QQuickWindow window;
    window.resize(800, 480);
    ScreenTurn turn(&window, 90, nullptr);
    QQuickItem* item = window.contentItem();
    // A quarter turn swaps the sides. The item turns about its centre, so it has to be centred on
    // the window: (800 - 480) / 2 = 160 and (480 - 800) / 2 = -160. Once turned, it covers the
    // window exactly.
    QCOMPARE(item->size(), QSizeF(480, 800));
    QCOMPARE(item->position(), QPointF(160, -160));
    QCOMPARE(item->rotation(), 90.0);
    window.resize(1024, 600);
    QTRY_COMPARE(item->size(), QSizeF(600, 1024));
    // The same sum for the new size: (1024 - 600) / 2 = 212.
    QCOMPARE(item->position(), QPointF(212, -212));
  }

  // ---- Frame counter ----

  void frameRate() {
    QQuickWindow window;
    FrameCounter counter(&window, false);
    QSignalSpy changed(&counter, &FrameCounter::fpsChanged);
    QTest::qWait(20);
    // No frame has been counted, so the rate is 0, and the signal is sent all the same.
    counter.tick();
    QCOMPARE(counter.fps(), 0.0);
    QCOMPARE(changed.count(), 1);
    for (int i = 0; i < 120; ++i) counter.countFrame();
    QTest::qWait(200);
    counter.tick();
    // The 120 frames are spread over the time since the last tick, at least 200 ms, so the rate is
    // at most 120 / 0.2 = 600. A slow machine only lowers it, which is why no exact value is asked
    // for.
    QVERIFY2(counter.fps() > 0 && counter.fps() <= 600, qPrintable(QString::number(counter.fps())));
    QCOMPARE(changed.count(), 2);
  }
};

// Makes the application object before the tests run; the windows, sockets and timers in them need
// it.
QTEST_MAIN(ShellTest)
#include "shell_test.moc"
