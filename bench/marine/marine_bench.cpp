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

// Reads recorded logs into memory as separate lines, then times passes over them with Google
// Benchmark. The line lists are built on first use, outside the timed loops, and reused. The AIS
// benchmarks share one decoding pass, which either is the timed work or supplies the message count
// for an external program whose running time is measured. Two global rates carry results from
// earlier benchmarks into the ratios the gpsdecode benchmark reports, so registration order
// matters, and a filter that leaves one out also drops its ratio.
extern char** environ;

namespace {
using namespace navorin::marine;

std::string shared() {
  const char* d = std::getenv("NAVORIN_SHARED_DATA");
  return d ? d : "tests/data";
}

// Joins the non-empty lines of the files in the order given; a file that cannot be read is
// skipped. With `only` at 0 every line is kept, otherwise just those starting with that character.
// For "!a\n\n$b" and '!' the result is "!a" alone.
std::vector<std::string> lines_of(const std::vector<std::string>& files, char only = 0) {
  std::vector<std::string> out;
  for (auto& f : files) {
    auto text = navorin::read_file(shared() + "/" + f);
    if (!text) continue;
    std::string_view rest = *text;
    while (!rest.empty()) {
      auto nl = rest.find('\n');
      auto line = rest.substr(0, nl);
      // A last line without a newline is still taken: substr with npos yields the rest, and the
      // empty view then ends the loop.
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
  // Only '!' lines, because decode_ais_lines takes a VdmRecord out of each parsed sentence.
  static auto l = lines_of({"nmea0183/ais-nmea-type6-fid55.nmea", "nmea0183/bundg_zeus_9.nmea"}, '!');
  return l;
}

// Messages per second from the latest BM_AisMessages run; 0 means it has not run, and the ratio is
// then left out.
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
  // Items are lines read, including those that fail to parse; the counter below gives the parsed
  // ones.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.counters["parsed_per_pass"] = static_cast<double>(parsed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NmeaSentences)->Unit(benchmark::kMillisecond);

std::size_t decode_ais_lines(const std::vector<std::string>& lines) {
  // A new assembler for each call, so a multi-part message left unfinished at the end of one pass
  // cannot join the start of the next.
  AisAssembler a;
  std::size_t messages = 0;
  for (auto& l : lines) {
    auto s = parse_sentence(l);
    if (!s) continue;
    // std::get throws if the record is of another type, so the input must hold nothing but VDM and
    // VDO sentences.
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
  // Each pass overwrites the count instead of adding to it, so the totals below multiply by the
  // iterations: 10 passes of 500 messages in 2 s make 2500 a second.
  for (auto _ : state) messages = decode_ais_lines(lines);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * messages));
  g_ais_rate = static_cast<double>(state.iterations() * messages) / secs;
  state.counters["messages_per_pass"] = static_cast<double>(messages);
}
BENCHMARK(BM_AisMessages)->Unit(benchmark::kMillisecond);

// Wall time of one program reading `path` on stdin, output discarded; 0 when it cannot start.
double run_program(const std::vector<std::string>& args, const std::string& path) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // These opens happen in the child, so the parent's own stdin and stdout stay as they are.
  posix_spawn_file_actions_addopen(&fa, 0, path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // The pointers borrow from `args`, which must stay alive and unchanged until the spawn returns.
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  // Released before the result is checked, so the failure return needs no clean-up of its own.
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return 0;
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal or a non-zero exit also counts as failure, so a program that breaks off early never
  // yields a time.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double g_tool_rate = 0;

// navorin-tools marine-decode over the same sentences, JSON written as gpsdecode writes it:
// the like-for-like figure beside gpsdecode's (both start a process and print JSON).
void BM_ToolSameInput(benchmark::State& state) {
  const char* tool = std::getenv("NAVORIN_TOOLS");
  std::string program = tool ? tool : "build/tools/navorin-tools";
  // The process id keeps runs going on side by side from sharing an input file.
  std::string path = "/tmp/marine-bench-tool-" + std::to_string(getpid()) + ".txt";
  std::string all;
  for (auto& l : ais_lines()) all += l + "\n";
  if (!navorin::write_file_atomic(path, all).ok()) {
    state.SkipWithError("cannot write the input file");
    return;
  }
  // Counted by the library, outside the timing; the program's own output is never read.
  std::size_t messages = decode_ais_lines(ais_lines());
  double total = 0;
  for (auto _ : state) {
    double t = run_program({program, "marine-decode"}, path);
    if (t == 0) {
      state.SkipWithError("navorin-tools not found (set NAVORIN_TOOLS)");
      // Leaves the loop instead of returning, so the input file is still removed.
      break;
    }
    state.SetIterationTime(t);
    total += t;
  }
  unlink(path.c_str());
  if (total > 0) g_tool_rate = static_cast<double>(state.iterations() * messages) / total;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * messages));
}
// Manual time makes the spawn-to-exit time from run_program the reported one.
BENCHMARK(BM_ToolSameInput)->Unit(benchmark::kMillisecond)->UseManualTime();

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
  double total = 0;
  for (auto _ : state) {
    double t = run_program({"gpsdecode", "-j"}, path);
    if (t == 0) {
      state.SkipWithError("gpsdecode not found");
      break;
    }
    state.SetIterationTime(t);
    total += t;
  }
  unlink(path.c_str());
  // Stays 0 when no run succeeded, which keeps the divisions below from being reached.
  double rate = total > 0 ? static_cast<double>(state.iterations() * messages) / total : 0;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * messages));
  // Library rate over gpsdecode's, and the tool's (process and JSON included) over gpsdecode's.
  if (rate > 0 && g_ais_rate > 0) state.counters["library_over_gpsdecode"] = g_ais_rate / rate;
  if (rate > 0 && g_tool_rate > 0) state.counters["tool_over_gpsdecode"] = g_tool_rate / rate;
}
BENCHMARK(BM_GpsdecodeSameInput)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_N2kGatewayLines(benchmark::State& state) {
  static auto lines = lines_of({"nmea2000/ydwg-raw-merrimac-2020.raw"});
  std::size_t decoded = 0;
  for (auto _ : state) {
    // A new store and a zeroed count each pass make every pass do the same work and leave
    // `decoded` as the figure for one pass.
    FastPacketAssembler store;
    decoded = 0;
    for (auto& l : lines) {
      auto g = parse_gateway_line(l);
      if (!g) continue;
      auto done = reassemble_fast_packet(store, g->packet);
      // No packet is ready from this line yet, so there is nothing to decode.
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
