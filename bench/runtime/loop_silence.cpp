// The command loop's longest silence while a sailor's big job runs, in the real core: a cheap
// command (timer_set, a new length each time) is sent every 50 ms and the time until the state
// shows it is the loop's answer time. Prints the job's whole time and the longest answer.
//
//   loop_silence import TRACKS [--one-name]   import_read then import_add of a GPX file
//   loop_silence read TRACKS                  import_read (the preview) alone
//   loop_silence export TRACKS                export of that many saved tracks (imported first)
//   loop_silence markers MARKERS              marker_add with that many markers kept
//   loop_silence open TRACKS                  settings_open of a folder with that many tracks
//   loop_silence delete TRACKS                track_delete of one among that many saved tracks
//   loop_silence stop POINTS                  track_stop of a recording of that many points
//   loop_silence route ROUTES                 route_save beside that many saved routes
//   loop_silence get CELLS CHARTS W S E N     charts_get of an area of that many cells from the
//                                             server in NAVORIN_CHART_SERVER (chart_get_silence.py)
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/runtime.h"

using namespace navorin;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Writes the routes first and the tracks after them, two points to a route and three to a track.
// With one_name the tracks share a single name, so an import has to cope with equal names;
// otherwise the number tells them apart.
void write_gpx(const std::string& path, int tracks, bool one_name, int routes = 0) {
  std::ofstream f(path);
  f << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  for (int i = 0; i < routes; ++i)
    f << "<rte><name>Passage " << i << "</name><rtept lat=\"47.6\" lon=\"-122.4\"/><rtept lat=\"47.7\" lon=\"-122.5\"/></rte>\n";
  for (int i = 0; i < tracks; ++i) {
    f << "<trk><name>" << (one_name ? std::string("Harbour loop") : "Harbour loop " + std::to_string(i))
      << "</name><trkseg>";
    for (int p = 0; p < 3; ++p)
      f << "<trkpt lat=\"" << 47.6 + p * 0.001 + i * 1e-6 << "\" lon=\"" << -122.4 - p * 0.001
        << "\"><time>2025-01-05T09:0" << p << ":00Z</time></trkpt>";
    f << "</trkseg></trk>\n";
  }
  f << "</gpx>\n";
}

// Sends timer_set from its own thread and keeps the longest wait. The core must outlive it, and
// finish() must run before it is destroyed, since destroying a joinable std::thread ends the
// program. longest_ms and answered are plain fields written by that thread, so read them only
// after finish() has joined it.
struct Probe {
  runtime::Core& core;
  std::atomic<bool> stop{false};
  double longest_ms = 0;
  int answered = 0;
  std::thread thread;

  explicit Probe(runtime::Core& c) : core(c) {
    thread = std::thread([this] { run(); });
  }
  double timer_length() {
    std::lock_guard l(core.shared()->mutex);
    return core.shared()->state.timer.length_s;
  }
  void run() {
    auto next = Clock::now();
    // Each round asks for a length one higher than the last, so a value left from an earlier round
    // cannot pass for the answer.
    for (int k = 1000; !stop; ++k) {
      std::this_thread::sleep_until(next);
      next += std::chrono::milliseconds(50);
      auto sent = Clock::now();
      (void)core.command("{\"cmd\":\"timer_set\",\"seconds\":" + std::to_string(k) + "}");
      while (timer_length() != k) std::this_thread::sleep_for(std::chrono::microseconds(200));
      longest_ms = std::max(longest_ms, ms_since(sent));
      ++answered;
      // After a slow answer the schedule starts again from now. Without this, a 500 ms silence
      // would be followed by about ten overdue commands sent without pause.
      if (Clock::now() > next) next = Clock::now();
    }
  }
  // The flag is looked at only between rounds, so the join waits for the answer still outstanding
  // and that wait is counted.
  void finish() {
    stop = true;
    thread.join();
  }
};

// 0 stands for no notice. Callers take the number before starting a job and wait for it to change;
// what the notice says is not looked at.
std::uint64_t notice_seq(runtime::Core& core) {
  std::lock_guard l(core.shared()->mutex);
  auto& n = core.shared()->state.notice;
  return n ? n->seq : 0;
}

