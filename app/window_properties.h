// The initial properties handed to the main window before it is created.
#pragma once

#include <QCommandLineParser>
#include <QObject>
#include <QVariantMap>

#include "chart_styles.h"

struct WindowStart {
  PreparedStyle fixed;  // --chart
  PreparedStyle osm;    // --bench
  PreparedStyle blank;
  QObject* chartStyles = nullptr;
  QObject* core = nullptr;
  QString startPage;
  bool touchScreen = false;
  QString settingsFile;
  QString chartsFolder;
  QString dataFolder;
};

// The 23 properties (and the build information map) in the order they are built.
QVariantMap windowProperties(const QCommandLineParser& parser, const WindowStart& start);
