// The data connections under load: a replayed gateway stream (the sailing log with 200 AIS
// targets mixed in) over TCP on 127.0.0.1 into a real core, while the state document is
// written ten times a second; and the time from a sentence's arrival to its value in the
// document.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "marine/marine.h"
#include "runtime/runtime.h"

using namespace navorin;
using namespace std::chrono_literals;

namespace {

// Falls back to the source tree's test data; NAVORIN_SOURCE_DIR has to be a string literal, since
// it is joined to the path at compile time.
std::string data_dir() {
  const char* d = std::getenv("NAVORIN_SHARED_DATA");
  return d ? d : NAVORIN_SOURCE_DIR "/tests/data";
}

// Appends the checksum, taken over all of the body after its first character ('$' or '!'), as '*'
// and two hex digits. The body must not be empty, or substr throws.
std::string with_sum(const std::string& body) {
  char b[4];
  std::snprintf(b, sizeof b, "*%02X", marine::sentence_checksum(std::string_view(body).substr(1)));
  return body + b;
}

// Supported sentences only, so that every line counts once in "sentences".
std::vector<std::string> stream_lines() {
  std::vector<std::string> sail, out;
  std::ifstream in(data_dir() + "/nmea0183/bundg_zeus_9.nmea");
  for (std::string l; std::getline(in, l);) {
    // getline leaves the '\r' of a CRLF log on the line; the callers add "\r\n" again when they
    // send.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    auto p = marine::parse_sentence(l);
    if (p && p->kind != marine::SentenceKind::VDM && p->kind != marine::SentenceKind::VDO) sail.push_back(l);
  }
  std::size_t ship = 0;
  // Four passes over the log, with one AIS report after every second line. The ship number wraps
  // at 200, so report 201 carries the MMSI of the first again and updates that target instead of
  // adding one.
  for (std::size_t i = 0; i < sail.size() * 4; ++i) {
    out.push_back(sail[i % sail.size()]);
    if (i % 2 == 0) {
      marine::AisMessage m;
      m.message_type = 1;
      m.mmsi = 211000000 + static_cast<std::uint32_t>(ship % 200);
      m.motion.emplace();
      m.motion->position = marine::AisPosition{52.85 + 0.001 * (ship % 200), 5.31 + 0.001 * (ship % 17)};
      m.motion->sog_knots = 6;
      m.motion->cog_deg = 90;
      ++ship;
      for (auto& s : marine::encode_ais_sentences(m, false, 'A', 0)) out.push_back(s);
    }
  }
  return out;
}

struct Server {
  int listener = -1, client = -1;
  std::uint16_t port = 0;
  Server() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    socklen_t n = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
  }
  void accept_one() {
    client = accept(listener, nullptr, nullptr);
    // Without TCP_NODELAY a small sentence could be held back while earlier data is
    // unacknowledged, and that wait would show up in the latency.
    int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  // send may take only part of the buffer, hence the loop. MSG_NOSIGNAL turns a closed peer into
  // an error return instead of a SIGPIPE that would end the process.
  void send_all(const std::string& s) {
    for (std::size_t at = 0; at < s.size();) {
      auto n = ::send(client, s.data() + at, s.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return;
      at += static_cast<std::size_t>(n);
    }
  }
  ~Server() {
    if (client >= 0) close(client);
    close(listener);
  }
};

// Reads the count under the state's own mutex; it is 0 until the connection has a status entry.
std::uint64_t manual_sentences(runtime::Core& core) {
  auto& sh = *core.shared();
  std::lock_guard l(sh.mutex);
  auto it = sh.state.connection_statuses.find("manual");
  return it == sh.state.connection_statuses.end() ? 0 : it->second.sentences;
}

// The front end's poll, at 10 Hz.
struct Poller {
  // Declared before the thread so that it is already true when the thread first reads it.
  std::atomic<bool> run{true};
  std::thread t;
  explicit Poller(runtime::Core& core) : t([this, &core] {
    while (run) {
      benchmark::DoNotOptimize(core.state_json());
      std::this_thread::sleep_for(100ms);
    }
  }) {}
  ~Poller() {
    // The flag has to be cleared before the join, which can then take up to one more poll and its
    // 100 ms sleep.
    run = false;
    t.join();
  }
};

// Each iteration gets a new core, so the sentence count starts from nothing. Only the time from
// the first byte sent until every line is counted is reported; start-up and connecting are left
// out.
void BM_ReaderToStore(benchmark::State& state) {
  static const auto lines = stream_lines();
  std::string bytes;
  for (auto& l : lines) bytes += l + "\r\n";
  std::size_t ships = 0;
  for (auto _ : state) {
    auto started = runtime::start();
    auto& core = *started.core;
    Server server;
    Poller poller(core);
    core.command("{\"cmd\":\"connect_tcp\",\"host\":\"127.0.0.1\",\"port\":" + std::to_string(server.port) + "}");
    server.accept_one();
    const auto t0 = std::chrono::steady_clock::now();
    server.send_all(bytes);
    while (manual_sentences(core) < lines.size()) std::this_thread::sleep_for(200us);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    auto& sh = *core.shared();
    // Declared last, so the lock is released before the poller is joined and the core goes.
    std::lock_guard l(sh.mutex);
    ships = sh.state.vessel.targets.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["ais_targets"] = static_cast<double>(ships);
}
BENCHMARK(BM_ReaderToStore)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The position of the document, read by the front end's own kind of poll (the text).
std::optional<double> document_lat(const std::string& doc) {
  // The search depends on the document's exact member order and on its having no spaces; strtod
  // stops by itself at the comma or brace after the number.
  static const std::string key = "\"vessel\":{\"position\":{\"value\":{\"lat\":";
  auto at = doc.find(key);
  if (at == std::string::npos) return std::nullopt;
  return std::strtod(doc.c_str() + at + key.size(), nullptr);
}

void BM_ArrivalToDocument(benchmark::State& state) {
  auto started = runtime::start();
  auto& core = *started.core;
  Server server;
  core.command("{\"cmd\":\"connect_tcp\",\"host\":\"127.0.0.1\",\"port\":" + std::to_string(server.port) + "}");
  server.accept_one();
  {
    std::string ais;
    for (auto& l : stream_lines())
      if (l[0] == '!') ais += l + "\r\n";
    server.send_all(ais);  // 200 targets in the store
    std::this_thread::sleep_for(500ms);
  }
  Poller poller(core);
  std::vector<double> micros;
  int k = 0;
  for (auto _ : state) {
    // Thousandths of a minute, from 1000 to 5999: k = 234 gives 1234, sent as 4801.234 and
    // expected back as 48 + 1.234 / 60 = 48.0205667. Consecutive sentences always differ, so the
    // previous position can't pass for the new one.
    const int minutes = 1000 + (k++ % 5000);
    char body[128];
    std::snprintf(body, sizeof body, "$GPRMC,123519,A,48%02d.%03d,N,01131.000,E,000.5,084.4,230394,003.1,W",
                  minutes / 1000 % 60, minutes % 1000);
    const double want = 48 + (minutes / 1000 % 60 + (minutes % 1000) / 1000.0) / 60;
    const auto t0 = std::chrono::steady_clock::now();
    server.send_all(with_sum(body) + "\r\n");
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() - t0 < 5s) {
      auto lat = document_lat(core.state_json());
      // One step of 0.001 minute is about 1.7e-5 degrees, far above this tolerance, which only
      // absorbs rounding.
      seen = lat && std::fabs(*lat - want) < 1e-7;
    }
    if (!seen) {
      state.SkipWithError("the position never reached the document");
      break;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    micros.push_back(us);
    // Manual time is given in seconds. It includes writing and searching the document text, as a
    // front end would have to.
    state.SetIterationTime(us / 1e6);
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
}
BENCHMARK(BM_ArrivalToDocument)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
