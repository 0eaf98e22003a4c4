#include "device/wifi.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "base/base.h"
#include "device/process.h"

namespace navorin::device {
namespace {

// Joins wait up to 30 s inside nmcli ("-w 30"); the runner's limit leaves it room.
constexpr std::chrono::milliseconds kNmcliLimit{45000};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    auto line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    pos = end + 1;
  }
  return out;
}

std::optional<NmcliFailure> failure_of(const NmcliResult<std::string>& r) {
  if (auto* f = std::get_if<NmcliFailure>(&r)) return *f;
  return std::nullopt;
}

// The profiles' UUIDs for one SSID.
std::vector<std::string> profiles_for(const std::string& ssid) {
  auto saved = saved_wifi_profiles();
  auto it = saved.find(ssid);
  return it == saved.end() ? std::vector<std::string>{} : it->second;
}

bool is_uuid(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

// "Connection 'x' (UUID) successfully added." → UUID.
std::optional<std::string> added_uuid(const std::string& out) {
  for (auto open = out.find('('); open != std::string::npos; open = out.find('(', open + 1)) {
    if (open + 37 < out.size() && out[open + 37] == ')' && is_uuid(std::string_view(out).substr(open + 1, 36)))
      return out.substr(open + 1, 36);
  }
  return std::nullopt;
}

std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Where the password file is made: the runtime folder, else the temporary folder.
std::string password_file_base() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* tmp = std::getenv("TMPDIR");
  return runtime && *runtime ? runtime : tmp && *tmp ? tmp : "/tmp";
}

constexpr std::string_view kFilePrefix = "navorin-wifi-";

// The process id in a password file's name "navorin-wifi-<pid>", if it is one.
std::optional<pid_t> owner_of(std::string_view name) {
  if (name.substr(0, kFilePrefix.size()) != kFilePrefix) return std::nullopt;
  const auto digits = name.substr(kFilePrefix.size());
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return static_cast<pid_t>(parse_uint64(digits).value_or(0));
}

// A file of a process that has ended, or of an earlier process that had this one's id.
bool left_behind(pid_t pid) {
  return pid > 0 && (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH));
}

// A password in nmcli's passwd-file is read with C-style backslash escapes, and white space at
// either end is dropped unless escaped: every backslash is doubled and the white space at the
// ends is escaped, so the network gets the password exactly as typed.
std::string escaped_for_passwd_file(std::string_view password) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
  std::size_t lead = 0;
  while (lead < password.size() && space(password[lead])) ++lead;
  std::size_t tail = password.size();
  while (tail > lead && space(password[tail - 1])) --tail;
  std::string out;
  for (std::size_t i = 0; i < password.size(); ++i) {
    const char c = password[i];
    if (c == '\\' || i < lead || i >= tail) out += '\\';
    out += c;
  }
  return out;
}

// nmcli's words, with the password taken out should they ever hold it.
std::optional<NmcliFailure> without_password(std::optional<NmcliFailure> f, const std::string& password) {
  if (!f || !f->detail || password.empty()) return f;
  // As typed, as written to the file, and either without the white space at its ends (which
  // the words may have lost when they were trimmed or echoed).
  const auto escaped = escaped_for_passwd_file(password);
  for (const auto& secret : {password, escaped, trimmed(password), trimmed(escaped)}) {
    if (secret.empty()) continue;
    static constexpr std::string_view kShown = "\u2026";
    for (auto at = f->detail->find(secret); at != std::string::npos; at = f->detail->find(secret, at + kShown.size()))
      f->detail->replace(at, secret.size(), kShown);
  }
  return f;
}

std::optional<NmcliFailure> join_with_password(const std::string& uuid, const std::string& device,
                                               const std::string& password) {
  // A private folder of our own (0700), so no other user can see, replace or race the file.
  std::string folder = password_file_base() + "/navorin-wifi-XXXXXX";
  if (!::mkdtemp(folder.data())) return NmcliFailure{"Couldn't connect.", std::string(std::strerror(errno))};
  const std::string file = folder + "/navorin-wifi-" + std::to_string(::getpid());
  std::optional<NmcliFailure> outcome;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    outcome = NmcliFailure{"Couldn't connect.", std::string(std::strerror(errno))};
  } else {
    const std::string line = passwd_file_line(password);
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const int e = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      outcome = NmcliFailure{"Couldn't connect.", std::string(std::strerror(written ? errno : e))};
    } else {
      outcome = failure_of(run_nmcli({"-w", "30", "connection", "up", "uuid", uuid, "ifname", device, "passwd-file", file}));
    }
  }
  ::unlink(file.c_str());
  ::rmdir(folder.c_str());
  return without_password(outcome, password);
}

}  // namespace

