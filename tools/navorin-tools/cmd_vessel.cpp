// Developer subcommands of the vessel model: read Signal K messages or NMEA lines on stdin
// and print the deltas the model makes of them, one JSON object a line.
#include <iostream>
#include <string>

#include "marine/marine.h"
#include "tool.h"
#include "vessel/vessel.h"

namespace {

using namespace navorin;

// One output line. Input bytes that are not UTF-8 reach the output as U+FFFD instead of
// ending the program.
void print_line(const nlohmann::json& j) {
  std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

int run_signalk_delta(std::vector<std::string> args) {
  if (!args.empty()) {
    std::cerr << "usage: navorin-tools signalk-delta < messages (one JSON message a line)\n";
    return 2;
  }
  auto stream = vessel::new_signalk_stream(1, 1, "sk");
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    auto r = vessel::read_signalk_delta(stream, line, 0);
    if (auto* e = std::get_if<vessel::DeltaError>(&r)) {
      print_line(nlohmann::json{{"error", e->kind == vessel::DeltaError::Kind::TooLong ? "too long" : e->message}});
      continue;
    }
    auto& m = std::get<vessel::DeltaMessage>(r);
    if (auto* d = std::get_if<vessel::Delta>(&m))
      print_line(vessel::delta_to_json(*d));
    else if (auto* h = std::get_if<vessel::Hello>(&m))
      print_line(nlohmann::json{{"hello", h->self_id ? nlohmann::json(*h->self_id) : nlohmann::json()}});
    else
      std::cout << "null\n";
  }
  return 0;
}

// NMEA 0183 lines through the sentence parser and the sentence and AIS mappings.
int run_nmea_delta(std::vector<std::string> args) {
  if (!args.empty()) {
    std::cerr << "usage: navorin-tools nmea-delta < sentences\n";
    return 2;
  }
  marine::AisAssembler ais;
  std::string line;
  while (std::getline(std::cin, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) continue;
    auto s = marine::parse_sentence(line);
    if (!s) {
      print_line(nlohmann::json{{"line", line}, {"error", s.error().message()}});
      continue;
    }
    std::optional<vessel::Delta> d;
    if (s->kind == marine::SentenceKind::VDM || s->kind == marine::SentenceKind::VDO) {
      auto out = marine::assemble_ais(ais, std::get<marine::VdmRecord>(s->record), s->kind == marine::SentenceKind::VDO);
      if (auto* m = std::get_if<marine::AisMessage>(&out))
        d = vessel::map_ais_message(*m, s->kind == marine::SentenceKind::VDO, 1, 1, "c", 0);
    } else {
      d = vessel::map_sentence(*s, 1, 1, "c", 0);
    }
    nlohmann::json j = {{"line", line}, {"delta", d ? vessel::delta_to_json(*d) : nlohmann::json()}};
    print_line(j);
  }
  return 0;
}

// NMEA 2000 gateway text lines through fast-packet assembly, the PGN decoder and the mapping.
int run_n2k_delta(std::vector<std::string> args) {
  if (!args.empty()) {
    std::cerr << "usage: navorin-tools n2k-delta < gateway lines\n";
    return 2;
  }
  marine::FastPacketAssembler fast;
  std::string line;
  while (std::getline(std::cin, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) continue;
    auto g = marine::parse_gateway_line(line);
    if (!g) continue;
    auto packet = marine::reassemble_fast_packet(fast, g->packet);
    if (!packet) continue;
    auto msg = marine::decode_pgn(packet->id.pgn, packet->data);
    std::optional<vessel::Delta> d;
    if (msg) d = vessel::map_n2k_message(*msg, 1, 1, "c", packet->id.source, 0);
    nlohmann::json j = {{"line", line}, {"pgn", packet->id.pgn}, {"src", packet->id.source},
                        {"delta", d ? vessel::delta_to_json(*d) : nlohmann::json()}};
    print_line(j);
  }
  return 0;
}

}  // namespace

NAVORIN_TOOL_COMMAND(n2k_delta, "n2k-delta", "read NMEA 2000 gateway lines on stdin, print the mapped deltas", run_n2k_delta)
NAVORIN_TOOL_COMMAND(signalk_delta, "signalk-delta", "read Signal K messages on stdin, print the deltas read", run_signalk_delta)
NAVORIN_TOOL_COMMAND(nmea_delta, "nmea-delta", "read NMEA 0183 lines on stdin, print the mapped deltas", run_nmea_delta)
