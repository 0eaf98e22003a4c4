// The device's outside programs replaced by small fake programs on PATH that record their
// argument vectors and answer with captured outputs.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "device/process.h"
#include "device/time_zone.h"

namespace navorin::device {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a fake that never ran has no calls and
// a missing process id file reads as 0.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A folder on PATH (and nothing else on it) holding fake programs.
class FakePrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/navorin-fake-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    dir_ = tmpl;
    // Copied before setenv replaces the variable, because the text getenv points to may not
    // survive the change.
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", dir_.c_str(), 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    ::unsetenv("LC_ALL");
    fs::remove_all(dir_);
  }
  // The fake logs each call's arguments as one line of the log (separated by "|"), then
  // answers according to its first matching rule: (argument substring, exit status, output, error).
  struct Rule {
    // Stands inside single quotes in a shell pattern, so wildcards in it are matched literally and
    // it must hold no single quote itself. An empty match fits any call.
    std::string match;
    int status;
    // Kept in files that the script prints with cat, so quotes, invalid UTF-8 and very long texts
    // reach the runner unaltered.
    std::string out, err;
  };
  // Writes an executable shell script called name into the PATH folder. The lines in extra run
  // after the call is logged and before any rule is tried. Tools in the script need absolute
  // paths, since PATH holds nothing but the fakes.
  void fake(const std::string& name, const std::vector<Rule>& rules, const std::string& extra = "") {
    // With IFS set to "|", "$*" joins the arguments with that character. An argument holding "|"
    // or a line break would make the log ambiguous.
    std::string script = "#!/bin/sh\nIFS='|'\nprintf '%s\\n' \"$*\" >> '" + (dir_ / (name + ".log")).string() +
                         "'\nprintf 'LC_ALL=%s\\n' \"$LC_ALL\" >> '" + (dir_ / (name + ".env")).string() + "'\n" + extra;
    int i = 0;
    for (const auto& r : rules) {
      const auto base = dir_ / (name + "." + std::to_string(i++));
      std::ofstream(base.string() + ".out") << r.out;
      std::ofstream(base.string() + ".err") << r.err;
      // Each rule is a case of its own that ends in exit, so a narrow rule has to come before a
      // wider one that also fits.
      script += "case \"$*\" in *'" + r.match + "'*) /bin/cat '" + base.string() + ".out'; /bin/cat '" +
                base.string() + ".err' >&2; exit " + std::to_string(r.status) + ";; esac\n";
    }
    // A call that fits no rule fails with status 64, which tells it apart from the statuses the
    // rules give.
    script += "exit 64\n";
    const auto p = dir_ / name;
    // The temporary stream closes at the end of this statement. The script is then complete and no
    // longer open for writing, a state in which Linux may refuse to run it.
    std::ofstream(p) << script;
    ::chmod(p.c_str(), 0755);
  }
  // One entry for each call, in call order; a call without arguments gives an empty string.
  std::vector<std::string> calls(const std::string& name) {
    std::vector<std::string> out;
    std::stringstream s(slurp(dir_ / (name + ".log")));
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
  }
  fs::path dir_;
  std::string old_path_;
};

// Captured from timedatectl 252 (systemd, Debian bookworm).
const char* kListTimezones = "Africa/Abidjan\nAfrica/Accra\nAmerica/Anchorage\nAmerica/Chicago\nAmerica/Denver\n"
                             "America/Halifax\nAmerica/Los_Angeles\nAmerica/New_York\nAmerica/Sao_Paulo\n"
                             "America/St_Johns\nAmerica/Vancouver\nEurope/London\nPacific/Honolulu\nUTC\n";
// The line break at the end is trimmed by ProcessResult::failure, so the expected detail texts
// don't have it.
const char* kDenied = "Failed to set time zone: Access denied\n";