NmcliResult<std::string> run_nmcli(const std::vector<std::string>& args) {
  auto r = run_program("nmcli", args, kNmcliLimit);
  if (!r.started) return NmcliFailure{"Wi-Fi can't be set up here.", r.start_error};
  if (r.timed_out) return NmcliFailure{"The network didn't answer. Move closer to it, or try again.", r.failure()};
  if (r.exit_status != 0) {
    const auto detail = bounded_text(trimmed(r.err), kShownTextLimit);
    const auto l = ascii_lower(detail);
    auto has = [&](const char* w) { return l.find(w) != std::string::npos; };
    const char* message = has("secrets were required")                       ? "The password wasn't accepted. Check it and try again."
                          : has("no network with ssid") || has("could not be found") ? "That network isn't in range any more."
                          : has("took too long") || has("supplicant") ? "It didn't let this plotter join in time. Move closer to it, or try again."
                          : has("timeout") || has("timed out")        ? "The network didn't answer. Move closer to it, or try again."
                          : has("not authorized") || has("insufficient privileges") ? "This device doesn't let the app change Wi-Fi."
                          : has("not running")                        ? "Wi-Fi isn't running on this device."
                                                                      : "Couldn't connect.";
    return NmcliFailure{message, detail};
  }
  return r.out;
}

std::vector<std::string> split_nmcli_fields(std::string_view line) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      if (i + 1 < line.size()) out.back() += line[++i];
    } else if (line[i] == ':') {
      out.emplace_back();
    } else {
      out.back() += line[i];
    }
  }
  return out;
}

NmcliResult<std::optional<std::string>> wifi_device() {
  auto r = run_nmcli({"-t", "-f", "DEVICE,TYPE,STATE", "device"});
  if (auto f = failure_of(r)) return *f;
  for (const auto& line : lines_of(std::get<std::string>(r))) {
    auto f = split_nmcli_fields(line);
    // An interface name has at most 15 bytes; a longer one would be cut into another's name.
    if (f.size() == 3 && f[1] == "wifi" && f[0].rfind("p2p", 0) != 0 && f[2] != "unmanaged" && !f[0].empty() &&
        f[0].size() <= 15)
      return std::optional<std::string>(f[0]);
  }
  return std::optional<std::string>();
}

SavedProfiles saved_wifi_profiles() {
  SavedProfiles out;
  auto r = run_nmcli({"-t", "-f", "UUID,TYPE", "connection", "show"});
  if (failure_of(r)) return out;
  for (const auto& line : lines_of(std::get<std::string>(r))) {
    auto f = split_nmcli_fields(line);
    if (f.size() != 2 || f[1] != "802-11-wireless" || !is_uuid(f[0])) continue;
    auto s = run_nmcli({"-g", "802-11-wireless.ssid", "connection", "show", "uuid", f[0]});
    if (failure_of(s)) continue;  // a profile we can't read is left alone
    out[trimmed(std::get<std::string>(s))].push_back(f[0]);
  }
  return out;
}

