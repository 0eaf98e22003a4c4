// A wall clock that starts at one moment, for a test whose findings hang on the time of day
// (which hour labels lie where, sun and tide): linked into the test, these stand in front of the
// C library's for the whole process (Qt, QML's Date and the core). When NAVORIN_FIXED_CLOCK
// (seconds since 1970) is set, the wall clock reads that moment at the first call and goes on
// from there with the monotonic clock, so that what measures time by the wall clock (the tiles'
// turns to paint, staleness) still sees it pass.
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

using ClockGetTime = int (*)(clockid_t, struct timespec*);

// The fixed moment plus the monotonic time since the first reading, in nanoseconds.
long long nowNanos() {
  static const auto next = real<ClockGetTime>("clock_gettime");
  auto mono = [] {
    struct timespec m {};
    next(CLOCK_MONOTONIC, &m);
    return static_cast<long long>(m.tv_sec) * 1000000000LL + m.tv_nsec;
  };
  static const long long start = mono();
  return fixedSeconds() * 1000000000LL + (mono() - start);
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t id, struct timespec* ts) noexcept {
  static const auto next = real<ClockGetTime>("clock_gettime");
  if ((id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE) && fixedSeconds() >= 0) {
    const long long n = nowNanos();
    ts->tv_sec = static_cast<time_t>(n / 1000000000LL);
    ts->tv_nsec = static_cast<long>(n % 1000000000LL);
    return 0;
  }
  return next(id, ts);
}

int gettimeofday(struct timeval* tv, void* tz) noexcept {
  static const auto next = real<int (*)(struct timeval*, void*)>("gettimeofday");
  if (fixedSeconds() >= 0) {
    const long long n = nowNanos();
    tv->tv_sec = static_cast<time_t>(n / 1000000000LL);
    tv->tv_usec = static_cast<suseconds_t>((n % 1000000000LL) / 1000);
    return 0;
  }
  return next(tv, tz);
}

time_t time(time_t* out) noexcept {
  static const auto next = real<time_t (*)(time_t*)>("time");
  if (fixedSeconds() < 0) return next(out);
  const auto t = static_cast<time_t>(nowNanos() / 1000000000LL);
  if (out) *out = t;
  return t;
}
}
