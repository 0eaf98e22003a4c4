// Data connections: the connection list and its supervisor, the readers and the line
// dispatch, the connection statuses, and the Signal K token store beside the settings file.
#pragma once

#include "connections/connection.h"
#include "connections/links.h"
#include "connections/signalk_tokens.h"
#include "connections/status.h"
