/*
 * Splits a command's JSON text into its tag and remaining fields, refusing anything but an object
 * with a string cmd.
 */
#include "runtime/command_seam.h"

namespace navorin::runtime {

Result<Command> decode_command(std::string_view text) {
  // Parsing is told not to throw; bad text comes back as a discarded value.
  auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return make_error("expected value at line 1 column 1");
  if (!j.is_object() || !j.contains("cmd") || !j["cmd"].is_string()) return make_error("missing field `cmd`");
  std::string tag = j["cmd"].get<std::string>();
  j.erase("cmd");
  return Command{std::move(tag), std::move(j)};
}

std::string command_tag(const Command& c) { return c.tag; }

}  // namespace navorin::runtime
