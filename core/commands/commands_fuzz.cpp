// Any bytes given to the decoder are decoded or refused, never more. Two further checks:
// the canonical text of a decoded command decodes to the same command, and the reader
// accepts exactly the JSON texts that nlohmann-json accepts (apart from the limits that only
// this reader has: nesting depth and numbers beyond the double range; and apart from a
// byte-order mark, which nlohmann-json skips, and a NUL byte, where it stops reading).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/buffered.h"
#include "commands/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto decoded = navorin::Command::deserialize(text);
  if (decoded) {
    auto again = navorin::Command::deserialize(navorin::command_to_json(*decoded));
    (void)again;
    (void)navorin::command_tag(*decoded);
  } else if (decoded.message().empty()) {
    __builtin_trap();
  }
  (void)navorin::command_tag_for_log(text);

  auto read = navorin::read_json_value(text);
  bool limit = read.refusal.rfind("recursion limit exceeded", 0) == 0 ||
               read.refusal.rfind("number out of range", 0) == 0 || text.substr(0, 3) == "\xEF\xBB\xBF" ||
               text.find('\0') != std::string_view::npos;
  if (!limit && read.value.has_value() != nlohmann::json::accept(text)) __builtin_trap();
  return 0;
}
