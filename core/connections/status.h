// Connection statuses: the record behind each item of the state's "connections", the setters
// every link task reports through, and the messages those setters carry.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/system/error_code.hpp>

#include "marine/marine.h"
#include "views/views.h"

namespace navorin::connections {

using MonoTime = std::chrono::steady_clock::time_point;

// The written members come from the view record; the rest is the line dispatch's bookkeeping.
struct LinkStatus : views::ConnectionStatus {
  LinkStatus() = default;
  LinkStatus(std::string id, std::string kind, std::string label, std::optional<std::string> address,
             std::uint8_t source_number, std::uint8_t preference);

  std::optional<MonoTime> last_data, signal_time, rate_window_start;
  std::uint64_t rate_window_count = 0;
  bool rate_fresh = false;           // lines came since the last upkeep
  std::optional<MonoTime> last_bad;  // when the last unusable line came
  std::map<std::string, MonoTime> kind_times;
  marine::FastPacketAssembler n2k;
  marine::AisAssembler ais;
};
using StatusMap = std::map<std::string, LinkStatus, std::less<>>;

// An I/O failure: the system's error, and our own text where the system has none.
struct IoError {
  boost::system::error_code code;
  std::string text;  // empty: the code's own message
  std::string what() const { return text.empty() ? code.message() : text; }
};

// Forgets the GPS signal of a link that no longer delivers fixes.
void drop_signal(LinkStatus& s);

std::string reader_error_message(const IoError& error, std::string_view host, std::uint16_t port);
std::string usb_label(const std::optional<std::string>& maker, const std::vector<std::string>& kinds, bool ais);

// The setters. Each takes the lock, changes the status with that id if there still is one,
// and never creates one.
class Statuses {
 public:
  Statuses(std::mutex& lock, StatusMap& map) : lock_(lock), map_(map) {}
  void mark_silent(std::string_view id);
  void set_silent(std::string_view id);
  void clear_errors(std::string_view id);
  void set_udp_sender(std::string_view id, std::string_view sender);
  void set_udp_sender_clear(std::string_view id, std::string_view sender);
  void set_retrying_io(std::string_view id, const IoError& error, std::string_view host, std::uint16_t port);
  void set_listen_failed(std::string_view id, const IoError& error, std::uint16_t port);
  void set_retrying(std::string_view id, std::string message, std::optional<std::string> detail);
  void set_waiting(std::string_view id, std::string message);
  void set_refused(std::string_view id, std::string message);
  void set_cert_changed(std::string_view id, std::string_view host, std::string_view fingerprint);
  void set_encrypted(std::string_view id, bool on);
  void set_error(std::string_view id, std::optional<std::string> text);
  void update_usb_label(std::string_view id, const std::optional<std::string>& maker, bool ais);

 private:
  template <typename F>
  void with(std::string_view id, F f) {
    std::lock_guard l(lock_);
    auto it = map_.find(id);
    if (it != map_.end()) f(it->second);
  }
  std::mutex& lock_;
  StatusMap& map_;
};

}  // namespace navorin::connections
