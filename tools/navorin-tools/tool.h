// Subcommands of navorin-tools register themselves here, one source file each:
//
//   static int run_decode(std::vector<std::string> args) { ... }
//   NAVORIN_TOOL_COMMAND(decode, "decode", "read command texts on stdin, print decoded commands", run_decode)
//
// The function gets the arguments after the subcommand's name and returns the exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace navorin::tools {

using ToolFn = std::function<int(std::vector<std::string>)>;

struct ToolCommand {
  std::string name;
  std::string summary;
  ToolFn run;
};

std::vector<ToolCommand>& tool_commands();

struct ToolRegistrar {
  ToolRegistrar(std::string name, std::string summary, ToolFn run) {
    tool_commands().push_back({std::move(name), std::move(summary), std::move(run)});
  }
};

}  // namespace navorin::tools

#define NAVORIN_TOOL_COMMAND(id, name, summary, fn) \
  static ::navorin::tools::ToolRegistrar navorin_tool_registrar_##id{name, summary, fn};
