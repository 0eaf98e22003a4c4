// Tides, tidal currents, sun and moon: the public face of this folder.
#pragma once

#include "tides/answers.h"
#include "tides/harmonic.h"
#include "tides/sky.h"
#include "tides/stations.h"
