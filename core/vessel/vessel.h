// The vessel and instrument model: the store of the own vessel and the AIS targets, the
// mappings of every source onto it, the views built from it, its geometry and the catalogue.
#pragma once

#include "vessel/catalogue.h"
#include "vessel/geometry.h"
#include "vessel/mapping.h"
#include "vessel/signalk.h"
#include "vessel/store.h"
#include "vessel/views.h"
