// Small services other subsystems call: line iteration over command output, the local
// address test, chart-job progress reporters and the writers of two small text files.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/state.h"

namespace navorin::runtime {

// Lines of a text: "\n" ends a line (a "\r" just before it is dropped); a text ending in
// "\n" has no empty last line.
class LineIterator {
 public:
  explicit LineIterator(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> next_line();

 private:
  std::string_view rest_;
  bool done_ = false;
};

// An IPv4 (4 bytes) or IPv6 (16 bytes) address.
struct IpAddress {
  std::vector<std::uint8_t> bytes;
  static std::optional<IpAddress> parse(const std::string& text);
};
// Interface addresses are injectable so tests never depend on this machine's network.
using InterfaceLister = std::optional<std::vector<IpAddress>> (*)();
std::optional<std::vector<IpAddress>> list_interface_addresses();
bool is_local_address(const IpAddress& address, const std::vector<IpAddress>& known, bool local_counts,
                      InterfaceLister lister = list_interface_addresses);

// Progress reporters of the chart jobs; each locks the state for its update and does
// nothing while no chart job exists.
class JobProgress {
 public:
  JobProgress(StatePtr state, std::uint64_t total, std::uint64_t bytes_total, std::uint64_t byte_base,
              std::shared_ptr<std::atomic<bool>> cancel);
  void set_job_progress(const std::string& phase, std::uint64_t done, std::uint64_t bytes_done,
                        const std::string& current);
  void add_job_bytes(std::uint64_t n);
  void set_job_bytes(std::uint64_t n, std::uint64_t m);
  // False once the job's cancel flag is raised: the build stops.
  bool set_build_progress(std::uint64_t done, std::uint64_t total);

 private:
  StatePtr state_;
  std::uint64_t total_, bytes_total_, base_;
  std::shared_ptr<std::atomic<bool>> cancel_;
};

struct ShownTrack {
  std::string id;
  bool shown = false;
};
std::string write_shown_ids(const std::vector<ShownTrack>& tracks);

struct ClearedMarker {
  double lat = 0, lon = 0, at_unix = 0;
  bool shown = true;
};
std::string write_cleared_markers(const std::vector<ClearedMarker>& markers);

struct Drive {
  std::string id, label;
  bool memory_card = false;
  std::uint64_t size_bytes = 0;
};
struct Place {
  std::string id, label, kind;
  std::uint64_t size_bytes = 0;
};
std::vector<Place> drive_places(std::optional<Place> first, const std::vector<Drive>& drives);

}  // namespace navorin::runtime
