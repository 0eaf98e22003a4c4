/*
 * Splits text into lines, decides whether an address counts as local, updates the progress of a
 * chart job and builds a few small outputs. The progress reporter works on a shared state and
 * takes its mutex anew for each update. It also looks the job up each time, since one absent at
 * one call may be present at the next.
 */
#include "runtime/utilities.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <charconv>
#include <cmath>

#include "base/base.h"

namespace navorin::runtime {

// Returned views point into the caller's text, which must outlive them.
std::optional<std::string_view> LineIterator::next_line() {
  if (rest_.empty()) return std::nullopt;
  auto nl = rest_.find('\n');
  std::string_view line;
  if (nl == std::string_view::npos) {
    // An unterminated last line is returned whole, so a "\r" at its end stays.
    line = rest_;
    rest_ = {};
  } else {
    line = rest_.substr(0, nl);
    rest_.remove_prefix(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  return line;
}

std::optional<IpAddress> IpAddress::parse(const std::string& text) {
  unsigned char buf[16];
  // The buffer fits both families; the byte count, 4 or 16, is what later tells them apart.
  if (::inet_pton(AF_INET, text.c_str(), buf) == 1) return IpAddress{{buf, buf + 4}};
  if (::inet_pton(AF_INET6, text.c_str(), buf) == 1) return IpAddress{{buf, buf + 16}};
  return std::nullopt;
}

std::optional<std::vector<IpAddress>> list_interface_addresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::vector<IpAddress> out;
  for (auto* p = list; p; p = p->ifa_next) {
    // An interface may come without an address, so the null test must precede the family test.
    if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET) continue;
    auto* in = reinterpret_cast<sockaddr_in*>(p->ifa_addr);
    // The address lies in network byte order, so its bytes compare directly with those from parse.
    auto* b = reinterpret_cast<const std::uint8_t*>(&in->sin_addr);
    out.push_back(IpAddress{{b, b + 4}});
  }
  ::freeifaddrs(list);
  return out;
}

bool is_local_address(const IpAddress& address, const std::vector<IpAddress>& known, bool local_counts,
                      InterfaceLister lister) {
  for (auto& k : known)
    if (k.bytes == address.bytes) return true;
  // Entries in known match even when local_counts is false; loopback and interface addresses
  // don't.
  if (!local_counts) return false;
  if (address.bytes.size() == 4 && address.bytes[0] == 127) return true;
  if (address.bytes.size() == 16) {
    static const std::vector<std::uint8_t> loop6 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return address.bytes == loop6;  // other IPv6 addresses count only when known
  }
  // Only IPv4 addresses outside 127.x.x.x get this far, so the interfaces are not listed for the
  // others.
  auto ifaces = lister();
  if (!ifaces) return false;
  for (auto& a : *ifaces)
    if (a.bytes.size() == 4 && a.bytes[0] != 127 && a.bytes == address.bytes) return true;
  return false;
}

JobProgress::JobProgress(StatePtr state, std::uint64_t total, std::uint64_t bytes_total, std::uint64_t byte_base,
                         std::shared_ptr<std::atomic<bool>> cancel)
    : state_(std::move(state)), total_(total), bytes_total_(bytes_total), base_(byte_base), cancel_(std::move(cancel)) {}

void JobProgress::set_job_progress(const std::string& phase, std::uint64_t done, std::uint64_t bytes_done,
                                   const std::string& current) {
  std::lock_guard l(state_->mutex);
  auto& job = state_->state.charts.job;
  if (!job) return;
  job->phase = phase;
  job->done = done;
  job->bytes_done = bytes_done;
  job->current = current;
  job->total = total_;
  job->bytes_total = bytes_total_;
}

void JobProgress::add_job_bytes(std::uint64_t n) {
  std::lock_guard l(state_->mutex);
  // n is a running count, not an increment: with base 100, calls with 5 and then 8 give 105 and
  // then 108.
  if (auto& job = state_->state.charts.job) job->bytes_done = base_ + n;
}

void JobProgress::set_job_bytes(std::uint64_t n, std::uint64_t m) {
  std::lock_guard l(state_->mutex);
  if (auto& job = state_->state.charts.job) {
    job->bytes_done = n;
    job->bytes_total = m;
  }
}

bool JobProgress::set_build_progress(std::uint64_t done, std::uint64_t total) {
  std::lock_guard l(state_->mutex);
  auto& job = state_->state.charts.job;
  if (job) {
    job->phase = "building";
    job->bytes_done = done;
    job->bytes_total = total;
  }
  // The answer doesn't depend on a job being present, and a null cancel flag means the build goes
  // on.
  return !(cancel_ && *cancel_);
}

std::string write_shown_ids(const std::vector<ShownTrack>& tracks) {
  std::string out;
  for (auto& t : tracks)
    if (t.shown) out += t.id + "\n";
  return out;
}

std::string write_cleared_markers(const std::vector<ClearedMarker>& markers) {
  std::string out;
  // The longest double in this notation takes 318 characters: a sign, 309 digits, the point and 7
  // decimals.
  char buf[400];
  for (auto& m : markers) {
    // Unlike the track ids, it is the markers not shown that are written.
    if (m.shown) continue;
    for (double v : {m.lat, m.lon}) {
      auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 7);
      out.append(buf, r.ptr);
      out += ' ';
    }
    // Rounds to whole seconds, halves away from zero: 1.5 becomes 2.
    out += std::to_string(static_cast<long long>(std::round(m.at_unix)));
    out += '\n';
  }
  return out;
}

// The optional first place leads, and the drives follow in their given order.
std::vector<Place> drive_places(std::optional<Place> first, const std::vector<Drive>& drives) {
  std::vector<Place> out;
  if (first) out.push_back(std::move(*first));
  for (auto& d : drives) out.push_back(Place{d.id, d.label, d.memory_card ? "sd" : "usb", d.size_bytes});
  return out;
}

}  // namespace navorin::runtime
