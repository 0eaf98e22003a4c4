// The road of one received line: the splitter that cuts a stream into lines, the dispatch
// that parses outside the lock and maps and stores under it, and the per-connection upkeep
// of the receive quality (silence, signal, data kinds, rate).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "connections/links.h"
#include "connections/status.h"
#include "vessel/vessel.h"

namespace navorin::connections {

// What the connection tasks did that leaves no trace in their statuses: gpsd looked for and
// not found, a refused Signal K connection looking for "Ask again", a "Trust it" tap for another
// certificate than the one shown. Tools and tests wait on these counts to know that a task had
// its chance to act; none of it reaches the state document.
struct LinkChecks {
  std::uint64_t gpsd_attempts = 0;  // finished attempts to reach gpsd, found or not
  std::map<std::string, std::uint64_t, std::less<>> ask_again_checks, trust_refused;  // by connection id
};

// What the connection tasks share with the core. Every pointer is behind `mutex`; the
// callbacks are called with it held.
struct LinkHost {
  std::shared_ptr<void> keep;  // keeps the pointed-to state alive
  std::mutex* mutex = nullptr;
  StatusMap* statuses = nullptr;
  vessel::VesselStore* vessel = nullptr;
  SourceRegistry* sources = nullptr;
  std::function<Json()> effective_list;   // the current effective connection list
  std::function<GateInputs()> gate;       // settings open, boat Wi-Fi name, Wi-Fi networks
  std::function<MonoTime()> mono_now;
  // The Signal K client's reach into the core; unset in tests of the other readers.
  SignalkTokens* tokens = nullptr;
  std::set<std::string>* ask_again = nullptr;  // "Ask again" taps by connection id
  std::map<std::string, std::string>* trust = nullptr;  // "Trust it" taps: id to the fingerprint shown
  LinkChecks* checks = nullptr;  // unset: nothing counted
  // Writes one member of a listed entry and stores the list when it changed. Called without
  // the lock (it takes it itself).
  std::function<void(std::string_view id, std::string_view key, const Json& value)> set_member;
  std::function<std::optional<std::string>()> host_name;
  boost::asio::any_io_executor executor;

  Statuses setters() const { return Statuses(*mutex, *statuses); }
};

inline constexpr std::size_t kLongestLine = 1024;

class LineSplitter {
 public:
  explicit LineSplitter(bool skip_first_line = false) : skip_first_(skip_first_line) {}
  // Calls on_line(line, too_long) for every complete line.
  template <typename F>
  void feed(std::string_view bytes, F&& on_line) {
    for (char c : bytes) {
      if (c == '\n') {
        if (skip_first_) {
          skip_first_ = false;
        } else if (too_long_) {
          on_line(std::string_view(), true);
        } else if (!line_.empty()) {
          on_line(std::string_view(line_), false);
        }
        line_.clear();
        too_long_ = false;
      } else if (c == '\r') {
        continue;
      } else if (line_.size() < kLongestLine) {
        line_.push_back(c);
      } else {
        too_long_ = true;
      }
    }
  }
  std::size_t held() const { return line_.size(); }

 private:
  std::string line_;
  bool too_long_ = false, skip_first_ = false;
};

// A new status ("connecting") under the connection's rank, replacing any of that id.
void register_status(const LinkHost& host, const std::string& id, const std::string& kind, const std::string& label,
                     std::optional<std::string> address);
void split_lines(const LinkHost& host, std::string_view bytes, LineSplitter& splitter, const std::string& id);
void dispatch_line(const LinkHost& host, std::string_view line, const std::string& id, bool too_long = false);
void tick_status(const LinkHost& host, std::string_view id);
// The same with the lock held, for callers that already hold it.
void tick_status_locked(LinkStatus& s, MonoTime now);
// The bookkeeping of one Signal K delta, with the lock held.
void note_delta_receipt(LinkStatus& s, const vessel::Delta& d, MonoTime now);

// Cuts a datagram at line feeds; one final carriage return per piece is dropped.
std::vector<std::string_view> datagram_lines(std::string_view datagram);

std::vector<std::string> path_value_kinds(const vessel::Delta& d);
std::string path_kind(std::string_view path);
std::vector<std::string> sentence_kinds(const marine::Parsed<marine::Sentence>& parsed);
views::GpsSignal signal_of(bool fix, std::optional<std::int64_t> satellites, std::optional<double> hdop);
std::int64_t unix_time_ms();

}  // namespace navorin::connections
