// Tile compiler and chart object index: tile maths and cutting, piece blobs, vector tiles,
// the MBTiles chart-set file, feature conversion, compilation on worker threads, and the
// object index with its queries.
#pragma once

#include "tiles/chart.h"
#include "tiles/compile.h"
#include "tiles/convert.h"
#include "tiles/encoding.h"
#include "tiles/features.h"
#include "tiles/geometry.h"
#include "tiles/mbtiles.h"
#include "tiles/meridian.h"
#include "tiles/objects.h"
#include "tiles/select.h"
