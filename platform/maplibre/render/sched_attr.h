// The kernel's scheduling attributes as sched_setattr and sched_getattr take them (the first
// version, 48 bytes); glibc has no wrapper for either.
#pragma once

#include <cstdint>

namespace navorin::maplibre {

struct SchedAttr {
  uint32_t size, policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime, deadline, period;  // runtime: a fair thread's own turn on the core, in ns
};
static_assert(sizeof(SchedAttr) == 48);

}  // namespace navorin::maplibre
