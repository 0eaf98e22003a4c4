/*
 * Checks the project's SQLite wrapper against real in-memory databases, each test working on its
 * own fresh table t. Statements are prepared from a Database, given values by position, run or
 * stepped, and then read back by column. Failures come back as results that carry a message, so
 * the tests look into the message as well as the outcome. Transactions are judged by the row count
 * left behind.
 */
#include "sqlite/sqlite.h"

#include <gtest/gtest.h>

namespace navorin::sqlite {
namespace {

// SQLite gives every ":memory:" connection a database of its own, so no rows pass from one test to
// another. The Database is moved out of the open result to the caller.
Database memory() {
  auto db = Database::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(db) << db.message();
  EXPECT_TRUE(db->exec("CREATE TABLE t (a INTEGER, b REAL, c TEXT, d BLOB)"));
  return std::move(*db);
}

TEST(Sqlite, ValuesOfEveryKindReadBack) {
  auto db = memory();
  auto insert = db.prepare("INSERT INTO t VALUES (?1, ?2, ?3, ?4)");
  ASSERT_TRUE(insert);
  ASSERT_TRUE(insert->bind(1, std::int64_t{-7}));
  ASSERT_TRUE(insert->bind(2, 2.5));
  ASSERT_TRUE(insert->bind(3, std::string_view("é")));
  // The explicit length 2 is needed because the blob starts with a zero byte, at which a plain C
  // string would end.
  ASSERT_TRUE(insert->bind_blob(4, std::string_view("\0\1", 2)));
  ASSERT_TRUE(insert->run());
  // run() left the statement reset with no bindings: a second run stores NULLs.
  ASSERT_TRUE(insert->run());

  auto select = db.prepare("SELECT a, b, c, d FROM t ORDER BY rowid");
  ASSERT_TRUE(select);
  ASSERT_TRUE(*select->step());
  EXPECT_EQ(select->column_type(0), SQLITE_INTEGER);
  EXPECT_EQ(select->column_int(0), -7);
  EXPECT_EQ(select->column_double(1), 2.5);
  EXPECT_EQ(select->column_text(2), "é");
  EXPECT_EQ(select->column_blob(3), std::string_view("\0\1", 2));
  // Second row by rowid, the one stored by the run without bindings.
  ASSERT_TRUE(*select->step());
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(select->column_is_null(c));
  EXPECT_FALSE(*select->step());
}

TEST(Sqlite, FailedBindIsReportedByTheNextStepUntilReset) {
  auto db = memory();
  auto insert = db.prepare("INSERT INTO t (a) VALUES (?1)");
  ASSERT_TRUE(insert);
  // The statement has only ?1, so index 5 is out of range and SQLite refuses it.
  auto bound = insert->bind(5, std::int64_t{1});
  ASSERT_FALSE(bound);
  EXPECT_NE(bound.error().message.find("range"), std::string::npos) << bound.error().message;
  auto r = insert->run();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), bound.error().message);
  // The failed run must not have stored a row with a NULL in place of the refused value.
  EXPECT_EQ(*db.query_int("SELECT count(*) FROM t"), 0);
  // run() reset the statement, so the next use starts clean.
  ASSERT_TRUE(insert->bind(1, std::int64_t{1}));
  EXPECT_TRUE(insert->run());
  EXPECT_EQ(*db.query_int("SELECT count(*) FROM t"), 1);
}

TEST(Sqlite, ErrorsCarrySqliteMessages) {
  auto db = memory();
  auto bad = db.prepare("SELECT nothing FROM t");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.message().find("nothing"), std::string::npos) << bad.message();
  auto ex = db.exec("INSERT INTO missing VALUES (1)");
  ASSERT_FALSE(ex);
  EXPECT_NE(ex.message().find("missing"), std::string::npos) << ex.message();
  auto none = Database::open("/nonexistent-folder/x.db", SQLITE_OPEN_READONLY);
  ASSERT_FALSE(none);
  EXPECT_FALSE(none.message().empty());
}

TEST(Sqlite, TransactionRollsBackUnlessCommitted) {
  auto db = memory();
  {
    // Declared in an inner block so that its destructor, without a commit, ends the transaction
    // before the checks below.
    auto tx = Transaction::begin(db);
    ASSERT_TRUE(tx);
    EXPECT_TRUE(db.in_transaction());
    ASSERT_TRUE(db.exec("INSERT INTO t (a) VALUES (1)"));
  }
  EXPECT_FALSE(db.in_transaction());
  EXPECT_EQ(*db.query_int("SELECT count(*) FROM t"), 0);
  auto tx = Transaction::begin(db);
  ASSERT_TRUE(tx);
  ASSERT_TRUE(db.exec("INSERT INTO t (a) VALUES (1)"));
  ASSERT_TRUE(tx->commit());
  EXPECT_EQ(*db.query_int("SELECT count(*) FROM t"), 1);
}

}  // namespace
}  // namespace navorin::sqlite
