#include <gtest/gtest.h>

#include "base/view_answers.h"

using navorin::ViewAnswers;

TEST(ViewAnswers, LateAnswersNeverWin) {
  ViewAnswers<int> s;
  EXPECT_EQ(s.ask("home"), 1u);
  auto five = s.ask("home");
  auto six = s.ask("home");
  EXPECT_TRUE(s.put("home", six, 6));
  EXPECT_FALSE(s.put("home", five, 5));
  EXPECT_EQ(*s.get("home"), 6);

  // A new ask keeps showing the old answer until its own arrives.
  auto seven = s.ask("home");
  EXPECT_EQ(*s.get("home"), 6);
  s.clear("home");
  EXPECT_FALSE(s.put("home", seven, 7));
  EXPECT_EQ(s.get("home"), nullptr);

  // Clearing a view without an entry still consumes a number; put never creates entries.
  auto before = s.next_seq();
  s.clear("tile");
  EXPECT_EQ(s.next_seq(), before + 1);
  EXPECT_FALSE(s.put("never", 1, 1));
  EXPECT_FALSE(s.seq_of("tile"));

  // A closed view does not come back.
  auto n = s.ask("tile");
  s.remove("tile");
  EXPECT_FALSE(s.put("tile", n, 1));
  EXPECT_FALSE(s.seq_of("tile"));

  // "Home" and "home" are different views; clear_all gives each entry its own number.
  auto a = s.ask("Home");
  s.put("Home", a, 1);
  before = s.next_seq();
  s.clear_all();
  EXPECT_EQ(s.next_seq(), before + s.entries().size());
  EXPECT_EQ(s.get("Home"), nullptr);
}
