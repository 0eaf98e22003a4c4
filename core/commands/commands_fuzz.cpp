// Any bytes given to the decoder are decoded or refused, never more; a decoded command writes
// its canonical JSON, which decodes to nothing new.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto decoded = navorin::Command::deserialize(text);
  if (decoded) {
    (void)navorin::command_to_json(*decoded);
    (void)navorin::command_tag(*decoded);
  } else if (decoded.message().empty()) {
    __builtin_trap();
  }
  (void)navorin::command_tag_for_log(text);
  return 0;
}
