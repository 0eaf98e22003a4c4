// Data connections. For now: the Signal K token store beside the settings file.
#pragma once

#include "connections/signalk_tokens.h"
