// The links supervisor and the TCP reader on 127.0.0.1: start, restart on a port change but
// not on a new name, ranks that follow a move, waiting behind the network gate, switching off,
// and reconnecting with back-off after the gateway closes.
#include <gtest/gtest.h>

#include <functional>

#include "connections/readers.h"

namespace navorin::connections {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using tcp = asio::ip::tcp;

struct Gateway {
  tcp::acceptor acceptor;
  int accepted = 0;
  std::vector<std::shared_ptr<tcp::socket>> clients;
  explicit Gateway(asio::io_context& io) : acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) { next(); }
  std::uint16_t port() const { return acceptor.local_endpoint().port(); }
  void next() {
    auto s = std::make_shared<tcp::socket>(acceptor.get_executor());
    acceptor.async_accept(*s, [this, s](boost::system::error_code ec) {
      if (ec) return;
      ++accepted;
      clients.push_back(s);
      static const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
      asio::async_write(*s, asio::buffer(rmc), [](auto, auto) {});
      next();
    });
  }
  void drop_clients() {
    for (auto& c : clients) c->close();
    clients.clear();
  }
};

struct Host {
  asio::io_context io;
  std::mutex mutex;
  StatusMap statuses;
  vessel::VesselStore store;
  SourceRegistry sources;
  Json list = Json::array();
  GateInputs gate{true, "", std::vector<std::string>{}};
  LinkHost h;
  Host() {
    h.mutex = &mutex;
    h.statuses = &statuses;
    h.vessel = &store;
    h.sources = &sources;
    h.effective_list = [this] { return effective_connection_list(&list); };
    h.gate = [this] { return gate; };
    h.mono_now = [] { return std::chrono::steady_clock::now(); };
    h.executor = io.get_executor();
  }
  LinkStatus* status(const char* id) {
    auto it = statuses.find(id);
    return it == statuses.end() ? nullptr : &it->second;
  }
  // Runs the loop in small steps until the condition holds: a loaded machine (or ASan) may take
  // far longer than the times the readers are given, and a fixed wait would then decide the result.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) io.run_for(5ms);
    return done();
  }
  bool status_is(const char* id, std::string_view want) {
    auto* s = status(id);
    return s && s->status == want;
  }
};

Json gateway(const char* id, std::uint16_t port, const char* host = "127.0.0.1") {
  return Json{{"type", "nmea0183_tcp"}, {"id", id}, {"host", host}, {"port", port}};
}

TEST(LinkSupervisor, KeepsTheRunningSetInStepWithTheList) {
  Host t;
  Gateway a(t.io), b(t.io);
  t.list = Json::array({gateway("c1", a.port())});
  asio::cancellation_signal stop;
  asio::co_spawn(t.io, supervise_links(t.h), asio::bind_cancellation_slot(stop.slot(), asio::detached));
  ASSERT_TRUE(t.run_until([&] { return t.status_is("c1", "receiving") && t.status("c1")->sentences == 1; }));
  EXPECT_EQ(t.status("c1")->address, "tcp://127.0.0.1:" + std::to_string(a.port()));
  EXPECT_EQ(t.status("c1")->order, 1);
  EXPECT_EQ(a.accepted, 1);

  t.list[0]["name"] = "Mast";  // a new name alone restarts nothing
  t.list.insert(t.list.begin(), Json{{"type", "gpsd"}});  // moves c1 to the second place
  // The new rank shows the supervisor has read the changed list; a restart would have followed it.
  ASSERT_TRUE(t.run_until([&] { return t.status("c1") && t.status("c1")->order == 2; }));
  t.io.run_for(300ms);
  EXPECT_EQ(a.accepted, 1);
  ASSERT_TRUE(t.status("c1"));
  EXPECT_EQ(t.status("c1")->sentences, 1u);
  EXPECT_EQ(t.status("c1")->order, 2);

  t.list[1]["port"] = b.port();  // a new port: stopped, a fresh status, started again
  ASSERT_TRUE(t.run_until([&] { return b.accepted == 1 && t.status_is("c1", "receiving"); }));
  EXPECT_EQ(t.status("c1")->address, "tcp://127.0.0.1:" + std::to_string(b.port()));

  t.list.push_back(gateway("c2", 10110, "192.0.2.1"));  // off this device, behind the gate
  t.gate.wifi_networks = std::vector<std::string>{"Marina"};
  ASSERT_TRUE(t.run_until([&] { return t.status_is("c2", "waiting"); }));
  EXPECT_EQ(t.status("c2")->last_error, "Waiting to connect to your boat network");
  EXPECT_EQ(t.status("c1")->status, "receiving");  // on this device: runs on any network

  t.list[1]["on"] = false;
  t.list[2]["on"] = false;
  EXPECT_TRUE(t.run_until([&] { return !t.status("c1") && !t.status("c2"); }));
  stop.emit(asio::cancellation_type::all);
  t.io.run_for(100ms);
}

TEST(TcpReader, ReconnectsAfterTheGatewayCloses) {
  Host t;
  Gateway a(t.io);
  ReaderTimes times;
  times.backoff_first = 200ms;
  asio::co_spawn(t.io, run_tcp_connection(t.h, "manual", "127.0.0.1", a.port(), "gw", "manual", times), asio::detached);
  ASSERT_TRUE(t.run_until([&] { return t.status_is("manual", "receiving"); }));
  a.drop_clients();
  ASSERT_TRUE(t.run_until([&] { return t.status_is("manual", "retrying"); }));
  EXPECT_EQ(t.status("manual")->last_error, "127.0.0.1 closed the connection.");
  EXPECT_EQ(t.status("manual")->detail, "closed by the other end");
  EXPECT_TRUE(t.run_until([&] { return a.accepted == 2 && t.status("manual")->sentences == 2; }));
  EXPECT_FALSE(t.status("manual")->last_error);
  t.io.stop();
}

TEST(TcpReader, RefusedThenBackedOff) {
  Host t;
  std::uint16_t port;
  {
    tcp::acceptor closed(t.io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    port = closed.local_endpoint().port();
  }
  ReaderTimes times;
  times.backoff_first = 100ms;
  times.backoff_most = 400ms;
  asio::co_spawn(t.io, run_tcp_connection(t.h, "manual", "127.0.0.1", port, "gw", "manual", times), asio::detached);
  ASSERT_TRUE(t.run_until([&] { return t.status_is("manual", "retrying"); }));
  EXPECT_EQ(t.status("manual")->last_error, "Nothing is answering at 127.0.0.1 on port " + std::to_string(port) +
                                                ". Is the device on, and is the port right?");
  t.io.stop();
}

}  // namespace
}  // namespace navorin::connections
