// navorin-tools marine-decode [--n2k] [--echo] [--reencode] [FILE]
// Reads NMEA 0183 / AIS sentences (or NMEA 2000 gateway RAW lines) and prints one JSON record
// per decoded sentence or message, and each error with its text. Lines are routed the way a
// connection routes them: "d?:" lines are gateway lines, "{" lines are skipped.
//   --n2k       every line is a gateway line
//   --echo      print each input line as "> line" before its records (regression files)
//   --reencode  instead of JSON, print the AIS messages as encoded sentences and the NMEA 2000
//               messages as encoded gateway lines
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "marine/marine.h"
#include "tool.h"

namespace {
using namespace navorin::marine;

struct Decoder {
  bool n2k_only = false, echo = false, reencode = false;
  AisAssembler ais;
  FastPacketAssembler fast;
  std::uint8_t ais_sequence = 0, n2k_sequence = 0;

  void emit(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
  }

  void ais_message(const AisMessage& m, bool own) {
    if (!reencode) return emit(ais_json(m, own));
    for (auto& s : encode_ais_sentences(m, own, std::nullopt, ais_sequence++)) emit(s);
  }

  void gateway(std::string_view line) {
    auto g = parse_gateway_line(line);
    if (!g) {
      if (!reencode) emit(error_json("gateway", gateway_error_text(g.error())));
      return;
    }
    auto done = reassemble_fast_packet(fast, g->packet);
    if (!done) return;
    auto msg = decode_pgn(done->id.pgn, done->data);
    if (!msg) return;
    if (!reencode) return emit(n2k_json(*done, *msg));
    auto enc = encode_pgn(*msg);
    CanId id = done->id;
    id.pgn = enc.pgn;
    for (auto& f : split_fast_packet(id, enc.data, n2k_sequence)) emit(format_gateway_line(g->time_of_day_ms, false, f));
    n2k_sequence = static_cast<std::uint8_t>((n2k_sequence + 1) & 7);
  }

  void line(std::string_view l) {
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.remove_suffix(1);
    if (l.empty()) return;
    if (echo) emit("> " + std::string(l));
    if (n2k_only || (l.size() > 2 && l[0] >= '0' && l[0] <= '9' && l[2] == ':')) return gateway(l);
    if (l[0] == '{') return;
    auto s = parse_sentence(l);
    if (!s) {
      bool unsupported = s.error().kind == SentenceError::Kind::UnsupportedType;
      if (!reencode) emit(error_json(unsupported ? "unsupported" : "nmea", s.error().message()));
      return;
    }
    if (!reencode) emit(sentence_json(*s));
    if (s->kind != SentenceKind::VDM && s->kind != SentenceKind::VDO) return;
    bool own = s->kind == SentenceKind::VDO;
    auto r = assemble_ais(ais, std::get<VdmRecord>(s->record), own);
    if (auto* m = std::get_if<AisMessage>(&r)) ais_message(*m, own);
    else if (auto* e = std::get_if<AisError>(&r); e && !reencode) emit(error_json("ais", e->message()));
  }
};

int run_marine_decode(std::vector<std::string> args) {
  Decoder d;
  std::string file;
  for (auto& a : args) {
    if (a == "--n2k") d.n2k_only = true;
    else if (a == "--echo") d.echo = true;
    else if (a == "--reencode") d.reencode = true;
    else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "marine-decode: unknown option %s\n", a.c_str());
      return 2;
    } else file = a;
  }
  std::ifstream in;
  if (!file.empty()) {
    in.open(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "marine-decode: cannot read %s\n", file.c_str());
      return 1;
    }
  }
  // Standard input read through its own buffer, not a character at a time through stdio
  // (a quarter of the time of a long log went there); only C stdio writes the output.
  if (file.empty()) std::ios::sync_with_stdio(false);
  std::istream& is = file.empty() ? std::cin : in;
  std::string line;
  while (std::getline(is, line)) d.line(line);
  return 0;
}
}  // namespace

NAVORIN_TOOL_COMMAND(marine_decode, "marine-decode",
                     "read NMEA 0183, AIS or NMEA 2000 gateway lines, print decoded records as JSON",
                     run_marine_decode)
