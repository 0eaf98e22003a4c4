// connection-read: runs one reader of the data connections against a local source for a
// while, then prints the statuses, the own vessel and the counts of boat values and ships.
//   navorin-tools connection-read (--tcp HOST:PORT | --udp PORT | --gpsd PORT) [--seconds S]
//                                 [--until-sentences N] [--until-bad N] [--until-error]
//                                 [--until-attempts N]
// With an --until condition it stops as soon as the statuses meet all of them (counts summed
// over the statuses; attempts are the gpsd reader's finished attempts to reach gpsd), and
// --seconds is only its deadline: tests wait for what they check.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include <boost/asio.hpp>

#include "base/base.h"
#include "connections/connections.h"
#include "tool.h"

using namespace navorin;
using namespace navorin::connections;

// Runs a single connection reader on a local io_context and prints what it collected as one JSON
// object. The arguments choose the reader, its target and the conditions for stopping; then a
// LinkHost is filled with pointers to local state, the reader is spawned as a coroutine, and this
// thread drives it in short slices, testing the conditions between them. The reader reports
// through the statuses, the vessel store and the link checks, from which the output is built at
// the end. Bad arguments return 2 before anything is started.
static int run_connection_read(std::vector<std::string> args) {
  std::string mode, target;
  double seconds = 3;
  std::optional<std::int64_t> until_sentences, until_bad, until_attempts;
  bool until_error = false, bad_count = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--until-error") {
      until_error = true;
    } else if (has_value && (args[i] == "--tcp" || args[i] == "--udp" || args[i] == "--gpsd")) {
      // Dropping the two dashes gives the mode word compared below; if several sources are named,
      // the last one counts.
      mode = args[i].substr(2);
      target = args[++i];
    } else if (has_value && args[i] == "--seconds") {
      seconds = parse_double(args[++i]).value_or(3);
    } else if (has_value && (args[i] == "--until-sentences" || args[i] == "--until-bad" || args[i] == "--until-attempts")) {
      // The target is picked while args[i] is still the option name, because the ++i on the next
      // line moves on to the value.
      auto& into = args[i] == "--until-bad" ? until_bad : args[i] == "--until-attempts" ? until_attempts : until_sentences;
      into = parse_int64(args[++i]);
      // A count that fails to parse leaves its optional empty, which would look like a condition
      // never asked for; the flag keeps that apart and leads to the usage text. Negative counts
      // are refused because met() casts them to unsigned.
      bad_count = bad_count || !into || *into < 0;
    }
  }
  std::string host = "127.0.0.1";
  // The last colon separates host and port: localhost:10110 gives localhost and 10110. Without a
  // colon the whole target is the port and the host stays at the loopback address.
  auto colon = target.rfind(':');
  if (mode == "tcp" && colon != std::string::npos) host = target.substr(0, colon);
  auto port = parse_int64(colon == std::string::npos ? target : target.substr(colon + 1));
  if (mode.empty() || !port || *port <= 0 || *port > 65535 || bad_count) {
    std::fprintf(stderr, "usage: navorin-tools connection-read (--tcp HOST:PORT | --udp PORT | --gpsd PORT) [--seconds S]\n"
                         "       [--until-sentences N] [--until-bad N] [--until-error] [--until-attempts N]\n");
    return 2;
  }
  boost::asio::io_context io;
  std::mutex mutex;
  StatusMap statuses;
  vessel::VesselStore store;
  SourceRegistry sources;
  LinkChecks checks;
  LinkHost h;
  // The host holds plain pointers to these locals, so they must stay in place while io runs.
  h.mutex = &mutex;
  h.statuses = &statuses;
  h.vessel = &store;
  h.sources = &sources;
  h.checks = &checks;
  h.effective_list = [] { return effective_connection_list(nullptr); };
  h.gate = [] { return GateInputs{}; };
  h.mono_now = [] { return std::chrono::steady_clock::now(); };
  h.executor = io.get_executor();
  ReaderTimes t;
  // The gpsd reader is passed no port of its own; it gets it through these settings.
  t.gpsd_port = static_cast<std::uint16_t>(*port);
  auto p = static_cast<std::uint16_t>(*port);
  if (mode == "tcp") boost::asio::co_spawn(io, run_tcp_connection(h, "c1", host, p, "NMEA 0183 gateway", "manual", t), boost::asio::detached);
  else if (mode == "udp") boost::asio::co_spawn(io, run_udp_connection(h, "c1", p, "NMEA 0183 gateway", t), boost::asio::detached);
  else boost::asio::co_spawn(io, run_gpsd_connection(h, t), boost::asio::detached);
  // Cut to whole milliseconds, so 2.5 seconds become 2500.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  auto met = [&] {
    // With no condition given this must be false, as the final expression would be true at once
    // and end the run before it began.
    if (!until_sentences && !until_bad && !until_error && !until_attempts) return false;
    std::lock_guard l(mutex);
    std::uint64_t good = 0, bad = 0;
    bool error = false;
    for (auto& [id, s] : statuses) {
      good += s.sentences;
      bad += s.bad_sentences;
      error = error || s.last_error.has_value();
    }
    // A condition that wasn't asked for counts as met, so only those given can hold the result
    // back.
    return (!until_sentences || good >= static_cast<std::uint64_t>(*until_sentences)) &&
           (!until_attempts || checks.gpsd_attempts >= static_cast<std::uint64_t>(*until_attempts)) &&
           (!until_bad || bad >= static_cast<std::uint64_t>(*until_bad)) && (!until_error || error);
  };
  // Handlers run only inside run_for, in slices of at most 20 ms, and the last slice is cut to the
  // time left. io is stopped once it has run out of work, so a reader that ends by itself ends the
  // wait too.
  while (std::chrono::steady_clock::now() < deadline && !met() && !io.stopped())
    io.run_for(std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(20),
                                                               deadline - std::chrono::steady_clock::now()));

  // met() has released its own lock on returning, so taking the mutex again can't block on this
  // thread.
  std::lock_guard l(mutex);
  // One moment serves all the views, so that they judge the age of their data alike.
  auto now = std::chrono::steady_clock::now();
  std::string out;
  JsonWriter w(out);
  w.begin_object().key("connections").begin_array();
  for (auto& [id, s] : statuses) views::write(w, s);
  w.end_array();
  w.key("vessel"), views::write(w, vessel::build_vessel_view(store, now));
  w.key("boat_values").unsigned_integer(vessel::build_boat_values(store, now).size());
  w.key("ships").unsigned_integer(vessel::build_ship_views(store, now).size());
  w.key("gpsd_attempts").unsigned_integer(checks.gpsd_attempts);
  w.end_object();
  std::printf("%s\n", out.c_str());
  // Also returned when the deadline passed with conditions unmet; a caller has to judge by the
  // printed counts.
  return 0;
}

NAVORIN_TOOL_COMMAND(connection_read, "connection-read", "run one data connection reader for a while and print what it got",
                     run_connection_read)
