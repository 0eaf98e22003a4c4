#include "allocator_census.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <map>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

// mimalloc 2.0's segments on a 64-bit machine: 32 MiB, aligned to their size, each opening with
// a header whose fields sit at these offsets. Checked against a segment of our own before any
// other is read, and the census is off when they do not hold (another version of the library).
constexpr std::uintptr_t kSegment = std::uintptr_t(32) << 20;
constexpr std::size_t kSlice = 64 << 10;
constexpr std::size_t kCookieAt = 216, kSlicesAt = 224, kThreadAt = 256;

struct Mapping {
  std::uintptr_t lo, hi;
  bool readable;
};

std::vector<Mapping> mappings() {
  std::vector<Mapping> out;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long lo = 0, hi = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &lo, &hi, perms) == 3) out.push_back({lo, hi, perms[0] == 'r'});
  }
  return out;
}

// Other threads map and unmap memory while the census runs, so nothing is read in place: the
// kernel copies it, and memory gone since the mappings were listed is an error, not a crash.
bool copyOut(std::uintptr_t at, void* out, std::size_t bytes) {
  iovec local{out, bytes}, remote{reinterpret_cast<void*>(at), bytes};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(bytes);
}

struct Header {
  std::uintptr_t cookie = 0, thread = 0;
  std::size_t slices = 0;
};

bool header(std::uintptr_t segment, Header& h) {
  unsigned char raw[kThreadAt + sizeof(std::uintptr_t)];
  if (!copyOut(segment, raw, sizeof raw)) return false;
  std::memcpy(&h.cookie, raw + kCookieAt, sizeof h.cookie);
  std::memcpy(&h.slices, raw + kSlicesAt, sizeof h.slices);
  std::memcpy(&h.thread, raw + kThreadAt, sizeof h.thread);
  return true;
}

struct Layout {
  bool holds = false;
  std::uintptr_t cookie_key = 0;  // a segment's cookie is its address xor this
  int tid_at = -1;                // where glibc's thread record keeps the kernel's thread id
};

const Layout& layout() {
  static const Layout found = [] {
    Layout l;
    // Only mimalloc 2.0's headers are known; with another allocator nothing is read.
    using Version = int (*)();
    auto version = reinterpret_cast<Version>(dlsym(RTLD_DEFAULT, "mi_version"));
    if (!version || version() < 200 || version() >= 300) return l;
    void* probe = std::malloc(64);
    std::uintptr_t own = reinterpret_cast<std::uintptr_t>(probe) & ~(kSegment - 1);
    auto self = reinterpret_cast<std::uintptr_t>(pthread_self());
    Header h;
    if (header(own, h) && h.slices == kSegment / kSlice && h.thread == self) {
      l.holds = true;
      l.cookie_key = h.cookie ^ own;
    }
    std::free(probe);
    // mimalloc names a segment's thread by its thread pointer, glibc's record of the thread.
    auto me = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t tid = 0;
    for (int at = 0; at < 4096 && copyOut(self + at, &tid, sizeof tid); at += 4)
      if (tid == me) {
        l.tid_at = at;
        break;
      }
    return l;
  }();
  return found;
}

std::string threadName(std::uintptr_t thread, int tid_at) {
  if (thread == 0) return "abandoned";
  pid_t tid = 0;
  if (tid_at < 0 || !copyOut(thread + tid_at, &tid, sizeof tid)) return "ended";
  std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  return std::getline(comm, name) && !name.empty() ? name : "ended";
}

}  // namespace

QByteArray allocatorPagesByThread() {
  const Layout& l = layout();
  if (!l.holds) return {};
  auto maps = mappings();
  struct Owner {
    double mib = 0;
    std::set<std::uintptr_t> threads;
  };
  std::map<std::string, Owner> owners;
  std::map<std::uintptr_t, std::string> names;  // by thread pointer, looked up once a census
  std::vector<unsigned char> pages;
  double total = 0;
  const long page = sysconf(_SC_PAGESIZE);
  for (const Mapping& m : maps) {
    // The allocator's segments lie in readable private memory; reserved address space runs to
    // terabytes and is passed over.
    if (!m.readable || m.hi - m.lo > (std::uintptr_t(1) << 36)) continue;
    for (std::uintptr_t s = (m.lo + kSegment - 1) & ~(kSegment - 1); s + 4096 <= m.hi; s += kSegment) {
      Header h;
      if (!header(s, h) || (h.cookie ^ s) != l.cookie_key) continue;
      std::size_t span = h.slices * kSlice;
      if (h.slices == 0 || s + span > m.hi) span = m.hi - s;  // a huge block's segment may run on
      pages.resize(span / static_cast<std::size_t>(page));
      if (mincore(reinterpret_cast<void*>(s), span, pages.data()) != 0) continue;
      double mib = 0;
      for (unsigned char p : pages) mib += p & 1;
      mib *= static_cast<double>(page) / (1 << 20);
      auto [name, fresh] = names.try_emplace(h.thread);
      if (fresh) name->second = threadName(h.thread, l.tid_at);
      Owner& o = owners[name->second];
      o.mib += mib;
      o.threads.insert(h.thread);
      total += mib;
    }
  }
  std::vector<std::pair<std::string, Owner>> most(owners.begin(), owners.end());
  std::sort(most.begin(), most.end(), [](auto& a, auto& b) { return a.second.mib > b.second.mib; });
  QString out = QString::asprintf("; the allocator's resident pages by thread, %.1f MiB:", total);
  for (std::size_t i = 0; i < most.size(); ++i) {
    const auto& [name, o] = most[i];
    out += QString::asprintf("%s %s", i ? "," : "", name.c_str());
    if (o.threads.size() > 1 && name != "abandoned") out += QString::asprintf(" x%zu", o.threads.size());
    out += QString::asprintf(" %.2f", o.mib);
  }
  return out.toUtf8();
}
