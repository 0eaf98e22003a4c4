// The saved lists' search and sort as the Storage page shows them: the cases the page's own
// test does not reach (markers that go by their kind's label, unknown dates, items otherwise
// equal), and the listed names of tracks of one minute.
#include <QtTest>

#include "saved_rows.h"

using saved_rows::Kind;

namespace {

QVariantList items(std::initializer_list<QVariantMap> list) { return QVariantList(list.begin(), list.end()); }

QList<int> arranged(const QVariantList& list, Kind kind, const QString& search, const QString& by, bool up) {
  const QVariantList kinds{QVariantMap{{"id", "marker"}, {"label", "Marker"}}, QVariantMap{{"id", "fish"}, {"label", "Fish"}},
                           QVariantMap{{"id", "anchor"}, {"label", "Anchorage"}}};
  return saved_rows::arrange(*saved_rows::columnsOf(list, kind), kind, search, by, up, {kinds});
}

}  // namespace

class SavedRowsTest : public QObject {
  Q_OBJECT

 private slots:
  void arranges_data();
  void arranges();
  void keysFollowTheKind();
  void tracksOfOneMinuteAreNumbered();
};

void SavedRowsTest::arranges_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QVariantList>("list");
  QTest::addColumn<QString>("search");
  QTest::addColumn<QString>("by");
  QTest::addColumn<bool>("up");
  QTest::addColumn<QList<int>>("rows");
  const QVariantList routes = items({{{"id", "a"}, {"name", "home"}, {"saved_unix", 50}},
                                     {{"id", "b"}, {"name", "home"}, {"saved_unix", 60}},
                                     {{"id", "c"}, {"name", "aby"}, {"saved_unix", "not a time"}},
                                     {{"id", "d"}, {"name", "zeta"}},
                                     {{"id", "e"}, {"name", "Bay"}, {"saved_unix", 80}}});
  // Unknown dates count as the oldest; equal dates keep the list's order both ways.
  QTest::newRow("routes newest") << int(Kind::Routes) << routes << "" << "date" << false << QList<int>{4, 1, 0, 2, 3};
  QTest::newRow("routes oldest") << int(Kind::Routes) << routes << "" << "date" << true << QList<int>{2, 3, 0, 1, 4};
  // Letter case aside ("Bay" after "aby" whatever the locale); equal names newer first both ways.
  QTest::newRow("routes A to Z") << int(Kind::Routes) << routes << "" << "name" << true << QList<int>{2, 4, 1, 0, 3};
  QTest::newRow("routes Z to A") << int(Kind::Routes) << routes << "" << "name" << false << QList<int>{3, 1, 0, 4, 2};
  QTest::newRow("search trimmed, any case") << int(Kind::Routes) << routes << "  HOM " << "date" << false
                                            << QList<int>{1, 0};
  QTest::newRow("search finds nothing") << int(Kind::Routes) << routes << "kelp" << "name" << true << QList<int>{};
  const QVariantList markers = items({{{"icon", "fish"}, {"at_unix", 100}},
                                      {{"icon", "nope"}, {"name", "Kelp bed"}, {"at_unix", 100}},
                                      {{"icon", "anchor"}, {"at_unix", 100}},
                                      {{"icon", "nope"}, {"at_unix", 90}}});
  // Markers of one second by their place in the list, turned round with the dates.
  QTest::newRow("markers newest") << int(Kind::Markers) << markers << "" << "date" << false << QList<int>{2, 1, 0, 3};
  QTest::newRow("markers oldest") << int(Kind::Markers) << markers << "" << "date" << true << QList<int>{3, 0, 1, 2};
  // A marker without a name goes by its kind's label; an unknown kind by the first kind's.
  QTest::newRow("markers by label") << int(Kind::Markers) << markers << "" << "name" << true << QList<int>{2, 0, 1, 3};
  QTest::newRow("markers searched by label") << int(Kind::Markers) << markers << "fIsH" << "date" << false
                                             << QList<int>{0};
  QTest::newRow("nothing") << int(Kind::Tracks) << QVariantList{} << "" << "name" << false << QList<int>{};
}

void SavedRowsTest::arranges() {
  QFETCH(int, kind);
  QFETCH(QVariantList, list);
  QFETCH(QString, search);
  QFETCH(QString, by);
  QFETCH(bool, up);
  QFETCH(QList<int>, rows);
  QCOMPARE(arranged(list, static_cast<Kind>(kind), search, by, up), rows);
}

void SavedRowsTest::keysFollowTheKind() {
  const QVariantList list = items({{{"id", "x"}}, {{"id", "y"}}});
  QCOMPARE(saved_rows::columnsOf(list, Kind::Routes)->keys, (QStringList{"route:x", "route:y"}));
  QCOMPARE(saved_rows::columnsOf(list, Kind::Tracks)->keys, (QStringList{"track:x", "track:y"}));
  // Markers are addressed by their place in the core's list.
  QCOMPARE(saved_rows::columnsOf(list, Kind::Markers)->keys, (QStringList{"marker:0", "marker:1"}));
  QVERIFY(!saved_rows::kindOf("dashboards"));
}

// The listed names come from the core's own rule (its table is checked there and by the page's
// test); here, that they reach the items as "title", and only where they differ.
void SavedRowsTest::tracksOfOneMinuteAreNumbered() {
  const QString name = "Track Jan 3, 2027, 04:53";
  QVariantList tracks = items({{{"id", "2027-01-03 0453 Track"}, {"name", name}},
                               {{"id", "2027-01-03 0453 Track (3)"}, {"name", name}},
                               {{"id", "other"}, {"name", "Sunday"}}});
  saved_rows::addListedNames(tracks);
  QCOMPARE(tracks[0].toMap().contains("title"), false);
  QCOMPARE(tracks[1].toMap().value("title").toString(), name + " (3)");
  QCOMPARE(tracks[2].toMap().contains("title"), false);
}

QTEST_GUILESS_MAIN(SavedRowsTest)
#include "saved_rows_test.moc"
