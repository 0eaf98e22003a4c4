/*
 * Gathers command-line options, prepared chart styles, object pointers and build details into the
 * one map that the QML window is created from. Values come from the parser or from WindowStart,
 * and nothing is kept between calls. The keys must match the property names declared in Main.qml.
 * The object pointers are passed on without ownership, so the caller keeps them alive as long as
 * the window uses them.
 */
#include "window_properties.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QSysInfo>
#include <cmath>

#include "app_options.h"

#ifndef NAVORIN_VERSION
// These fallbacks serve a build that defines no values. A build that does must define quoted
// strings, because QStringLiteral below accepts only a literal.
#define NAVORIN_VERSION "0.0.0"
#endif
#ifndef NAVORIN_COMMIT
#define NAVORIN_COMMIT "00000000"
#endif
#ifndef NAVORIN_COMMIT_DATE
#define NAVORIN_COMMIT_DATE "1970-01-01"
#endif

namespace {
// An invalid QVariant means the style has no such key, which lets the caller leave the property
// out of the map altogether.
QVariant metadataValue(const PreparedStyle& style, const char* key) {
  auto it = style.metadata.find(QLatin1String(key));
  if (it == style.metadata.end()) return QVariant();
  return it->toVariant();
}
}  // namespace

QVariantMap windowProperties(const QCommandLineParser& parser, const WindowStart& start) {
  QVariantMap initial;
  const double nan = std::nan("");
  initial.insert(QStringLiteral("fixedStyleUrl"), start.fixed.url);
  if (QVariant v = metadataValue(start.fixed, "navorin:contours"); v.isValid()) initial.insert(QStringLiteral("fixedContours"), v);
  if (QVariant v = metadataValue(start.fixed, "navorin:bounds"); v.isValid()) initial.insert(QStringLiteral("fixedBounds"), v);
  initial.insert(QStringLiteral("osmStyleUrl"), start.osm.url);
  initial.insert(QStringLiteral("blankStyleUrl"), start.blank.url);
  initial.insert(QStringLiteral("chartStyles"), QVariant::fromValue<QObject*>(start.chartStyles));
  initial.insert(QStringLiteral("startView"), parser.value(QStringLiteral("view")));
  initial.insert(QStringLiteral("paletteChangeTo"), parser.value(QStringLiteral("palette-change")));
  // NaN stands for an option that was not given, because 0 is a value that can be asked for.
  initial.insert(QStringLiteral("safetyChangeTo"),
                 parser.isSet(QStringLiteral("safety-change")) ? realNumber(parser.value(QStringLiteral("safety-change"))) : nan);
  // Given in hours and handed on in seconds: 1.5 becomes 5400.
  initial.insert(QStringLiteral("timeShiftTo"),
                 parser.isSet(QStringLiteral("time-shift")) ? realNumber(parser.value(QStringLiteral("time-shift"))) * 3600 : nan);
  initial.insert(QStringLiteral("bench"), parser.isSet(QStringLiteral("bench")));
  // A screenshot run counts as scripted unless one of its --set options mentions
  // app.notice_accepted. The search looks for the name within the joined values, whatever value it
  // is set to.
  initial.insert(QStringLiteral("scripted"), parser.isSet(QStringLiteral("screenshot")) &&
                                                 !parser.values(QStringLiteral("set")).join(QLatin1Char(' ')).contains(QStringLiteral("app.notice_accepted")));
  initial.insert(QStringLiteral("openChartsAtStart"), parser.isSet(QStringLiteral("open-charts")));
  initial.insert(QStringLiteral("getChartsAtStart"), parser.isSet(QStringLiteral("charts-get")));
  initial.insert(QStringLiteral("startPage"), start.startPage);
  initial.insert(QStringLiteral("startSize"), parser.value(QStringLiteral("size")));
  initial.insert(QStringLiteral("benchMode"), parser.value(QStringLiteral("bench-mode")));
  initial.insert(QStringLiteral("keyboardAlways"), parser.isSet(QStringLiteral("keyboard")));
  initial.insert(QStringLiteral("touchScreen"), start.touchScreen);
  initial.insert(QStringLiteral("touchTargets"), parser.isSet(QStringLiteral("touch-targets")));
  // System file dialogs are used on Windows only, and --in-app-files turns them off there too.
  initial.insert(QStringLiteral("fileDialogs"),
                 QSysInfo::productType() == QStringLiteral("windows") && !parser.isSet(QStringLiteral("in-app-files")));
  initial.insert(QStringLiteral("core"), QVariant::fromValue<QObject*>(start.core));
  // The Qt entry is the version of the library loaded at run time, not the one compiled against.
  // The data folder may be given as a relative path, so it is made absolute against the current
  // directory.
  initial.insert(QStringLiteral("buildInfo"),
                 QVariantMap{{QStringLiteral("version"), QStringLiteral(NAVORIN_VERSION)},
                             {QStringLiteral("commit"), QStringLiteral(NAVORIN_COMMIT)},
                             {QStringLiteral("commitDate"), QStringLiteral(NAVORIN_COMMIT_DATE)},
                             {QStringLiteral("qt"), QString::fromLatin1(qVersion())},
                             {QStringLiteral("platform"), QGuiApplication::platformName()},
                             {QStringLiteral("os"), QSysInfo::prettyProductName()},
                             {QStringLiteral("settingsFile"), QDir::toNativeSeparators(start.settingsFile)},
                             {QStringLiteral("chartsFolder"), QDir::toNativeSeparators(start.chartsFolder)},
                             {QStringLiteral("dataFolder"), QDir::toNativeSeparators(QFileInfo(start.dataFolder).absoluteFilePath())}});

  return initial;
}