TEST_F(FakePrograms, RunnerBasics) {
  // The extra cat copies standard input to the output. An inherited terminal or pipe would add
  // text or hold the program until the time limit.
  fake("prog", {{"", 3, "out\xff", "  bad thing happened \n"}}, "/bin/cat\n");
  // Each argument means something to a shell or is easily lost by one: a blank, a command
  // substitution, a separator and an empty string.
  auto r = run_program("prog", {"a b", "$(x)", ";", ""});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(r.out, "out\xEF\xBF\xBD");  // stdin was /dev/null: cat added nothing
  EXPECT_EQ(r.failure(), "bad thing happened");
  // The "|" at the end is the empty fourth argument, passed on and not dropped.
  EXPECT_EQ(calls("prog"), std::vector<std::string>{"a b|$(x)|;|"});
  // SetUp exported a German locale, so this shows that the runner replaces the caller's LC_ALL.
  EXPECT_EQ(slurp(dir_ / "prog.env"), "LC_ALL=C\n");

  auto missing = run_program("nmcli", {"general"});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.failure(), "nmcli isn't installed on this device");
  EXPECT_FALSE(run_program("/bin/sh", {"-c", "true"}).started);  // names only, no paths
}

// The script starts one sleep in the background and waits in another. Both hold the output pipes,
// so the runner sees no end of output and has to stop at its limit.
TEST_F(FakePrograms, TimeLimitEndsTheProgramAndItsChildren) {
  fake("slow", {{"", 0, "", ""}}, "/bin/sleep 30 &\n/bin/sleep 30\n");
  const auto t0 = std::chrono::steady_clock::now();
  auto r = run_program("slow", {}, std::chrono::milliseconds(300));
  EXPECT_TRUE(r.timed_out);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.failure(), "it didn't answer in time");
  // Far above the 300 ms limit, for slow machines, yet well below the 30 s that waiting for either
  // sleep would take.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

// Under qemu-user (the arm64 tests), which has no PR_SET_CHILD_SUBREAPER, the orphan goes to
// init instead: there it has ended once it is gone or a zombie.
bool ended_as_orphan(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The state letter comes two characters after the last ')', as in "12 (sleep) Z". Searching from
  // the end copes with a name that holds parentheses itself. An empty text means the process is
  // gone.
  const auto close = s.rfind(')');
  return s.empty() || (close != std::string::npos && close + 2 < s.size() && s[close + 2] == 'Z');
}