// Has no time limit, so a condition that does not come true hangs the program. The predicate takes
// the state's mutex itself and has let go of it before the sleep.
void wait_until(const std::function<bool()>& pred) {
  while (!pred()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs the job while the probe answers; the job's time ends when done() holds.
void measure(runtime::Core& core, const char* what, const std::function<void()>& start_job,
             const std::function<bool()>& done) {
  Probe probe(core);
  // At 50 ms a command, this gives about six answers before the job; the pause after it catches a
  // silence that outlasts the job's visible end. Neither pause is in job_ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto t0 = Clock::now();
  start_job();
  wait_until(done);
  double job_ms = ms_since(t0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  probe.finish();
  std::printf("%s: job %.0f ms, longest answer %.1f ms (%d answers)\n", what, job_ms, probe.longest_ms, probe.answered);
}

void send(runtime::Core& core, const nlohmann::json& j) {
  if (auto e = core.command(j.dump())) std::fprintf(stderr, "refused: %s\n", e->text().c_str());
}

std::unique_ptr<runtime::Core> open_core(const std::string& dir) {
  auto started = runtime::start();
  if (!started.core) std::exit(1);
  send(*started.core, {{"cmd", "settings_open"}, {"path", dir + "/settings.db"}});
  wait_until([&] {
    std::lock_guard l(started.core->shared()->mutex);
    return started.core->shared()->state.routes_folder.has_value();
  });
  // The member of a local struct is not moved implicitly, and a unique_ptr cannot be copied, so
  // the move must be written out. The wait above is over by then and no longer uses started.
  return std::move(started.core);
}

// Import takes two steps: import_read fills the preview, then import_add picks from it by
// position, so 3 tracks give [0, 1, 2]. The count must match the file. Only the second step is
// timed.
void import_file(runtime::Core& core, const std::string& gpx, int tracks, bool timed, const char* what) {
  send(core, {{"cmd", "import_read"}, {"path", gpx}});
  wait_until([&] {
    std::lock_guard l(core.shared()->mutex);
    return core.shared()->state.import_preview.has_value();
  });
  std::vector<int> all(tracks);
  for (int i = 0; i < tracks; ++i) all[i] = i;
  // Read before the job is sent; taken later, it could already be the job's own notice, and the
  // wait would not end.
  auto seq = notice_seq(core);
  auto job = [&] { send(core, {{"cmd", "import_add"}, {"routes", nlohmann::json::array()}, {"tracks", all},
                               {"markers", nlohmann::json::array()}, {"utc_offset_min", 0}}); };
  auto done = [&] { return notice_seq(core) != seq; };
  if (timed) {
    measure(core, what, job, done);
  } else {
    job();
    wait_until(done);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: loop_silence import|read|export|markers|open|delete|stop|route|get COUNT [--one-name]\n");
    return 2;
  }
  std::string kind = argv[1];
  int count = std::atoi(argv[2]);
  bool one_name = argc > 3 && std::string(argv[3]) == "--one-name";
  char tmpl[] = "/tmp/loop-silence-XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  std::string gpx = dir + "/tracks.gpx";
  std::string label = kind + " " + std::to_string(count) + (one_name ? " one name" : "");
  if (kind == "get") {
    if (argc < 8) return 2;
    auto started = runtime::start();
    auto& core = *started.core;
    auto charts = [&](auto f) {
      std::lock_guard l(core.shared()->mutex);
      return f(core.shared()->state.charts);
    };
    send(core, {{"cmd", "charts_open"}, {"dir", argv[3]}});
    wait_until([&] { return charts([](auto& c) { return !c.job && c.catalogue->size() >= 1; }); });
    send(core, {{"cmd", "charts_set_area"}, {"west", std::atof(argv[4])}, {"south", std::atof(argv[5])},
                {"east", std::atof(argv[6])}, {"north", std::atof(argv[7])}});
    // The area must hold at least the count given, or this does not end.
    wait_until([&] { return charts([&](auto& c) { return c.area_cells.size() >= static_cast<std::size_t>(count); }); });
    // There is no job before charts_get takes effect and none after it finishes. This flag tells
    // the two apart: done holds only once a poll has caught the job and a later one finds it gone.
    bool seen = false;
    measure(core, label.c_str(), [&] { send(core, {{"cmd", "charts_get"}}); }, [&] {
      return charts([&](auto& c) {
        seen = seen || c.job.has_value();
        return seen && !c.job;
      });
    });
    std::printf("installed %llu cells, chart set %s\n", static_cast<unsigned long long>(charts([](auto& c) { return c.installed_count; })),
                charts([](auto& c) { return c.chartset.value_or("none"); }).c_str());
    // And the area's charts removed again.
    seen = false;
    measure(core, ("remove area of " + std::to_string(count)).c_str(), [&] { send(core, {{"cmd", "charts_remove_area"}}); }, [&] {
      return charts([&](auto& c) {
        seen = seen || c.job.has_value();
        return seen && !c.job;
      });
    });
    std::printf("installed %llu cells\n", static_cast<unsigned long long>(charts([](auto& c) { return c.installed_count; })));
    return 0;
  }
  if (kind == "stop") {
    // A recording left open (as after a restart) is resumed by the open, then stopped.
    fs::create_directories(dir + "/saved/tracks");
    // The stream closes with this block, so the lines are written out before open_core starts.
    // Each point is a line of time, latitude and longitude, one second after the last.
    std::ofstream log(dir + "/saved/tracks/recording.log");
    log << "start 1736067600\n";
    for (int i = 0; i < count; ++i) log << 1736067600 + i << " " << 47.6 + i * 1e-5 << " " << -122.4 + i * 1e-5 << "\n";
  }
  {
    auto core = open_core(dir);
    if (kind == "stop") {
      auto recording = [&] {
        std::lock_guard l(core->shared()->mutex);
        return core->shared()->state.track_recording.has_value();
      };
      // open_core waits for the routes folder only, so the resumed recording is awaited here; an
      // earlier stop could find nothing to stop.
      wait_until(recording);
      measure(*core, label.c_str(), [&] { send(*core, {{"cmd", "track_stop"}, {"utc_offset_min", 0}}); }, [&] {
        std::lock_guard l(core->shared()->mutex);
        return !core->shared()->state.tracks.empty();
      });
    } else if (kind == "route") {
      write_gpx(gpx, 0, false, count);
      send(*core, {{"cmd", "import_read"}, {"path", gpx}});
      wait_until([&] {
        std::lock_guard l(core->shared()->mutex);
        return core->shared()->state.import_preview.has_value();
      });
      std::vector<int> all(count);
      for (int i = 0; i < count; ++i) all[i] = i;
      auto routes = [&] {
        std::lock_guard l(core->shared()->mutex);
        return core->shared()->state.saved_routes.size();
      };
      send(*core, {{"cmd", "import_add"}, {"routes", all}, {"tracks", nlohmann::json::array()},
                   {"markers", nlohmann::json::array()}, {"utc_offset_min", 0}});
      wait_until([&] { return routes() >= static_cast<std::size_t>(count); });
      // These two points form the route to be saved. Nothing waits for them, so the save relies on
      // commands being taken in the order sent.
      send(*core, {{"cmd", "route_add"}, {"lat", 47.6}, {"lon", -122.4}});
      send(*core, {{"cmd", "route_add"}, {"lat", 47.8}, {"lon", -122.6}});
      measure(*core, label.c_str(), [&] { send(*core, {{"cmd", "route_save"}, {"utc_offset_min", 0}, {"name", "Mine"}}); },
              [&] { return routes() > static_cast<std::size_t>(count); });
    } else if (kind == "import") {
      write_gpx(gpx, count, one_name);
      import_file(*core, gpx, count, true, label.c_str());
    } else if (kind == "read") {
      write_gpx(gpx, count, one_name);
      measure(*core, label.c_str(), [&] { send(*core, {{"cmd", "import_read"}, {"path", gpx}}); }, [&] {
        std::lock_guard l(core->shared()->mutex);
        return core->shared()->state.import_preview.has_value();
      });
    } else if (kind == "export") {
      write_gpx(gpx, count, one_name);
      import_file(*core, gpx, count, false, "");
      std::vector<std::string> ids;
      {
        // The ids come from the core, so they are copied out under the lock, which is released
        // before the export is sent.
        std::lock_guard l(core->shared()->mutex);
        for (auto& t : core->shared()->state.tracks) ids.push_back(t.id);
      }
      auto seq = notice_seq(*core);
      measure(*core, label.c_str(), [&] {
        send(*core, {{"cmd", "export"}, {"path", dir + "/out.gpx"}, {"routes", nlohmann::json::array()}, {"tracks", ids},
                     {"markers", nlohmann::json::array()}, {"dashboards", nlohmann::json::array()}});
      }, [&] { return notice_seq(*core) != seq; });
    } else if (kind == "delete") {
      write_gpx(gpx, count, one_name);
      import_file(*core, gpx, count, false, "");
      std::string id;
      {
        std::lock_guard l(core->shared()->mutex);
        id = core->shared()->state.tracks.front().id;
      }
      auto size = [&] {
        std::lock_guard l(core->shared()->mutex);
        return core->shared()->state.tracks.size();
      };
      measure(*core, label.c_str(), [&] { send(*core, {{"cmd", "track_delete"}, {"id", id}}); },
              [&] { return size() < static_cast<std::size_t>(count); });
    } else if (kind == "markers") {
      // Leaves the last marker for the timed step: a count of 500 adds 499 here. The wait below
      // lets these be handled first, so their backlog is not measured.
      for (int i = 0; i + 1 < count; ++i)
        send(*core, {{"cmd", "marker_add"}, {"lat", 47.0 + i * 1e-3}, {"lon", -122.0}, {"icon", "rock"}});
      auto size = [&] {
        std::lock_guard l(core->shared()->mutex);
        return core->shared()->state.markers.size();
      };
      // Adding 1 to the size, rather than taking 1 from the count, keeps a count of 0 from
      // wrapping round as an unsigned number.
      wait_until([&] { return size() + 1 >= static_cast<std::size_t>(count); });
      measure(*core, label.c_str(), [&] {
        send(*core, {{"cmd", "marker_add"}, {"lat", 46.0}, {"lon", -122.0}, {"icon", "rock"}});
      }, [&] { return size() >= static_cast<std::size_t>(count); });
    } else if (kind == "open") {
      write_gpx(gpx, count, one_name);
      import_file(*core, gpx, count, false, "");
    }
  }
  // The block above has ended and destroyed its core, so this new one starts empty and has to load
  // the tracks from the folder.
  if (kind == "open") {
    auto started = runtime::start();
    auto& core = *started.core;
    measure(core, label.c_str(), [&] { send(core, {{"cmd", "settings_open"}, {"path", dir + "/settings.db"}}); }, [&] {
      std::lock_guard l(core.shared()->mutex);
      return core.shared()->state.tracks.size() >= static_cast<std::size_t>(count);
    });
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