std::optional<WifiState> scan_wifi(bool watch, bool rescan) {
  auto dev = wifi_device();
  if (std::holds_alternative<NmcliFailure>(dev) || !std::get<0>(dev)) return std::nullopt;
  WifiState s;
  s.device = *std::get<0>(dev);
  auto radio = run_nmcli({"-t", "radio", "wifi"});
  if (failure_of(radio)) return std::nullopt;
  s.enabled = trimmed(std::get<std::string>(radio)) == "enabled";
  if (!s.enabled) return s;
  if (rescan) (void)run_nmcli({"device", "wifi", "rescan", "ifname", s.device});
  auto list = run_nmcli({"-t", "-f", "IN-USE,SSID,SIGNAL,SECURITY", "device", "wifi", "list", "ifname", s.device, "--rescan", "no"});
  const std::string text = failure_of(list) ? std::string() : std::get<std::string>(list);
  const SavedProfiles saved = watch ? saved_wifi_profiles() : SavedProfiles{};
  std::vector<WifiNetwork> kept;
  for (const auto& line : lines_of(text)) {
    auto f = split_nmcli_fields(line);
    // nmcli shows a name that isn't UTF-8 converted, which can make it longer than its 32
    // bytes, never longer than this; anything longer isn't a network in range.
    if (f.size() != 4 || f[1].empty() || f[1].size() > kShownNameLimit) continue;
    WifiNetwork n;
    n.ssid = f[1];
    auto sec = trimmed(f[3]);
    while (!sec.empty() && sec.front() == '-') sec.erase(0, 1);
    while (!sec.empty() && sec.back() == '-') sec.pop_back();
    n.security = bounded_text(trimmed(sec), 64);
    auto sig = f[2];
    if (!sig.empty() && sig[0] == '+') sig.erase(0, 1);
    auto v = sig.find_first_not_of("0123456789") == std::string::npos ? parse_uint64(sig) : std::nullopt;
    n.signal = v && *v <= 255 ? static_cast<std::uint8_t>(*v) : 0;
    n.secure = !n.security.empty();
    n.supported = n.security.empty() || (n.security.find("WPA") != std::string::npos && n.security.find("802.1X") == std::string::npos);
    n.saved = saved.count(n.ssid) > 0;
    n.in_use = f[0] == "*";
    auto same = std::find_if(kept.begin(), kept.end(), [&](const WifiNetwork& k) { return k.ssid == n.ssid; });
    if (same == kept.end())
      kept.push_back(n);
    else if (!same->in_use && (n.in_use || n.signal > same->signal))
      *same = n;
  }
  std::stable_sort(kept.begin(), kept.end(), [](const WifiNetwork& a, const WifiNetwork& b) {
    if (a.in_use != b.in_use) return a.in_use;
    if (a.signal != b.signal) return a.signal > b.signal;
    return a.ssid < b.ssid;
  });
  for (const auto& n : kept)
    if (n.in_use) {
      s.connected = n.ssid;
      break;
    }
  if (watch) s.networks = std::move(kept);
  return s;
}

bool has_control_characters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80)
      return true;
  }
  return false;
}

std::optional<std::string> wifi_name_problem(const std::string& ssid) {
  if (ssid.empty()) return "A Wi-Fi network needs a name.";
  if (ssid.size() > kSsidLimit) return "A Wi-Fi network name has at most 32 bytes.";
  if (has_control_characters(ssid)) return "A Wi-Fi network name can't contain control characters.";
  return std::nullopt;
}

std::string passwd_file_line(const std::string& password) {
  return "802-11-wireless-security.psk:" + escaped_for_passwd_file(password) + "\n";
}

