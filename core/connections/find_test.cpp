// The network look on 127.0.0.1 with ports of the test's own choosing.
#include <gtest/gtest.h>

#include "connections/find.h"

namespace navorin::connections {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Port 0 lets the system choose. The socket closes on return, which leaves the number free for the
// look to bind.
std::uint16_t free_udp_port() {
  asio::io_context io;
  asio::ip::udp::socket s(io, asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), 0));
  return s.local_endpoint().port();
}

TEST(NetworkLook, ClassifiesDatagrams) {
  marine::FastPacketAssembler a;
  // The expected kinds hold no wind, so the second sentence must add nothing to the first one's
  // three.
  auto c = classify_datagram(
      "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n$IIVWR,045,L,10.0,N,,,,*00\r\n", a);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->nmea2000);
  EXPECT_EQ(in_table_order(c->kinds), (std::vector<std::string>{"position", "course", "speed"}));
  auto n = classify_bytes("12:00:00.000 R 09F80101 00 00 00 00 00 00 00 00\n");
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->nmea2000);
  // The first line is valid text but no sentence, the second is not UTF-8; neither counts, so
  // there is no result.
  EXPECT_FALSE(classify_bytes("hello there\n\xff\xfe\n"));
}

// Runs the look on one thread in short slices of io, so the test can send datagrams and inspect
// the state between them.
TEST(NetworkLook, RecordsTheFirstSenderOnlyAndStops) {
  asio::io_context io;
  std::mutex mutex;
  StatusMap statuses;
  vessel::VesselStore store;
  SourceRegistry sources;
  LookState look;
  LookHost h;
  h.link.mutex = &mutex;
  h.link.statuses = &statuses;
  h.link.vessel = &store;
  h.link.sources = &sources;
  h.link.mono_now = [] { return std::chrono::steady_clock::now(); };
  h.look = &look;
  const auto p1 = free_udp_port(), p2 = free_udp_port();
  // A port another program holds drops out; the others are still watched.
  asio::ip::udp::socket holder(io, asio::ip::udp::endpoint(asio::ip::address_v4::any(), 0));
  h.ports = {p1, p2, holder.local_endpoint().port()};
  asio::co_spawn(io, run_network_look(h, 30s), asio::detached);
  asio::co_spawn(io, run_network_look(h, 1s), asio::detached);  // already running: no change
  asio::ip::udp::socket sender(io, asio::ip::udp::v4());
  const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
  // Gives the listeners time to bind; a datagram sent earlier would be lost.
  io.run_for(200ms);
  // Text that is not NMEA must not claim the place of first sender.
  sender.send_to(asio::buffer(std::string("not nmea\n")), {asio::ip::address_v4::loopback(), p1});
  sender.send_to(asio::buffer(rmc), {asio::ip::address_v4::loopback(), p1});
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    io.run_for(5ms);
    // Taken after run_for and released at the end of each pass: the listeners lock the same mutex
    // on this thread and would deadlock if it were still held.
    std::lock_guard l(mutex);
    if (look.heard) break;
  }
  // Same host, other port: the recorded port must stay p1.
  sender.send_to(asio::buffer(rmc), {asio::ip::address_v4::loopback(), p2});
  io.run_for(300ms);
  {
    std::lock_guard l(mutex);
    ASSERT_TRUE(look.heard);
    EXPECT_EQ(look.heard->host, "127.0.0.1");
    EXPECT_EQ(look.heard->port, p1);
    EXPECT_EQ(look.data, (std::vector<std::string>{"position", "course", "speed"}));
    // More than 20 seconds can remain only if the 30-second look kept its deadline; the 1-second
    // call would have left less.
    EXPECT_TRUE(look.deadline && *look.deadline > std::chrono::steady_clock::now() + 20s);
    stop_network_look(look);
  }
  io.run_for(10s);  // returns as soon as the listeners have ended
  // True only when io ran out of work, not when the 10 seconds ran out.
  EXPECT_TRUE(io.stopped());  // every listener has ended
  std::lock_guard l(mutex);
  EXPECT_FALSE(look.deadline);
  EXPECT_TRUE(look.looked);
  EXPECT_TRUE(look.heard);  // the result stays after the look
}

}  // namespace
}  // namespace navorin::connections
