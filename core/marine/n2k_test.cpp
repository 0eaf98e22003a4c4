#include <gtest/gtest.h>
#include "marine/marine.h"
TEST(Placeholder, Builds) {}
