// The main of every GoogleTest program. A program where every test that ran passed but some
// were skipped (GTEST_SKIP) exits 77, which CTest is told to report as skipped: a skip must
// not show as a pass.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  const int skipped = testing::UnitTest::GetInstance()->skipped_test_count();
  if (rc == 0 && skipped > 0) {
    std::printf("%d test%s skipped: reported to CTest as skipped (exit code 77)\n", skipped, skipped == 1 ? "" : "s");
    return 77;
  }
  return rc;
}
