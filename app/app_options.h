// The program's command-line options and the small readers of their values.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

// The 33 options in the order of the help listing.
QList<QCommandLineOption> navorinOptions();

// True when the command line asks for nothing that needs a display: the help listing, or the
// listing of what is wrong with the options. Such a run takes the offscreen platform.
bool needsNoDisplay(const QStringList& arguments);
// Makes the folder with every missing parent, each new one 0700: the user's data go there.
// A folder that is already there keeps its rights.
bool makePrivateFolder(const QString& path);

// Folders: an option value, else the environment variable, else the fallback.
QString dataFolderFrom(const QString& option, const QString& environment, const QString& executableDir);
// The charts folder, made absolute (not created here).
QString chartsFolderFrom(const QString& option, const QString& environment, const QString& appDataDir);
QString settingsFileFrom(const QString& option, const QString& appDataDir);
QStringList hiddenPrefixesFrom(const QString& option);

// What is wrong with the option values that have a form (--size, --view, --page), in the words
// the program prints before it exits; empty when all are right.
QString optionValueError(const QCommandLineParser& parser);

// "chart" when any option that opens on the chart is given, else "dashboard"; --page wins.
QString startPageFrom(const QCommandLineParser& parser);

// --nmea host:port (last colon; port 1-65535); nothing for a malformed value.
std::optional<std::pair<QString, int>> parseNmea(const QString& value);
// --set key=value: the value text wrapped as a one-element JSON array, else the text itself.
std::optional<std::pair<QString, QVariant>> parseSetValue(const QString& value);
// --turn: a multiple of 90 brought into 0-359, else -1 (follow the device).
int turnRotationFrom(bool given, const QString& value);
// Whole numbers and numbers read from option texts; text that is none reads as 0.
int wholeNumber(const QString& text);
double realNumber(const QString& text);
