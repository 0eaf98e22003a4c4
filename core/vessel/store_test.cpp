#include <gtest/gtest.h>
#include "vessel/vessel.h"
