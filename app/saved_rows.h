// The Storage page's saved lists, searched and sorted here rather than in script: a list of
// thousands made into script objects cost the page more than everything it shows. The
// columns are made with each list, off the window's thread; a search or sort over them gives
// the rows to show as places in the list.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

namespace saved_rows {

enum class Kind { Routes, Tracks, Markers };
// "routes", "tracks" or "markers"; none for anything else.
std::optional<Kind> kindOf(const QString& section);

// What a list is searched and sorted by, item by item in the list's order.
struct Columns {
  QStringList ids;    // routes and tracks: their ids
  QHash<QString, int> placeOf;  // and each id's place in the list (the first, were one twice)
  QStringList keys;   // the page's keys: "route:<id>", "track:<id>", "marker:<place>"
  QStringList names;  // as stored (a marker's may be empty: it goes by its kind's label)
  QStringList icons;  // markers only
  std::vector<double> dates;  // saved, started or set; 0 where unknown
};
std::shared_ptr<const Columns> columnsOf(const QVariantList& list, Kind kind);

// The kinds of marker as the window names them ({id, label}, the first the default), for the
// markers without a name of their own.
struct MarkerLabels {
  QVariantList kinds;
  QString labelOf(const QString& icon) const;
};

// The places in the list of the rows shown: the names holding `search` (trimmed, in any case),
// by date (newest first unless `up`) or by name ("name": the locale's order with letter case
// aside first, A to Z when `up`; equal names newer first either way). Markers of one date keep
// the list's order, turned round with the dates. Items otherwise equal keep the list's order.
QList<int> arrange(const Columns& columns, Kind kind, const QString& search, const QString& sortBy, bool up,
                   const MarkerLabels& labels = {});

// Tracks with the name they are listed under as "title", where it is not their stored name
// (tracks of one minute are told apart by their files' numbers, by the rule of the core's
// export).
void addListedNames(QVariantList& tracks);

}  // namespace saved_rows
