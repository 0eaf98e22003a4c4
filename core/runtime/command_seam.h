// What the loop receives: a decoded command. Until the command protocol lands this is the
// command's tag and its JSON members, checked only as a JSON object with a "cmd" text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/base.h"

namespace navorin::runtime {

struct Command {
  std::string tag;
  nlohmann::json members;
};

Result<Command> decode_command(std::string_view text);
std::string command_tag(const Command& c);

}  // namespace navorin::runtime
