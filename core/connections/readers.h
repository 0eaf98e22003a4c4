// The network readers (TCP gateway, UDP listener, local gpsd) and the links supervisor that
// keeps the running readers in step with the connection list. All are coroutines on the
// core's event loop; they retry for ever and report only through their status.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio.hpp>

#include "connections/connection.h"

namespace navorin::connections {

template <typename T>
using awaitable = boost::asio::awaitable<T>;

// The times the readers wait; tests shorten them.
struct ReaderTimes {
  std::chrono::milliseconds connect_limit{5000}, read_step{1000}, backoff_first{1000}, backoff_most{10000};
  std::chrono::milliseconds udp_first_wait{3000}, udp_quiet_end{30000}, udp_bind_retry{10000};
  std::chrono::milliseconds gpsd_connect_limit{2000}, gpsd_retry{10000};
  std::uint16_t gpsd_port = 2947;
};

awaitable<void> run_tcp_connection(LinkHost host, std::string id, std::string server, std::uint16_t port,
                                   std::string label, std::string status_kind, ReaderTimes times = {});
awaitable<void> run_udp_connection(LinkHost host, std::string id, std::uint16_t port, std::string label,
                                   ReaderTimes times = {});
awaitable<void> run_gpsd_connection(LinkHost host, ReaderTimes times = {});
// Every 0.5 s: plan, stop what is no longer wanted, keep waiting statuses and ranks, start
// what is missing.
awaitable<void> supervise_links(LinkHost host, ReaderTimes times = {});

// Waits on the task's executor; throws when the task is aborted meanwhile.
awaitable<void> sleep_for(std::chrono::milliseconds d);

}  // namespace navorin::connections
