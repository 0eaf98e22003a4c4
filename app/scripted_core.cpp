/*
 * Decodes before checking stopped, so a malformed text gets the decoding error either way; refused
 * texts are not recorded.
 */
#include "scripted_core.h"

#include "commands/commands.h"

void ScriptedCore::command(std::string_view json) {
  auto decoded = navorin::Command::deserialize(json);
  if (!decoded) throw navorin::boundary::BoundaryError("not a valid command: " + decoded.message());
  if (stopped) throw navorin::boundary::BoundaryError("the core has stopped");
  commands.emplace_back(json);
}
