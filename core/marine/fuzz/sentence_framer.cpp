// Any line through the sentence reader; a parsed sentence must survive its own writer.
#include <cstdint>
#include <string_view>

#include "marine/marine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace navorin::marine;
  std::string_view line(reinterpret_cast<const char*>(data), size);
  auto s = parse_sentence(line);
  if (!s) {
    (void)s.error().message();
    return 0;
  }
  auto written = write_sentence(s->talker, *s);
  if (!parse_sentence(written).ok()) __builtin_trap();
  (void)sentence_json(*s);
  return 0;
}
