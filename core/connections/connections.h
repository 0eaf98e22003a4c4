// Data connections: the connection list and its supervisor, the readers and the line
// dispatch, the connection statuses, the Signal K token store beside the settings file, the
// boat network trust, and the search for sources (finder and mDNS browse).
#pragma once

#include "connections/connection.h"
#include "connections/finder.h"
#include "connections/links.h"
#include "connections/signalk_tokens.h"
#include "connections/mdns.h"
#include "connections/status.h"
#include "connections/trust.h"

// The folder's other headers, for the folders that use them (last: they build on the above).
#include "connections/find.h"
#include "connections/readers.h"
#include "connections/usb_gps.h"
#include "connections/sections.h"
