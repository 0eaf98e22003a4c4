// navorin-tools decode: command texts in, one per line; out, for each, its canonical JSON or
// its refusal text.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "commands/commands.h"
#include "tool.h"

namespace {

// Decodes command texts line by line and prints either the command or the reason it was refused.
// run_decode takes the options, then feeds standard input or each file in turn to decode_stream,
// which answers every line, blank ones included, in input order. A refusal doesn't stop the
// stream: it only sets any_refused, which is shared across the files, never cleared, and turned
// into the exit code at the end.
int decode_stream(std::istream& in, bool tagged, bool& any_refused) {
  std::string line;
  while (std::getline(in, line)) {
    auto decoded = navorin::Command::deserialize(line);
    std::string out = !decoded ? (tagged ? "refused: " : "") + decoded.message()
                      : tagged ? navorin::command_to_text(*decoded)
                               : navorin::command_to_json(*decoded);
    if (!decoded) any_refused = true;
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return 0;
}

int run_decode(std::vector<std::string> args) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::printf(
        "usage: navorin-tools decode [--tagged] [FILE...]\n"
        "Reads command texts, one per line, from the files or stdin, and prints for each its\n"
        "decoded command as {\"variant\":...,\"members\":{...}} or its refusal text.\n"
        "--tagged prints a decoded command as a command text with every member\n"
        "({\"cmd\":...}) and a refusal as \"refused: \" and its text.\n"
        "Exits with 1 when any text was refused.\n");
    return 0;
  }
  bool any_refused = false;
  // Recognised only as the first argument; it is then removed, since all that remain are taken as
  // file names.
  bool tagged = !args.empty() && args[0] == "--tagged";
  if (tagged) args.erase(args.begin());
  if (args.empty()) {
    decode_stream(std::cin, tagged, any_refused);
  } else {
    for (const auto& path : args) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "navorin-tools decode: couldn't open %s\n", path.c_str());
        // Stops at once, leaving later files unread, though answers for earlier files have already
        // been written.
        return 2;
      }
      decode_stream(in, tagged, any_refused);
    }
  }
  std::fflush(stdout);
  return any_refused ? 1 : 0;
}

}  // namespace

NAVORIN_TOOL_COMMAND(decode, "decode", "read command texts, one per line, print decoded commands or refusals",
                     run_decode)
