// The device the program runs on: its display, drives, system status, Wi-Fi, time zone,
// pictures and places, and the programs run to reach them. The folder's public header.
#pragma once

#include "device/display.h"
#include "device/drives.h"
#include "device/pictures.h"
#include "device/places.h"
#include "device/process.h"
#include "device/system.h"
#include "device/time_zone.h"
#include "device/wifi.h"
