// What the loop receives: a decoded command.
#pragma once

#include <string>
#include <string_view>

#include "base/base.h"
#include "commands/commands.h"

namespace navorin::runtime {

namespace cmd = ::navorin::cmd;
using Command = ::navorin::Command;

inline Result<Command> decode_command(std::string_view text) { return Command::deserialize(text); }

}  // namespace navorin::runtime
