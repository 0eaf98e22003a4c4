// Gateway lines through one fast-packet store and the PGN decoder; decoded messages go back
// through the encoder, splitter and line writer.
#include <cstdint>
#include <string_view>

#include "marine/marine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace navorin::marine;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  FastPacketAssembler store;
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    auto line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    auto g = parse_gateway_line(line);
    if (!g) continue;
    auto done = reassemble_fast_packet(store, g->packet);
    if (!done) continue;
    auto m = decode_pgn(done->id.pgn, done->data);
    if (!m) continue;
    auto enc = encode_pgn(*m);
    for (auto& f : split_fast_packet(done->id, enc.data, 1)) (void)parse_gateway_line(format_gateway_line(0, false, f));
    (void)n2k_json(*done, *m);
  }
  return 0;
}
