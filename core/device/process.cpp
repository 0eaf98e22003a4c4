#include "device/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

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

// What the new process needs to start the program, all made before it starts.
struct Start {
  pid_t parent;
  int out_fd, err_fd, status_fd;
  char* const* argv;
  char* const* envp;
  const char* const* tries;  // the program's path in each PATH folder, in order; then null
};

// The kernel's own sigaction record, with its 64-signal mask (the same layout on x86-64 and on
// 32- and 64-bit ARM).
constexpr long kSigsetBytes = 8;
struct KernelSigaction {
  void* handler;
  unsigned long flags;
  void* restorer;
  unsigned char mask[kSigsetBytes];
};

// The new process, until it runs the program. It shares the caller's memory and thread
// state, so it makes raw system calls only: no library locks, no sanitizer's hooks, and nothing
// of the caller's memory written but its thread's errno (which the caller reads only when the
// start failed, and then this never ran). It never returns.
[[gnu::no_sanitize("address", "thread", "undefined")]] int start_program(void* arg) {
  const Start& s = *static_cast<const Start*>(arg);
  // The program ends with the core, even when the core is killed outright, so a join's nmcli
  // never outlives it (its own process group keeps the time limit's kill to what it started).
  ::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  if (::syscall(SYS_getppid) != s.parent) ::syscall(SYS_exit_group, 127);
  ::syscall(SYS_setpgid, 0, 0);
  // The caller's signal handlers must not run here, in its memory: each caught signal goes back
  // to its default before any is let through. SIGPIPE is the program's to handle as it likes.
  const KernelSigaction dfl{};  // SIG_DFL
  for (int sig = 1; sig <= 64; ++sig) {
    KernelSigaction old{};
    if (::syscall(SYS_rt_sigaction, sig, nullptr, &old, kSigsetBytes) != 0) continue;
    const bool caught = old.handler != reinterpret_cast<void*>(SIG_DFL) && old.handler != reinterpret_cast<void*>(SIG_IGN);
    if (caught || sig == SIGPIPE) ::syscall(SYS_rt_sigaction, sig, &dfl, nullptr, kSigsetBytes);
  }
  const unsigned char none[kSigsetBytes] = {};
  ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, none, nullptr, kSigsetBytes);
  const long null_fd = ::syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDONLY | O_CLOEXEC);
  auto onto = [](long from, int to) {
    if (from < 0) return false;
    if (from == to) return ::syscall(SYS_fcntl, to, F_SETFD, 0) == 0;
    return ::syscall(SYS_dup3, from, to, 0) == to;
  };
  int e = 0;
  if (!onto(null_fd, 0) || !onto(s.out_fd, 1) || !onto(s.err_fd, 2)) {
    e = errno;
  } else {
    e = ENOENT;
    for (const char* const* t = s.tries; *t; ++t) {
      ::syscall(SYS_execve, *t, s.argv, s.envp);
      // Like execvp: a name found but not runnable is remembered; a later match may still run.
      if (errno != ENOENT && errno != ENOTDIR) e = errno;
    }
  }
  while (::syscall(SYS_write, s.status_fd, &e, sizeof e) < 0 && errno == EINTR) {
  }
  ::syscall(SYS_exit_group, 127);
  return 127;
}

// Starts the new process without copying this one: a copy (fork) of a process holding hundreds
// of MiB took 15-20 ms of page tables, and every other thread that touched new memory waited
// for it, the window's frames among them. The new process shares the memory until the program
// runs, this thread waiting meanwhile. Its process id, or -1 with errno.
pid_t spawn(const Start& start) {
  constexpr std::size_t kStackBytes = 64 * 1024;
  const auto stack = std::make_unique<char[]>(kStackBytes);
  auto* top = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(stack.get() + kStackBytes) & ~std::uintptr_t{15});
  // No signal reaches the new process before it has put the handlers back to their defaults.
  sigset_t all, kept;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &kept);
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer follows a clone as it follows a fork, and in shared memory its bookkeeping
  // for the new process would overwrite the caller's: under it the process is still a copy.
  (void)top;
  const pid_t pid = ::fork();
  if (pid == 0) start_program(const_cast<Start*>(&start));
#else
  const pid_t pid = ::clone(start_program, top, CLONE_VM | CLONE_VFORK | SIGCHLD, const_cast<Start*>(&start));
#endif
  const int error = errno;
  ::pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  errno = error;
  return pid;
}

}  // namespace

std::string trimmed(std::string_view s) { return std::string(trim_white_space(s)); }

std::string bounded_text(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = limit;
  // Back to the start of a character (the text is valid UTF-8).
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "\u2026";
}

std::string ProcessResult::failure() const {
  if (!started) return start_error;
  if (timed_out) return "it didn't answer in time";
  if (exit_status == 0) return {};
  auto e = bounded_text(trimmed(err), kShownTextLimit);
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
  // A name with a slash would bypass the PATH search; device programs are always plain names.
  if (program.empty() || program.find('/') != std::string::npos) {
    r.start_error = program + " isn't installed on this device";
    return r;
  }
  // Everything the new process needs is made here: it shares this process's memory until it
  // runs the program, so it may only make system calls.
  std::vector<const char*> tries;
  std::vector<std::string> candidates;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/bin:/usr/bin";
  for (;;) {
    const auto colon = dirs.find(':');
    const auto dir = dirs.substr(0, colon);
    candidates.push_back((dir.empty() ? std::string(".") : std::string(dir)) + "/" + program);
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  for (auto& c : candidates) tries.push_back(c.c_str());
  tries.push_back(nullptr);
  int status_pipe[2];
  if (::pipe2(status_pipe, O_CLOEXEC) != 0) {
    r.start_error = std::strerror(errno);
    return r;
  }
  Fd status_r{status_pipe[0]}, status_w{status_pipe[1]};
  const Start start{::getpid(), out_w.fd, err_w.fd, status_w.fd, argv.data(), envp.data(), tries.data()};
  const pid_t pid = spawn(start);
  const int spawn_error = pid < 0 ? errno : 0;
  // Also here for a copy (under ThreadSanitizer), which may not have made its own group yet when
  // a quick time-out kills it; a shared start has made it before this thread goes on.
  if (pid > 0) ::setpgid(pid, pid);
  status_w.reset();
  out_w.reset();
  err_w.reset();
  int rc = spawn_error;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  if (pid > 0) {
    // The program's start is waited for within the same limit: a new process that neither runs
    // its program nor ends (seen under an emulator's fork) would hold this job thread for good.
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd started{status_r.fd, POLLIN, 0};
      const int pr = left.count() > 0 ? ::poll(&started, 1, static_cast<int>(left.count()) + 1) : 0;
      if (pr < 0 && errno == EINTR) continue;
      if (pr != 0) break;
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      int ignored;
      while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
      }
      r.started = true;
      r.timed_out = true;
      return r;
    }
    int child_error = 0;
    ssize_t got;
    while ((got = ::read(status_r.fd, &child_error, sizeof child_error)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof child_error)) {
      rc = child_error;
      int ignored;
      while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
      }
    }
  }
  if (rc != 0) {
    r.start_error = rc == ENOENT ? program + " isn't installed on this device" : program + ": " + std::strerror(rc);
    return r;
  }
  r.started = true;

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
