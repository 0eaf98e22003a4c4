// Throughput of the marine readers on the real logs: NMEA 0183 sentences (framing + parsing),
// AIS messages (sentences, assembly, decoding) with gpsdecode on the same input in the same run,
// and NMEA 2000 gateway lines (line, fast packet, PGN).
//   marine_bench [--benchmark_filter=...]   (run from the source root, or set NAVORIN_SHARED_DATA)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/base.h"
#include "marine/marine.h"

extern char** environ;

namespace {
using namespace navorin::marine;

std::string shared() {
  const char* d = std::getenv("NAVORIN_SHARED_DATA");
  return d ? d : "../shared/data";
}

std::vector<std::string> lines_of(const std::vector<std::string>& files, char only = 0) {
  std::vector<std::string> out;
  for (auto& f : files) {
    auto text = navorin::read_file(shared() + "/" + f);
    if (!text) continue;
    std::string_view rest = *text;
    while (!rest.empty()) {
      auto nl = rest.find('\n');
      auto line = rest.substr(0, nl);
      rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
      if (!line.empty() && (!only || line[0] == only)) out.emplace_back(line);
    }
  }
  return out;
}

const std::vector<std::string>& nmea_lines() {
  static auto l = lines_of({"nmea0183/bundg_zeus_9.nmea", "nmea0183/haicom-305N.nmea", "nmea0183/sirfstarv-nmea.nmea",
                            "nmea0183/ublox-zed-f9p-nmea.nmea", "nmea0183/ais-nmea-type6-fid55.nmea"});
  return l;
}
const std::vector<std::string>& ais_lines() {
  static auto l = lines_of({"nmea0183/ais-nmea-type6-fid55.nmea", "nmea0183/bundg_zeus_9.nmea"}, '!');
  return l;
}

double g_ais_rate = 0;

void BM_NmeaSentences(benchmark::State& state) {
  auto& lines = nmea_lines();
  std::size_t parsed = 0;
  for (auto _ : state) {
    for (auto& l : lines) {
      auto s = parse_sentence(l);
      parsed += s.ok();
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.counters["parsed_per_pass"] = static_cast<double>(parsed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NmeaSentences)->Unit(benchmark::kMillisecond);

std::size_t decode_ais_lines(const std::vector<std::string>& lines) {
  AisAssembler a;
  std::size_t messages = 0;
  for (auto& l : lines) {
    auto s = parse_sentence(l);
    if (!s) continue;
    auto r = assemble_ais(a, std::get<VdmRecord>(s->record), s->kind == SentenceKind::VDO);
    messages += std::holds_alternative<AisMessage>(r);
    benchmark::DoNotOptimize(r);
  }
  return messages;
}

void BM_AisMessages(benchmark::State& state) {
  auto& lines = ais_lines();
  std::size_t messages = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) messages = decode_ais_lines(lines);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * messages));
  g_ais_rate = static_cast<double>(state.iterations() * messages) / secs;
  state.counters["messages_per_pass"] = static_cast<double>(messages);
}
BENCHMARK(BM_AisMessages)->Unit(benchmark::kMillisecond);

// gpsdecode -j over the same sentences, reading a file on stdin, output discarded.
void BM_GpsdecodeSameInput(benchmark::State& state) {
  std::string path = "/tmp/marine-bench-ais-" + std::to_string(getpid()) + ".txt";
  std::string all;
  for (auto& l : ais_lines()) all += l + "\n";
  if (!navorin::write_file_atomic(path, all).ok()) {
    state.SkipWithError("cannot write the input file");
    return;
  }
  std::size_t messages = decode_ais_lines(ais_lines());
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    char arg0[] = "gpsdecode", arg1[] = "-j";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "gpsdecode", &fa, nullptr, argv, environ) != 0) {
      state.SkipWithError("gpsdecode not found");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  unlink(path.c_str());
  double rate = static_cast<double>(state.iterations() * messages) / secs;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * messages));
  if (rate > 0 && g_ais_rate > 0) state.counters["ours_over_gpsdecode"] = g_ais_rate / rate;
}
BENCHMARK(BM_GpsdecodeSameInput)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_N2kGatewayLines(benchmark::State& state) {
  static auto lines = lines_of({"nmea2000/ydwg-raw-merrimac-2020.raw"});
  std::size_t decoded = 0;
  for (auto _ : state) {
    FastPacketAssembler store;
    decoded = 0;
    for (auto& l : lines) {
      auto g = parse_gateway_line(l);
      if (!g) continue;
      auto done = reassemble_fast_packet(store, g->packet);
      if (!done) continue;
      auto m = decode_pgn(done->id.pgn, done->data);
      decoded += m.has_value();
      benchmark::DoNotOptimize(m);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.counters["messages_per_pass"] = static_cast<double>(decoded);
}
BENCHMARK(BM_N2kGatewayLines)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
