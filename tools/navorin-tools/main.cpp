/*
 * Dispatches the first argument to a command in a shared table, which registrar objects fill
 * during static initialisation, and returns that command's exit status. When NAVORIN_TOOLS_HAND_ON
 * is defined, a name missing from the table makes another program replace this process.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef NAVORIN_TOOLS_HAND_ON
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#endif

#include "tool.h"

namespace navorin::tools {
std::vector<ToolCommand>& tool_commands() {
  // Built on first call, so registrars in other source files can add to it whatever order their
  // initialisers run in.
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

#ifdef NAVORIN_TOOLS_HAND_ON
// The program with every command, beside this one: it takes over with the same arguments.
[[noreturn]] static void hand_on(char** argv) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path;
  if (n > 0) {
    path.assign(self, static_cast<std::size_t>(n));
    // Keeps the slash: /opt/bin/x becomes /opt/bin/.
    path = path.substr(0, path.rfind('/') + 1);
  }
  path += NAVORIN_TOOLS_HAND_ON;
  argv[0] = path.data();
  execv(path.c_str(), argv);
  // Reached only if execv fails, as success does not return.
  std::fprintf(stderr, "navorin-tools: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
  std::exit(127);
}
#endif

int main(int argc, char** argv) {
#ifdef NAVORIN_TOOLS_HAND_ON
  bool own = false;
  if (argc >= 2)
    for (auto& c : navorin::tools::tool_commands()) own = own || c.name == argv[1];
  // A missing argument, or help not registered as a command, is handed on too.
  if (!own) hand_on(argv);
#endif
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
    usage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  std::string name = argv[1];
  for (auto& c : navorin::tools::tool_commands()) {
    // argc is at least 2 here, so argv + 2 is at most the end and the list may be empty.
    if (c.name == name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "navorin-tools: unknown command \"%s\"\n", name.c_str());
  usage(stderr);
  return 2;
}
