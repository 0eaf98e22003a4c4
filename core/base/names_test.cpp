/*
 * Runs substitute_names over a table of inputs and expected outputs, covering repeats, capitals
 * and empty text. The unchanged rows pin the matching to exact case, and a failure prints its
 * input.
 */
#include "base/base.h"

#include <gtest/gtest.h>

namespace navorin {

TEST(SubstituteNames, Table) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Gulf of America", "Gulf of Mexico"},
      {"GULF OF AMERICA COAST", "GULF OF MEXICO COAST"},
      {"Lake America and Gulf of America", "Lake Ontario and Gulf of Mexico"},
      {"Gulf of America, Gulf of America", "Gulf of Mexico, Gulf of Mexico"},
      {"gulf of america", "gulf of america"},
      {"Gulf Of America", "Gulf Of America"},
      {"Chesapeake Bay", "Chesapeake Bay"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(substitute_names(c.in), c.out) << c.in;
}

}  // namespace navorin
