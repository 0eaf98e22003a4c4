#include "device/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/base.h"

extern char** environ;

namespace navorin::device {
namespace {

constexpr std::size_t kOutputLimit = std::size_t{4} << 20;

struct Fd {
  int fd = -1;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

}  // namespace


std::string trimmed(std::string_view s) { return std::string(trim_white_space(s)); }

std::string ProcessResult::failure() const {
  if (!started) return start_error;
  if (timed_out) return "it didn't answer in time";
  if (exit_status == 0) return {};
  auto e = trimmed(err);
  if (!e.empty()) return e;
  return exit_status < 0 ? "it was stopped by a signal" : "it ended with status " + std::to_string(exit_status);
}

ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          std::chrono::milliseconds limit) {
  ProcessResult r;
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    r.start_error = std::strerror(errno);
    return r;
  }
  Fd out_r{out_pipe[0]}, out_w{out_pipe[1]};
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    r.start_error = std::strerror(errno);
    return r;
  }
  Fd err_r{err_pipe[0]}, err_w{err_pipe[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_w.fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_w.fd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group, so that a time-out also ends what it started.
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> env_text;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env_text.emplace_back(*e);
  env_text.emplace_back("LC_ALL=C");
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  // A name with a slash would bypass the PATH search; device programs are always plain names.
  const int rc = program.find('/') != std::string::npos
                     ? ENOENT
                     : ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  out_w.reset();
  err_w.reset();
  if (rc != 0) {
    r.start_error = rc == ENOENT ? program + " isn't installed on this device" : program + ": " + std::strerror(rc);
    return r;
  }
  r.started = true;

  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string out, err;
  char buf[65536];
  while (out_r.fd >= 0 || err_r.fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      break;
    }
    pollfd fds[2];
    int n = 0;
    Fd* which[2];
    for (Fd* f : {&out_r, &err_r})
      if (f->fd >= 0) fds[n] = {f->fd, POLLIN, 0}, which[n++] = f;
    const int pr = ::poll(fds, n, static_cast<int>(left.count()) + 1);
    if (pr < 0 && errno == EINTR) continue;
    if (pr < 0) break;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      const ssize_t got = ::read(which[i]->fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        which[i]->reset();
        continue;
      }
      auto& dest = which[i] == &out_r ? out : err;
      if (dest.size() < kOutputLimit) dest.append(buf, std::min<std::size_t>(got, kOutputLimit - dest.size()));
    }
  }
  int status = 0;
  for (;;) {
    if (!r.timed_out) {
      const pid_t w = ::waitpid(pid, &status, WNOHANG);
      if (w == pid) break;
      if (w < 0 && errno != EINTR) break;
      if (std::chrono::steady_clock::now() < deadline) {
        ::usleep(2000);
        continue;
      }
      r.timed_out = true;
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    break;
  }
  if (!r.timed_out) r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = replace_invalid_utf8(out);
  r.err = replace_invalid_utf8(err);
  return r;
}

}  // namespace navorin::device
