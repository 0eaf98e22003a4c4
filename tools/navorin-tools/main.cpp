#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tool.h"

namespace navorin::tools {
std::vector<ToolCommand>& tool_commands() {
  static std::vector<ToolCommand> commands;
  return commands;
}
}  // namespace navorin::tools

static void usage(FILE* out) {
  auto commands = navorin::tools::tool_commands();
  std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.name < b.name; });
  std::fprintf(out, "usage: navorin-tools COMMAND [ARGS...]\n\ncommands:\n");
  for (auto& c : commands) std::fprintf(out, "  %-16s %s\n", c.name.c_str(), c.summary.c_str());
}

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
    usage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  std::string name = argv[1];
  for (auto& c : navorin::tools::tool_commands()) {
    if (c.name == name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "navorin-tools: unknown command \"%s\"\n", name.c_str());
  usage(stderr);
  return 2;
}