static std::optional<NmcliFailure> join_network(const std::string& ssid, const std::optional<WifiNetwork>& network,
                                                const std::optional<std::string>& password) {
  auto dev = wifi_device();
  if (auto* f = std::get_if<NmcliFailure>(&dev)) return *f;
  if (!std::get<0>(dev)) return NmcliFailure{"There's no Wi-Fi here.", std::nullopt};
  const std::string device = *std::get<0>(dev);
  const auto before = profiles_for(ssid);
  if (password) {
    const auto& p = *password;
    const bool raw_key = p.size() == 64 && std::all_of(p.begin(), p.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    const auto len = utf8_length(p);
    if (!raw_key && (len < 8 || len > 63)) return NmcliFailure{"A Wi-Fi password has 8 to 63 characters.", std::nullopt};
    if (p.find_first_of("\r\n") != std::string::npos) return NmcliFailure{"A Wi-Fi password can't have line breaks.", std::nullopt};
    const auto& sec = network ? network->security : std::string();
    const bool sae = network && sec.find("WPA3") != std::string::npos && sec.find("WPA2") == std::string::npos &&
                     sec.find("WPA1") == std::string::npos;
    // The new profile is made and joined first; the old ones go only once it has connected,
    // so a wrong password never costs the network the boat was on.
    auto added = run_nmcli({"connection", "add", "type", "wifi", "con-name", ssid, "ifname", device, "ssid", ssid,
                            "wifi-sec.key-mgmt", sae ? "sae" : "wpa-psk"});
    if (auto f = failure_of(added)) return f;
    const auto uuid = added_uuid(std::get<std::string>(added));
    if (!uuid) return NmcliFailure{"Couldn't connect.", bounded_text(trimmed(std::get<std::string>(added)), kShownTextLimit)};
    if (auto f = join_with_password(*uuid, device, p)) {
      (void)run_nmcli({"connection", "delete", "uuid", *uuid});
      return f;
    }
    for (const auto& old : before)
      if (old != *uuid) (void)run_nmcli({"connection", "delete", "uuid", old});
    return std::nullopt;
  }
  if (!before.empty()) return failure_of(run_nmcli({"-w", "30", "connection", "up", "uuid", before.front(), "ifname", device}));
  if (network && !network->secure) {
    auto r = run_nmcli({"-w", "30", "device", "wifi", "connect", ssid, "ifname", device});
    if (auto f = failure_of(r)) {
      // Only the profile this attempt made goes; none existed before it.
      for (const auto& made : profiles_for(ssid)) (void)run_nmcli({"connection", "delete", "uuid", made});
      return f;
    }
    return std::nullopt;
  }
  return NmcliFailure{"This network needs its password.", std::nullopt};
}

std::optional<NmcliFailure> connect_wifi(const std::string& ssid, const std::optional<WifiNetwork>& network,
                                         const std::optional<std::string>& password) {
  if (auto problem = wifi_name_problem(ssid)) return NmcliFailure{*problem, std::nullopt};
  auto outcome = join_network(ssid, network, password);
  return password ? without_password(std::move(outcome), *password) : outcome;
}

void remove_leftover_wifi_files() {
  const std::string base = password_file_base();
  DIR* d = ::opendir(base.c_str());
  if (!d) return;
  const uid_t me = ::geteuid();
  const std::time_t now = std::time(nullptr);
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind(kFilePrefix, 0) != 0) continue;
    const std::string path = base + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != me) continue;
    if (S_ISREG(st.st_mode)) {
      // A file made straight in the folder, as earlier versions did.
      if (auto pid = owner_of(name); pid && left_behind(*pid)) ::unlink(path.c_str());
      continue;
    }
    if (!S_ISDIR(st.st_mode)) continue;
    // One of our private folders: its file names the process that made it.
    DIR* inner = ::opendir(path.c_str());
    if (!inner) continue;
    bool keep = false, any = false;
    std::vector<std::string> files;
    while (const dirent* f = ::readdir(inner)) {
      const std::string n = f->d_name;
      if (n == "." || n == "..") continue;
      any = true;
      auto pid = owner_of(n);
      if (!pid || !left_behind(*pid)) keep = true;
      files.push_back(path + "/" + n);
    }
    ::closedir(inner);
    // An empty folder may be a join of another process that is about to write its file.
    if (keep || (!any && now - st.st_mtime < 60)) continue;
    for (const auto& f : files) ::unlink(f.c_str());
    ::rmdir(path.c_str());
  }
  ::closedir(d);
}

std::optional<NmcliFailure> forget_wifi(const std::string& ssid) {
  for (const auto& uuid : profiles_for(ssid))
    if (auto f = failure_of(run_nmcli({"connection", "delete", "uuid", uuid}))) return f;
  return std::nullopt;
}

std::optional<NmcliFailure> set_wifi_radio(bool on) { return failure_of(run_nmcli({"radio", "wifi", on ? "on" : "off"})); }

std::string join_failure_text(const std::string& ssid, const std::string& message) {
  if (message == "Couldn't connect.") return "Couldn't join \u201C" + ssid + "\u201D.";
  return "Couldn't join \u201C" + ssid + "\u201D. " + message;
}

std::string wifi_state_json(const WifiState& s) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().member("device", s.device).member("enabled", s.enabled).member("connected", s.connected);
  w.key("networks").begin_array();
  for (const auto& n : s.networks)
    w.begin_object()
        .member("ssid", n.ssid)
        .member("signal", static_cast<std::uint64_t>(n.signal))
        .member("security", n.security)
        .member("secure", n.secure)
        .member("supported", n.supported)
        .member("saved", n.saved)
        .member("in_use", n.in_use)
        .end_object();
  w.end_array();
  w.member("scanning", s.scanning).member("joining", s.joining).member("error", s.error).member("detail", s.detail).end_object();
  return out;
}

}  // namespace navorin::device
