// Lines of VDM sentences through one assembler (fragments included); a decoded message must
// encode and decode again without trouble.
#include <cstdint>
#include <string_view>

#include "marine/marine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace navorin::marine;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  AisAssembler assembler;
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    auto line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    auto s = parse_sentence(line);
    if (s && (s->kind == SentenceKind::VDM || s->kind == SentenceKind::VDO)) {
      auto r = assemble_ais(assembler, std::get<VdmRecord>(s->record), s->kind == SentenceKind::VDO);
      if (auto* m = std::get_if<AisMessage>(&r)) {
        for (auto& text : encode_ais_sentences(*m, false, 'A', 0)) (void)parse_sentence(text);
        (void)encode_ais_pgn(*m);
        (void)ais_json(*m, false);
      }
    }
    // The raw bytes as a payload too.
    (void)decode_payload(line, static_cast<std::uint8_t>(size % 6));
  }
  return 0;
}
