/*
 * Turns a saved list into parallel columns, then searches and sorts places in that list without
 * opening the items again. columnsOf fills the columns in one pass and arrange reads them by the
 * same index, so both must be given the same kind. addListedNames stands apart and writes titles
 * into the track items themselves.
 */
#include "saved_rows.h"

#include <QCollator>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "routes/routes.h"

namespace saved_rows {

std::optional<Kind> kindOf(const QString& section) {
  if (section == QLatin1String("routes")) return Kind::Routes;
  if (section == QLatin1String("tracks")) return Kind::Tracks;
  if (section == QLatin1String("markers")) return Kind::Markers;
  return std::nullopt;
}

namespace {

// A missing value, text that is no number, infinity and NaN all become 0. A NaN would compare
// unequal to everything and leave the sort without a valid order.
double dateOf(const QVariant& v) {
  bool ok = false;
  double d = v.toDouble(&ok);
  return ok && std::isfinite(d) ? d : 0;
}

}  // namespace

std::shared_ptr<const Columns> columnsOf(const QVariantList& list, Kind kind) {
  auto c = std::make_shared<Columns>();
  c->keys.reserve(list.size());
  c->names.reserve(list.size());
  c->dates.reserve(static_cast<std::size_t>(list.size()));
  const QString prefix = kind == Kind::Routes ? QStringLiteral("route:") : kind == Kind::Tracks ? QStringLiteral("track:")
                                                                                               : QStringLiteral("marker:");
  const QString dateKey = kind == Kind::Routes ? QStringLiteral("saved_unix") : kind == Kind::Tracks
                                                                                  ? QStringLiteral("start_unix")
                                                                                  : QStringLiteral("at_unix");
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QVariantMap m = list.at(i).toMap();
    if (kind != Kind::Markers) {
      const QString id = m.value(QStringLiteral("id")).toString();
      c->ids.append(id);
      // Without this check a repeated id would end up pointing at its last place instead of its
      // first.
      if (!c->placeOf.contains(id)) c->placeOf.insert(id, static_cast<int>(i));
    }
    // For markers ids stays empty, so ids.last() must not be reached. Their key is good only while
    // the list keeps its order.
    c->keys.append(prefix + (kind == Kind::Markers ? QString::number(i) : c->ids.last()));
    c->names.append(m.value(QStringLiteral("name")).toString());
    if (kind == Kind::Markers) c->icons.append(m.value(QStringLiteral("icon")).toString());
    c->dates.push_back(dateOf(m.value(dateKey)));
  }
  return c;
}

// An unknown icon takes the first kind's label; the fixed word is used only when there are no
// kinds at all.
QString MarkerLabels::labelOf(const QString& icon) const {
  for (const QVariant& k : kinds) {
    const QVariantMap m = k.toMap();
    if (m.value(QStringLiteral("id")).toString() == icon) return m.value(QStringLiteral("label")).toString();
  }
  return kinds.isEmpty() ? QStringLiteral("Marker") : kinds.first().toMap().value(QStringLiteral("label")).toString();
}

QList<int> arrange(const Columns& columns, Kind kind, const QString& search, const QString& sortBy, bool up,
                   const MarkerLabels& labels) {
  const int n = static_cast<int>(columns.names.size());
  const bool byName = sortBy == QLatin1String("name");
  const QString q = search.trimmed().toLower();
  // The names shown: a marker without one goes by its kind's label.
  auto nameAt = [&](int i) -> QString {
    const QString& name = columns.names.at(i);
    return kind == Kind::Markers && name.isEmpty() ? labels.labelOf(columns.icons.at(i)) : name;
  };
  QList<int> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i)
    if (q.isEmpty() || nameAt(i).toLower().contains(q)) rows.append(i);

  // The sign turns the order round: for dates 60 and 50, 1 * 10 < 0 is false, so 50 leads when up,
  // while -1 * 10 < 0 puts 60 first.
  const double d = up ? 1 : -1;
  // Markers of one date by their place in the list, which the core keeps oldest first.
  auto byDate = [&](int a, int b) {
    double da = columns.dates[static_cast<std::size_t>(a)], db = columns.dates[static_cast<std::size_t>(b)];
    if (da != db) return d * (da - db) < 0;
    // For routes and tracks equal dates compare as equal, and the stable sort then keeps the
    // list's order.
    return kind == Kind::Markers && d * (a - b) < 0;
  };
  if (!byName) {
    // One linear pass spares the sort when the rows are already in order.
    if (!std::is_sorted(rows.begin(), rows.end(), byDate)) std::stable_sort(rows.begin(), rows.end(), byDate);
    return rows;
  }
  QCollator collator;
  std::vector<QCollatorSortKey> lower;
  std::vector<QString> shown;
  lower.reserve(static_cast<std::size_t>(n));
  shown.reserve(static_cast<std::size_t>(n));
  // Maps a place in the list to its place in shown and lower, which hold only the rows found. If
  // rows 2 and 5 pass the search, slot[2] is 0, slot[5] is 1 and the rest stay -1.
  std::vector<int> slot(static_cast<std::size_t>(n), -1);
  for (int i : rows) {
    slot[static_cast<std::size_t>(i)] = static_cast<int>(shown.size());
    shown.push_back(nameAt(i));
    // The sort key is made once for each row, so the many comparisons of the sort need not collate
    // the text again.
    lower.push_back(collator.sortKey(shown.back().toLower()));
  }
  auto nameOrder = [&](int a, int b) {
    std::size_t x = static_cast<std::size_t>(slot[static_cast<std::size_t>(a)]);
    std::size_t y = static_cast<std::size_t>(slot[static_cast<std::size_t>(b)]);
    int c = lower[x].compare(lower[y]);
    // Names that tie in lower case, such as "Bay" and "bay", are compared once more as written.
    return c != 0 ? c : collator.compare(shown[x], shown[y]);
  };
  auto order = [&](int a, int b) {
    int c = nameOrder(a, b);
    if (c != 0) return d * c < 0;
    // Equal names: newer first, whichever way the names go.
    double da = columns.dates[static_cast<std::size_t>(a)], db = columns.dates[static_cast<std::size_t>(b)];
    if (da != db) return da > db;
    return kind == Kind::Markers && a > b;
  };
  std::stable_sort(rows.begin(), rows.end(), order);
  return rows;
}

void addListedNames(QVariantList& tracks) {
  std::vector<navorin::views::SavedTrackView> views;
  // Views are built in the tracks' order, so index i means the same track in both lists below.
  views.reserve(static_cast<std::size_t>(tracks.size()));
  for (const QVariant& t : tracks) {
    const QVariantMap m = t.toMap();
    navorin::views::SavedTrackView v;
    v.id = m.value(QStringLiteral("id")).toString().toStdString();
    v.name = m.value(QStringLiteral("name")).toString().toStdString();
    views.push_back(std::move(v));
  }
  const auto listed = navorin::routes::listed_track_names(views);
  if (listed.empty()) return;
  for (std::size_t i = 0; i < views.size(); ++i) {
    auto it = listed.find(views[i].id);
    if (it == listed.end()) continue;
    // The map is a copy; the title reaches the list only when the map is written back.
    QVariantMap m = tracks.at(static_cast<qsizetype>(i)).toMap();
    m.insert(QStringLiteral("title"), QString::fromStdString(it->second));
    tracks[static_cast<qsizetype>(i)] = m;
  }
}

}  // namespace saved_rows
