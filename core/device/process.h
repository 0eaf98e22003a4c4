// The one way device services run outside programs: an argument vector (never a shell),
// LC_ALL=C, standard input from /dev/null, and a time limit after which the program and its
// children are killed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/base.h"

namespace navorin::device {

struct ProcessResult {
  bool started = false;
  std::string start_error;  // the operating system's reason when it couldn't be started
  bool timed_out = false;
  int exit_status = -1;  // -1 when killed by a signal
  std::string out, err;  // standard output and error, invalid UTF-8 replaced

  bool ok() const { return started && !timed_out && exit_status == 0; }
  // Plain words for a failure: the reason it couldn't start, the time-out, or its trimmed error
  // output (cut to kShownTextLimit).
  std::string failure() const;
};

constexpr std::chrono::milliseconds kProgramTimeLimit{10000};

// Runs program (looked up on PATH) with args and waits for it, at most limit.
ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          std::chrono::milliseconds limit = kProgramTimeLimit);

std::string trimmed(std::string_view s);

// Texts taken from a program's output into the state document are cut to these lengths.
constexpr std::size_t kShownNameLimit = 128;  // names: networks, drive labels, time zones
constexpr std::size_t kShownTextLimit = 500;  // a program's own words for a failure
// text itself when it has at most limit bytes, else its first whole characters within limit
// followed by "…".
std::string bounded_text(std::string_view text, std::size_t limit);

}  // namespace navorin::device
