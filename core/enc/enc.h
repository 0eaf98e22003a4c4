// The ENC reader: ISO/IEC 8211 records, S-57 cells with their updates, code tables and
// attribute texts, and finished feature geometry. The only header other folders include.
#pragma once

#include "enc/codes.h"
#include "enc/features.h"
#include "enc/geometry.h"
#include "enc/iso8211.h"
#include "enc/s57_reader.h"
