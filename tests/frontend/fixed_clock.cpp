// A wall clock that stands still, for a test whose findings hang on the time of day (which hour
// labels lie where, sun and tide): linked into the test, these stand in front of the C
// library's for the whole process (Qt, QML's Date and the core), and give the moment in
// NAVORIN_FIXED_CLOCK (seconds since 1970) when it is set. Timers run on the monotonic clock and
// go on as before.
#include <dlfcn.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>

namespace {

long long fixedSeconds() {
  static const long long at = [] {
    const char* v = std::getenv("NAVORIN_FIXED_CLOCK");
    return v && *v ? std::atoll(v) : -1LL;
  }();
  return at;
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t id, struct timespec* ts) noexcept {
  static const auto next = real<int (*)(clockid_t, struct timespec*)>("clock_gettime");
  if ((id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE) && fixedSeconds() >= 0) {
    ts->tv_sec = static_cast<time_t>(fixedSeconds());
    ts->tv_nsec = 0;
    return 0;
  }
  return next(id, ts);
}

int gettimeofday(struct timeval* tv, void* tz) noexcept {
  static const auto next = real<int (*)(struct timeval*, void*)>("gettimeofday");
  if (fixedSeconds() >= 0) {
    tv->tv_sec = static_cast<time_t>(fixedSeconds());
    tv->tv_usec = 0;
    return 0;
  }
  return next(tv, tz);
}

time_t time(time_t* out) noexcept {
  static const auto next = real<time_t (*)(time_t*)>("time");
  if (fixedSeconds() < 0) return next(out);
  const auto t = static_cast<time_t>(fixedSeconds());
  if (out) *out = t;
  return t;
}
}
