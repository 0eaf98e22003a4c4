/*
 * Feeds made-up lines into the line dispatch under a clock moved by hand and checks the status,
 * signal, rate and vessel store that result. A Fixture ties a host to its own mutex, statuses,
 * store and sources and registers the connection "c1". Tests push lines through it, move `now` and
 * then call tick_status, because the passing of time shows in a status only at an upkeep. The
 * status setters, device labels and line cutting are checked beside this.
 */
#include <gtest/gtest.h>

#include <boost/asio/error.hpp>

#include "connections/connections.h"

namespace navorin::connections {
namespace {

using namespace std::chrono_literals;

// The checksum covers the body between the leading `$` or `!` and the star. The buffer holds the
// star, two hex digits and the closing zero.
std::string sum(std::string body) {
  char b[4];
  std::snprintf(b, sizeof b, "*%02X", marine::sentence_checksum(std::string_view(body).substr(1)));
  return body + b;
}

// The host points at the members and mono_now captures `this`, so a Fixture must stay where it was
// built. Registration comes last because it already uses the mutex, sources, statuses and list set
// before it.
struct Fixture {
  std::mutex mutex;
  StatusMap statuses;
  vessel::VesselStore vessel;
  SourceRegistry sources;
  MonoTime now = MonoTime() + 1000s;
  LinkHost host;
  Fixture() {
    host.mutex = &mutex;
    host.statuses = &statuses;
    host.vessel = &vessel;
    host.sources = &sources;
    host.effective_list = [] { return effective_connection_list(nullptr); };
    host.gate = [] { return GateInputs{}; };
    host.mono_now = [this] { return now; };
    register_status(host, "c1", "network", "NMEA 0183 gateway", "tcp://gw:10110");
  }
  LinkStatus& s() { return statuses.at("c1"); }
  void line(std::string_view l) { dispatch_line(host, l, "c1"); }
};

TEST(Statuses, ReaderMessages) {
  namespace ae = boost::asio::error;
  struct Case { IoError e; const char* want; } cases[] = {
      {{ae::connection_refused, {}}, "Nothing is answering at gw on port 10110. Is the device on, and is the port right?"},
      {{ae::eof, "closed by the other end"}, "gw closed the connection."},
      {{ae::connection_reset, {}}, "gw closed the connection."},
      {{ae::timed_out, "no answer within 5 s"}, "No answer from gw. Is it on this network?"},
      {{ae::host_unreachable, {}}, "Can't reach gw from this network."},
      {{ae::host_not_found, {}}, "Can't find a device called \"gw\". Check the address."},
      {{ae::access_denied, {}}, "Can't connect to gw on port 10110."},
  };
  for (auto& c : cases) EXPECT_EQ(reader_error_message(c.e, "gw", 10110), c.want) << c.e.what();
}

TEST(Statuses, SettersNeverCreateAndKeepWhatTheyDoNotOwn) {
  Fixture f;
  auto set = f.host.setters();
  // A late result for a removed connection must not bring it back: no status has the id "gone",
  // and none exists afterwards.
  set.set_retrying_io("gone", IoError{boost::asio::error::connection_refused, {}}, "gw", 1);
  EXPECT_FALSE(f.statuses.count("gone"));
  set.set_retrying_io("c1", IoError{boost::asio::error::connection_refused, {}}, "gw", 1);
  set.set_udp_sender("c1", "10.0.0.9");
  EXPECT_EQ(f.s().status, "retrying");
  EXPECT_TRUE(f.s().last_error);
  EXPECT_EQ(f.s().address, "udp from 10.0.0.9");
  set.set_udp_sender_clear("c1", "10.0.0.9");
  EXPECT_FALSE(f.s().last_error);
  EXPECT_FALSE(f.s().detail);
  set.set_listen_failed("c1", IoError{boost::asio::error::address_in_use, {}}, 10110);
  EXPECT_EQ(f.s().last_error, "Another program is using network port 10110 and won't share it.");
  set.set_listen_failed("c1", IoError{boost::asio::error::access_denied, {}}, 10110);
  EXPECT_EQ(f.s().last_error, "Can't listen for network broadcasts on this computer.");
  EXPECT_EQ(usb_label("u-blox", {"position", "AIS"}, false), "u-blox USB GPS and AIS receiver");
  EXPECT_EQ(usb_label("u-blox", {"AIS"}, false), "USB AIS receiver");
  EXPECT_EQ(usb_label(std::nullopt, {}, true), "USB AIS receiver");
  // The kinds seen decide the name. The flag made the label an AIS receiver above, where nothing
  // had been seen; with a position it no longer does.
  EXPECT_EQ(usb_label(std::nullopt, {"position"}, true), "USB GPS");
}

TEST(LineSplitter, CutsCapsAndSkips) {
  std::vector<std::string> got;
  auto take = [&](std::string_view l, bool too_long) { got.push_back(too_long ? "<long>" : std::string(l)); };
  LineSplitter net;
  // Carriage returns vanish wherever they stand, so `a\rb` is one line. `c` waits in the splitter
  // and meets `d` in the next feed; the empty line gives nothing, and 1500 characters pass the
  // limit of 1024.
  net.feed("a\rb\r\nc", take);
  net.feed("d\n\n" + std::string(1500, 'x') + "\nok\n", take);
  EXPECT_EQ(got, (std::vector<std::string>{"ab", "cd", "<long>", "ok"}));
  EXPECT_EQ(net.held(), 0u);
  got.clear();
  // A reader that joins a running stream may start in the middle of a line, so what comes before
  // the first line feed is thrown away.
  LineSplitter serial(true);
  serial.feed("tail\nfirst\n", take);
  EXPECT_EQ(got, (std::vector<std::string>{"first"}));
  LineSplitter flood;
  // A megabyte without a line feed must not grow the buffer: characters past 1024 are dropped, and
  // nothing is reported before a line feed.
  flood.feed(std::string(1 << 20, 'y'), take);
  EXPECT_LE(flood.held(), kLongestLine);
  EXPECT_EQ(datagram_lines("$A\r\n$B\r\n"), (std::vector<std::string_view>{"$A", "$B"}));
  EXPECT_EQ(datagram_lines("$A\n$B"), (std::vector<std::string_view>{"$A", "$B"}));
  EXPECT_TRUE(datagram_lines("").empty());
}

TEST(LineDispatch, CountsEachLineOnceAndStoresTheValues) {
  Fixture f;
  LineSplitter sp;
  // The long line adds the one bad sentence and the JSON line adds nothing. Neither moves the
  // status by itself.
  split_lines(f.host, std::string(1500, 'x') + "\n{\"class\":\"TPV\"}\n", sp, "c1");
  EXPECT_EQ(f.s().bad_sentences, 1u);
  EXPECT_EQ(f.s().status, "connecting");
  f.line(sum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"));
  EXPECT_EQ(f.s().sentences, 1u);
  EXPECT_EQ(f.s().status, "receiving");
  EXPECT_EQ(f.s().data, (std::vector<std::string>{"position", "course", "speed"}));
  auto v = vessel::build_vessel_view(f.vessel, f.now);
  ASSERT_TRUE(v.position);
  // 4807.038 is 48 degrees and 7.038 minutes: 48 + 7.038 / 60 = 48.1173.
  EXPECT_NEAR(v.position->value.lat, 48.1173, 1e-4);
  f.line(sum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W").substr(0, 66) + "*00");  // checksum
  EXPECT_EQ(f.s().bad_sentences, 2u);
  // An unsupported but well-formed type: its wind is noted and it counts for the rate, but neither
  // as a sentence nor as a bad one. The rate count of 2 is this line and the first good one.
  f.line(sum("$IIVWR,045,L,10.0,N,,,,"));
  EXPECT_EQ(f.s().sentences, 1u);
  EXPECT_EQ(f.s().bad_sentences, 2u);
  EXPECT_EQ(f.s().rate_window_count, 2u);
  EXPECT_EQ(f.s().data.back(), "wind");
  // An AIS fragment without its first part is not counted; a whole message lands as a ship.
  f.line(sum("!AIVDM,2,2,3,B,1@0000000000000,2"));
  EXPECT_EQ(f.s().bad_sentences, 2u);
  f.line(sum("!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0"));
  EXPECT_EQ(f.vessel.targets.size(), 1u);
  // "AIS" stands last because kinds follow a fixed order, in which it comes after wind.
  EXPECT_EQ(f.s().data.back(), "AIS");
  f.line("\xff\xfe");
  EXPECT_EQ(f.s().bad_sentences, 3u);
  dispatch_line(f.host, "$GPRMC,1", "removed");  // no status: dropped
}

TEST(LineDispatch, GgaSignalLevels) {
  Fixture f;
  // Count and HDOP are judged together: 6 satellites are below 7 and 2.5 is above 2, so either
  // alone makes "fair". Quality 0, the field before the count, gives "none" in spite of 8
  // satellites.
  struct Case { const char* gga; const char* level; } cases[] = {
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,06,1.0,545.4,M,46.9,M,,", "fair"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,2.5,545.4,M,46.9,M,,", "fair"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,1.5,545.4,M,46.9,M,,", "good"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,04,1.5,545.4,M,46.9,M,,", "weak"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,0,08,1.5,545.4,M,46.9,M,,", "none"},
  };
  for (auto& c : cases) {
    std::string s = c.gga;
    s += "*" + [&] {
      char b[3];
      std::snprintf(b, sizeof b, "%02X", marine::sentence_checksum(std::string_view(s).substr(1)));
      return std::string(b);
    }();
    f.line(s);
    ASSERT_TRUE(f.s().signal) << s;
    EXPECT_EQ(f.s().signal->level, c.level) << s;
  }
  // No GGA for 11 s while other data still comes: no fix, and no satellites shown as if there were.
  f.line(sum("$GPGGA,123519,4807.038,N,01131.000,E,1,09,0.9,545.4,M,46.9,M,,"));
  // The depth lines keep the link receiving, so the signal is not dropped for silence. At the 11th
  // step the last fix is older than 10 s, and the signal stays, but with level "none" and no
  // numbers.
  for (int i = 0; i < 11; ++i) {
    f.now += 1s;
    f.line(sum("$SDDBT,12.1,f,3.7,M,2.0,F"));
    tick_status(f.host, "c1");
  }
  ASSERT_TRUE(f.s().signal);
  EXPECT_EQ(f.s().signal->level, "none");
  EXPECT_FALSE(f.s().signal->satellites);
  EXPECT_FALSE(f.s().signal->hdop);
}

// Bars and satellites show only while fixes come: a link that falls silent or retries has none.
TEST(LineDispatch, SignalGoesWithTheLink) {
  const char* gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,09,0.9,545.4,M,46.9,M,,";
  Fixture f;
  f.line(sum(gga));
  ASSERT_TRUE(f.s().signal);
  EXPECT_EQ(f.s().signal->level, "good");
  // 6 s is past the 5 s limit. Silence removes the signal altogether, where a mere lack of fixes
  // only empties it.
  f.now += 6s;
  tick_status(f.host, "c1");
  EXPECT_EQ(f.s().status, "silent");
  EXPECT_FALSE(f.s().signal);

  f.line(sum(gga));
  ASSERT_TRUE(f.s().signal);
  f.host.setters().set_retrying_io("c1", IoError{boost::asio::error::connection_refused, {}}, "gw", 10110);
  EXPECT_EQ(f.s().status, "retrying");
  EXPECT_FALSE(f.s().signal);
  f.line(sum(gga));
  f.host.setters().set_retrying("c1", "No answer.", std::nullopt);
  EXPECT_FALSE(f.s().signal);
}

// Bytes that never make a usable line: "unreadable", not "receiving" and not plain silence.
TEST(LineDispatch, OnlyNoiseIsUnreadable) {
  Fixture f;
  // A fixed seed makes the noise the same in each run, so a failure can be repeated.
  std::uint32_t seed = 58;
  auto noise = [&](std::size_t n) {
    std::string b;
    for (std::size_t i = 0; i < n; ++i) {
      seed = seed * 1664525u + 1013904223u;
      b += static_cast<char>(seed >> 24);
    }
    return b;
  };
  f.host.setters().mark_silent("c1");
  LineSplitter sp(false);
  // Noise, and lines that only look like the start of a proprietary or unknown sentence.
  for (const char* l : {"$P", "$P\x01\x02", "$Pq w", "!P\x7F", "$PGRM\tE,1"}) {
    f.line(l);
    tick_status(f.host, "c1");
    EXPECT_EQ(f.s().status, "unreadable") << l;
  }
  // 20 steps of 500 ms make 10 s, twice the silence limit, so the state has to hold on the bad
  // lines alone. The one splitter carries unfinished noise from step to step.
  for (int i = 0; i < 20; ++i) {
    f.now += 500ms;
    split_lines(f.host, noise(4096), sp, "c1");
    tick_status(f.host, "c1");
    EXPECT_EQ(f.s().status, "unreadable");
  }
  EXPECT_GT(f.s().bad_sentences, 20u);
  EXPECT_EQ(f.s().sentences, 0u);
  // A real proprietary sentence is data; so is a known one.
  f.line("$PGRME,15.0,M,45.0,M,25.0,M");
  tick_status(f.host, "c1");
  EXPECT_EQ(f.s().status, "receiving");
  // The last data is now 6 s old while the bad line is new, so one upkeep goes from receiving
  // through silent to unreadable.
  f.now += 6s;
  f.line("\xff\xfe");
  tick_status(f.host, "c1");
  EXPECT_EQ(f.s().status, "unreadable");
  f.line(sum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"));
  tick_status(f.host, "c1");
  EXPECT_EQ(f.s().status, "receiving");
  // Nothing at all for longer than the silence limit: silent again.
  f.now += 6s;
  tick_status(f.host, "c1");
  EXPECT_EQ(f.s().status, "silent");
  f.line("$P");
  tick_status(f.host, "c1");
  EXPECT_EQ(f.s().status, "unreadable");
  f.now += 6s;
  tick_status(f.host, "c1");
  EXPECT_EQ(f.s().status, "silent");
  // Words the links own are left alone.
  f.host.setters().set_retrying("c1", "No answer.", std::nullopt);
  f.line("$P");
  tick_status(f.host, "c1");
  EXPECT_EQ(f.s().status, "retrying");
}

// A steady source reads steady, however its lines fall against the reader's one-second
// time-outs: the upkeep here runs as the TCP reader runs it, after every read and after each
// second without one.
TEST(LineDispatch, SteadyRateReadsSteady) {
  const std::string rmc = sum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
  struct Source {
    const char* what;
    int per_burst;
    std::chrono::microseconds spacing;  // between bursts
  } sources[] = {{"seven in one burst a second", 7, 1s}, {"one line every 1/7 s", 1, 142857us}};
  for (auto& src : sources) {
    for (auto jitter : {0us, 3000us, 999000us}) {
      Fixture f;
      f.host.setters().mark_silent("c1");
      const MonoTime start = f.now;
      MonoTime next_line = start + jitter, last_read = start;
      std::vector<double> rates;
      // Empty until the first upkeep opens the window. That first change brings no rate, so the
      // loop records one only when a window was open before.
      std::optional<MonoTime> window = f.s().rate_window_start;
      std::uint32_t wobble = 7;
      while (f.now - start < 60s) {
        const MonoTime time_out = last_read + 1s;
        if (next_line < time_out) {
          f.now = next_line;
          for (int i = 0; i < src.per_burst; ++i) f.line(rmc);
          wobble = wobble * 1103515245u + 12345u;
          // Shifts the next burst by -2000 to +2000 microseconds: the remainder is 0 to 4000, less
          // 2000.
          next_line += src.spacing + std::chrono::microseconds(static_cast<int>(wobble >> 16) % 4001 - 2000);
        } else {
          f.now = time_out;
        }
        last_read = f.now;
        tick_status(f.host, "c1");
        if (f.s().rate_window_start != window) {
          if (window) rates.push_back(f.s().rate);
          window = f.s().rate_window_start;
        }
      }
      // The loop below would pass on an empty list, so enough closed windows are required first.
      ASSERT_GT(rates.size(), 15u);
      for (std::size_t i = 0; i < rates.size(); ++i)
        EXPECT_NEAR(rates[i], 7.0, 0.5) << src.what << ", jitter " << jitter.count() << " us, window " << i;
    }
  }
}

TEST(LineDispatch, SilenceKindsAndRate) {
  Fixture f;
  tick_status(f.host, "c1");  // opens the rate window
  for (int i = 0; i < 10; ++i) {
    f.line(sum("!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0"));
    f.now += 250ms;
  }
  tick_status(f.host, "c1");
  EXPECT_DOUBLE_EQ(f.s().rate, 4.0);
  f.now += 30s;
  tick_status(f.host, "c1");
  EXPECT_EQ(f.s().status, "receiving");  // AIS only: 60 s
  // The position and the other kinds of this sentence end the AIS-only allowance, so 6 s is now
  // silence.
  f.line(sum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"));
  f.now += 6s;
  tick_status(f.host, "c1");
  EXPECT_EQ(f.s().status, "silent");
  // 11 s after the last GPS sentence its kinds have passed their 10 s, while AIS, about 41 s old,
  // is kept for 360 s. The 400 s that follow remove it too.
  f.now += 5s;
  tick_status(f.host, "c1");
  EXPECT_EQ(f.s().data, (std::vector<std::string>{"AIS"}));
  f.now += 400s;
  tick_status(f.host, "c1");
  EXPECT_TRUE(f.s().data.empty());
}

TEST(LineDispatch, GatewayLinesMarkNmea2000) {
  Fixture f;
  // The leading time marks this as a gateway line. The first good one sets the flag and replaces
  // the default label given by the fixture.
  f.line("12:00:00.000 R 09F80101 00 00 00 00 00 00 00 00");
  EXPECT_TRUE(f.s().nmea2000);
  EXPECT_EQ(f.s().label, "NMEA 2000 gateway");
  f.line("12:00:00.000 R ZZZ");
  EXPECT_EQ(f.s().bad_sentences, 1u);
}

}  // namespace
}  // namespace navorin::connections
