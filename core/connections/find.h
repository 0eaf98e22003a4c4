// The network look: listens for a while for gateways that broadcast NMEA over UDP on the
// ports gateways commonly use, and records the first sender heard with its kinds of data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connections/readers.h"

namespace navorin::connections {

struct LookState {
  std::optional<MonoTime> deadline;
  std::uint64_t generation = 0;
  bool looked = false;
  struct Heard {
    std::string host;
    std::uint16_t port = 0;
    bool nmea2000 = false;
  };
  std::optional<Heard> heard;
  std::vector<std::string> data;
};

struct LookHost {
  LinkHost link;
  LookState* look = nullptr;  // behind link.mutex
  std::vector<std::uint16_t> ports{10110, 1456, 1457, 2000};
};

struct Classified {
  std::vector<std::string> kinds;
  bool nmea2000 = false;
};
std::optional<Classified> classify_datagram(std::string_view bytes, marine::FastPacketAssembler& assembler);
std::optional<Classified> classify_bytes(std::string_view bytes);

awaitable<void> run_network_look(LookHost host, std::chrono::seconds duration);
// With the lock held: the listeners notice within a second and end.
inline void stop_network_look(LookState& look) { look.deadline.reset(); }
// The kinds in the order of the kinds table.
std::vector<std::string> in_table_order(const std::vector<std::string>& kinds);

}  // namespace navorin::connections
