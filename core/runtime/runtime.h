// The core runtime: the boundary, the shared state, the command loop and its tools.
#pragma once

#include "runtime/clock.h"
#include "runtime/core.h"
#include "runtime/document.h"
#include "base/base.h"
#include "runtime/navigation.h"
#include "records/records.h"
#include "runtime/services.h"
#include "runtime/state.h"
#include "runtime/tasks.h"
#include "runtime/views.h"