// A forked caller runs the program and is then killed outright, so it can't clean up. What ends
// the program is the death signal start_program asked for, which stays in force through the
// script's exec.
TEST_F(FakePrograms, AProgramEndsWhenTheProcessThatRanItIsKilled) {
  // This test adopts the orphan, so it can see how the program ends.
  const bool reaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  const auto pid_file = (dir_ / "pid").string();
  // The id is written under another name and then moved, so the file is complete as soon as it
  // exists. The exec keeps the process id, so the recorded id is that of the sleep.
  fake("waiter", {{"", 0, "", ""}}, "echo $$ > '" + pid_file + ".part'; /bin/mv '" + pid_file + ".part' '" + pid_file +
                                        "'\nexec /bin/sleep 60\n");
  // The child leaves through _exit, so it never goes on into the checks below or the fixture's
  // TearDown, which would remove the folder in use.
  const pid_t caller = ::fork();
  if (caller == 0) {
    (void)run_program("waiter", {}, std::chrono::seconds(60));
    ::_exit(0);
  }
  ASSERT_GT(caller, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(pid_file) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const pid_t program = static_cast<pid_t>(std::atoi(slurp(pid_file).c_str()));
  ::kill(caller, SIGKILL);
  int status = 0;
  ::waitpid(caller, &status, 0);
  // Checked before any signal is sent to program: an id of 0 would make kill reach this test's own
  // process group. The caller has already been killed and reaped, so a failure here doesn't leave
  // it behind.
  ASSERT_GT(program, 0);
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < until + std::chrono::seconds(5)) {
    // As reaper, waitpid both notices the end and stores the program's status for the last check.
    ended = reaper ? ::waitpid(program, &status, WNOHANG) == program : ended_as_orphan(program);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A survivor is killed before the assertion leaves the test, so that it doesn't sleep on for a
  // minute.
  if (!ended) {
    ::kill(program, SIGKILL);
    if (reaper) ::waitpid(program, &status, 0);
  }
  if (reaper) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_TRUE(ended) << "the program outlived the process that ran it";
  // Without the reaper role, status still holds the caller's end and says nothing about the
  // program.
  if (reaper) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
}

// The core ignores SIGPIPE and its threads block signals of their own; a program it runs starts
// with neither, and in a process group of its own (a time limit's kill reaches only what it
// started). The programs are grep and cut themselves: a shell would clear its mask on start.
TEST_F(FakePrograms, AProgramStartsWithNoSignalBlockedOrIgnoredByTheCore) {
  // The runner takes plain names from PATH only, so the real tools are linked into the one folder
  // on it.
  fs::create_symlink("/bin/grep", dir_ / "signals");
  fs::create_symlink("/bin/cut", dir_ / "group");
  struct sigaction ignore {}, kept_pipe {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &kept_pipe);
  sigset_t usr1, kept_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &usr1, &kept_mask);
  auto sigs = run_program("signals", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"});
  // The fifth field of stat is the process group. Cutting at blanks works because the command's
  // name, group, has none.
  auto group = run_program("group", {"-d", " ", "-f", "5", "/proc/self/stat"});
  ::pthread_sigmask(SIG_SETMASK, &kept_mask, nullptr);
  ::sigaction(SIGPIPE, &kept_pipe, nullptr);
  // The mask and the SIGPIPE action are already put back, so a failed assertion leaves neither
  // changed for later tests.
  ASSERT_TRUE(sigs.ok()) << sigs.failure();
  ASSERT_TRUE(group.ok()) << group.failure();
  std::stringstream lines(sigs.out);
  std::string blocked, ignored;
  std::getline(lines, blocked);
  std::getline(lines, ignored);
  EXPECT_EQ(blocked, "SigBlk:\t0000000000000000");
  // The label is 8 characters long; checking it first keeps substr and stoull below from throwing
  // on unexpected text.
  ASSERT_EQ(ignored.rfind("SigIgn:\t", 0), 0u) << ignored;
  // Signal n is bit n-1, so SIGPIPE, 13, is bit 12 or 0x1000. Only this bit is tested, because
  // other signals ignored by the caller stay ignored in the program.
  EXPECT_EQ(std::stoull(ignored.substr(8), nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << ignored;
  EXPECT_NE(std::atoi(group.out.c_str()), static_cast<int>(::getpgrp()));
  // Empty or non-numeric output would read as 0 and pass the comparison above.
  EXPECT_GT(std::atoi(group.out.c_str()), 0);
}

TEST_F(FakePrograms, WhatIsShownOfAProgramsOutputIsBounded) {
  EXPECT_EQ(bounded_text("short", 10), "short");
  EXPECT_EQ(bounded_text("abcdef", 3), "abc\u2026");
  // The text has 4 bytes and byte 3 is the second half of the last character, so the cut moves
  // back from 3 to 2.
  EXPECT_EQ(bounded_text("ab\u00E9", 3), "ab\u2026");  // never half a character
  // A time zone name, and the words of a failure, from timedatectl.
  const std::string zone = "Europe/" + std::string(300000, 'x');
  fake("timedatectl", {{"set-timezone", 1, "", std::string(300000, 'd') + "\n"}, {"show", 0, zone + "\n", ""},
                       {"list-timezones", 0, "UTC\n" + zone + "\nEurope/London\n", ""}});
  // A missing answer becomes JSON null, so the next line fails as an assertion and not as a parse
  // error.
  auto doc = nlohmann::json::parse(set_time_zone("Europe/Paris").value_or("null"));
  ASSERT_TRUE(doc.is_object());
  // The 3 extra bytes are the ellipsis in UTF-8, which bounded_text adds after the cut.
  EXPECT_LE(doc["zone"].get<std::string>().size(), kShownNameLimit + 3);
  EXPECT_LE(doc["name"].get<std::string>().size(), kShownNameLimit + 3);
  EXPECT_LE(doc["detail"].get<std::string>().size(), kShownTextLimit + 3);
  auto list = nlohmann::json::parse(time_zones_json());
  // The overlong name is expected to be left out of the list, not shortened: a cut name would no
  // longer name a zone.
  EXPECT_EQ(list["all"], nlohmann::json::array({"UTC", "Europe/London"}));
}

TEST_F(FakePrograms, TimeZoneRead) {
  fake("timedatectl", {{"show", 0, "America/New_York\n", ""}, {"list-timezones", 0, kListTimezones, ""}});
  EXPECT_EQ(read_time_zone().value_or(""),
            R"j({"zone":"America/New_York","name":"Eastern (Boston, Miami)","error":null,"detail":null})j");
  auto list = nlohmann::json::parse(time_zones_json());
  ASSERT_EQ(list["all"].size(), 14u);
  EXPECT_EQ(list["all"][13], "UTC");
  // The expected order differs from the alphabetical listing, so the short list has to keep an
  // order of its own.
  std::vector<std::string> common;
  for (const auto& c : list["common"]) common.push_back(c["zone"]);
  // Phoenix and Puerto Rico aren't listed by this device, so they aren't offered.
  EXPECT_EQ(common, (std::vector<std::string>{"America/Los_Angeles", "America/Vancouver", "America/Anchorage",
                                              "Pacific/Honolulu", "America/Denver", "America/Chicago",
                                              "America/New_York", "America/Halifax", "America/St_Johns"}));
  EXPECT_EQ(list["common"][0]["name"], "Pacific (Seattle, San Francisco)");
  EXPECT_EQ(calls("timedatectl"), (std::vector<std::string>{"--no-ask-password|show|-p|Timezone|--value",
                                                            "--no-ask-password|list-timezones"}));
}

TEST_F(FakePrograms, TimeZoneSet) {
  // The rule for Sao_Paulo comes first; the wider set-timezone rule would otherwise refuse that
  // call too.
  fake("timedatectl", {{"set-timezone|America/Sao_Paulo", 0, "", ""}, {"set-timezone", 1, "", kDenied},
                       {"show", 0, "America/Sao_Paulo\n", ""}});
  EXPECT_EQ(set_time_zone("America/Sao_Paulo").value_or(""),
            R"j({"zone":"America/Sao_Paulo","name":"America/Sao Paulo","error":null,"detail":null})j");
  // After a refusal the answer still carries the zone the device reports, not the one asked for.
  EXPECT_EQ(set_time_zone("Europe/Paris").value_or(""),
            R"j({"zone":"America/Sao_Paulo","name":"America/Sao Paulo","error":"The time zone couldn't be changed on this device.","detail":"Failed to set time zone: Access denied"})j");
  EXPECT_EQ(calls("timedatectl"),
            (std::vector<std::string>{"--no-ask-password|set-timezone|America/Sao_Paulo", "--no-ask-password|show|-p|Timezone|--value",
                                      "--no-ask-password|set-timezone|Europe/Paris", "--no-ask-password|show|-p|Timezone|--value"}));
}

TEST_F(FakePrograms, TimeZoneWithoutTimedatectl) {
  EXPECT_FALSE(read_time_zone());
  EXPECT_FALSE(set_time_zone("Europe/Paris"));
  EXPECT_EQ(time_zones_json(), R"({"common":[],"all":[]})");
  // Here the program exists but fails, which must give no value just as a missing one does.
  fake("timedatectl", {{"show", 1, "", "Failed to query server: Connection refused\n"}});
  EXPECT_FALSE(read_time_zone());
}

TEST(TimeZoneNames, Accepted) {
  for (const char* ok : {"Etc/GMT+12", "America/Argentina/Buenos_Aires", "UTC", "Europe/Paris"})
    EXPECT_TRUE(acceptable_zone_name(ok)) << ok;
  // A leading "-" could be taken as an option by timedatectl; the others cover an absolute path,
  // "..", blanks, separators, a non-ASCII letter and a dot.
  for (const char* bad : {"", "-h", "/etc/passwd", "Europe/../etc", "Europe/Paris ", "a;b", "Ä", "a\nb", "a.b"})
    EXPECT_FALSE(acceptable_zone_name(bad)) << bad;
  EXPECT_FALSE(zone_display_name(""));
}

}  // namespace
}  // namespace navorin::device
