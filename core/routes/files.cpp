/*
 * Keeps GPX files in a folder on disk: picks free names, writes through temporary files, reads
 * files back and renames them. A new file goes through write_part_file and then
 * move_to_free_gpx_name, so its .gpx name appears after the bytes are complete and synced.
 * Renaming parses the old file, changes the document and, for a new id, sends it down the same
 * path before the old file goes. The other helpers build and clean names, with length limits in
 * characters rather than bytes. Failures come back as Result messages, mostly the system's errno
 * text.
 */
#include "routes/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tides/tides.h"

namespace navorin::routes {

namespace {
// DEL and the range 0x80 to 0x9F count as control characters too, not just those below the space.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }
// Windows file systems refuse these in names, and '/' would also split the path here.
bool is_forbidden(char32_t c) {
  return c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '\\' || c == '|';
}
// Walks the UTF-8 characters of s, calling f(code point, bytes); stops when f returns false.
template <typename F>
void each_char(std::string_view s, F f) {
  // The first byte alone gives the length, and a sequence cut off by the end of s is shortened, so
  // nothing past s is read. For é, bytes C3 A9, v starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + n > s.size()) n = s.size() - i;
    char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (!f(v, s.substr(i, n))) return;
    i += n;
  }
}
// lstat does not follow links, so a dangling symbolic link still counts as a taken name.
bool file_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}
std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}
}  // namespace

double polyline_length(const std::vector<LatLon>& points) {
  double total = 0;
  // Starting at 1 avoids a size() - 1 that would wrap on an empty list; no point or a single one
  // gives 0.
  for (std::size_t i = 1; i < points.size(); ++i) total += great_circle_distance(points[i - 1], points[i]);
  return total;
}

std::string errno_message(int err) {
  char buf[256];
  // This is the GNU strerror_r: the message may lie outside buf, so the returned pointer is the
  // one to use.
  const char* m = ::strerror_r(err, buf, sizeof buf);
  return m;
}

Result<void> make_private_folder(const std::string& path) {
  if (path.empty()) return {};
  std::string sofar;
  std::size_t pos = 0;
  // Creates one level per round: for "/a/b" first "/a", then "/a/b". Searching from pos + 1 passes
  // over the leading slash.
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    sofar = path.substr(0, pos);
    if (sofar.empty() || sofar == "/") continue;
    if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) return make_error(errno_message(errno));
  }
  // mkdir gives EEXIST for a plain file of that name as well, so the final path is checked to be a
  // folder. stat follows links, so a link to a folder is accepted.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return make_error(errno_message(errno));
  if (!S_ISDIR(st.st_mode)) return make_error(errno_message(ENOTDIR));
  return {};
}

Result<void> write_file_atomically(const std::string& path, std::string_view bytes) {
  auto r = write_file_atomic(path, bytes, true);
  if (!r) return r;
  // A file replaced by the rename keeps the new file's 0600.
  return {};
}

void sync_folder(const std::string& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: when the folder cannot be opened or synced, the caller is not told.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

Result<std::string> write_part_file(const std::string& folder, std::string_view bytes) {
  std::string part = join(folder, ".navorin-export-XXXXXX");
  int fd = ::mkostemp(part.data(), O_CLOEXEC);  // O_EXCL, mode 0600
  if (fd < 0) return make_error(errno_message(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered, so done advances by what was taken; an interrupted
    // call is simply tried again.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close and unlink can overwrite errno, so it is kept first.
      int e = errno;
      ::close(fd);
      ::unlink(part.c_str());
      return make_error(errno_message(e));
    }
    done += static_cast<std::size_t>(n);
  }
  // Write errors can surface as late as fsync or close. The first one is reported, and the file is
  // removed rather than left half written.
  int failed = ::fsync(fd) != 0 ? errno : 0;
  if (::close(fd) != 0 && !failed) failed = errno;
  if (failed) {
    ::unlink(part.c_str());
    return make_error(errno_message(failed));
  }
  return part;
}

int move_without_replacing(const std::string& from, const std::string& to) {
  // link checks for an existing name and creates the new one in a single step, so no other process
  // can take the name in between.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  int failed = errno;
  // FAT and exFAT drives have no hard links; a rename that refuses to replace does the same there.
  if (failed == EPERM || failed == EOPNOTSUPP || failed == ENOSYS) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    failed = errno;
  }
  return failed;
}

namespace {
std::string numbered(const std::string& stem, int n) { return n < 2 ? stem : stem + " (" + std::to_string(n) + ")"; }
}  // namespace

Result<std::string> move_to_free_gpx_name(const std::string& from, const std::string& folder, const std::string& stem) {
  // Tries stem, then "stem (2)" up to "stem (999)". The file_exists test just saves pointless
  // attempts; the move itself decides, and its EEXIST leads on to the next number.
  for (int n = 1; n <= 999; ++n) {
    std::string s = numbered(stem, n);
    if (file_exists(join(folder, s + ".gpx"))) continue;
    int failed = move_without_replacing(from, join(folder, s + ".gpx"));
    if (!failed) {
      // The new name is an entry of the folder, which needs its own sync for the name to last
      // through a power loss.
      sync_folder(folder);
      return s;
    }
    if (failed != EEXIST) return make_error(errno_message(failed));
  }
  return make_error("every file name for " + stem + " is taken");
}

Result<std::string> save_new_gpx_file(const std::string& folder, const std::string& stem, std::string_view bytes) {
  auto part = write_part_file(folder, bytes);
  if (!part) return make_error(part.message());
  auto placed = move_to_free_gpx_name(*part, folder, stem);
  // After a failed move the temporary file still lies in the folder under its hidden name.
  if (!placed) ::unlink(part->c_str());
  return placed;
}

std::optional<LocalDateParts> local_date_parts(double time, int utc_offset_min) {
  // Shifting the time first lets the UTC formatter give local values: time 0 with offset -90 reads
  // 1969-12-31T22:30:00Z, so hour 22 and minute 30. The fixed positions below hold because
  // format_gpx_time refuses years outside 0 to 9999.
  auto t = format_gpx_time(time + utc_offset_min * 60.0);
  if (!t) return std::nullopt;
  LocalDateParts p;
  p.year = std::stoll(t->substr(0, 4));
  p.month = std::stoi(t->substr(5, 2));
  p.day = std::stoi(t->substr(8, 2));
  p.hour = std::stoi(t->substr(11, 2));
  p.minute = std::stoi(t->substr(14, 2));
  return p;
}

std::string date_text(const LocalDateParts& p) {
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return std::string(months[p.month - 1]) + " " + std::to_string(p.day) + ", " + std::to_string(p.year);
}
std::string clock_text(const LocalDateParts& p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", p.hour, p.minute);
  return buf;
}

std::string suggest_saved_name(const std::string& word, const std::optional<std::string>& first,
                               const std::optional<std::string>& last, int utc_offset_min, double now) {
  auto parts = local_date_parts(now, utc_offset_min);
  if (!parts) return word;
  if (first && last && *first != *last) return *first + " to " + *last + ", " + date_text(*parts);
  if (first || last) return (first ? *first : *last) + ", " + date_text(*parts);
  return word + " " + date_text(*parts) + ", " + clock_text(*parts);
}

std::string saved_file_stem(const std::string& name, int utc_offset_min, double time) {
  auto parts = local_date_parts(time, utc_offset_min);
  if (!parts) return clean_file_stem(name);
  std::string base = name;
  auto ends = [&](const std::string& e) { return base.size() >= e.size() && base.compare(base.size() - e.size(), e.size(), e) == 0; };
  // These are the endings that suggest_saved_name adds. The stem begins with the date, so a
  // matching ending is cut: "Track May 1, 2024, 14:07" saved at that minute becomes "2024-05-01
  // 1407 Track". An ending that differs from this time's text stays.
  std::string a = ", " + date_text(*parts), b = " " + date_text(*parts) + ", " + clock_text(*parts);
  if (ends(a)) base.resize(base.size() - a.size());
  else if (ends(b)) base.resize(base.size() - b.size());
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d%02d ", parts->year, parts->month, parts->day, parts->hour,
                parts->minute);
  return std::string(trim_white_space(std::string(buf) + clean_file_stem(base)));
}

std::optional<std::string> place_name_near(double lat, double lon) {
  const tides::TideTable* table = tides::tide_table();
  if (!table) return std::nullopt;
  auto found = table->search(1, lat, lon, 5556);
  if (found.empty() || !found[0].first) return std::nullopt;
  std::string name = tides::prettify_station_name(found[0].first->name);
  // The two cuts work in turn: "Harbor (north), Bay" becomes "Harbor (north)", then "Harbor".
  if (auto c = name.find(", "); c != std::string::npos) name.resize(c);
  if (auto c = name.find(" ("); c != std::string::npos) name.resize(c);
  std::string t(trim_white_space(name));
  if (t.empty()) return std::nullopt;
  return t;
}

// The id becomes part of a path, so separators and the dot names are refused, as is a NUL, at
// which c_str() would end the path early.
bool valid_saved_id(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find_first_of("/:\\") == std::string_view::npos &&
         id.find('\0') == std::string_view::npos;
}

std::string clean_file_stem(std::string_view text) {
  std::string out;
  std::size_t kept = 0;
  each_char(text, [&](char32_t c, std::string_view bytes) {
    // Dropped characters do not count toward the 80. The result can still be empty, which callers
    // have to handle.
    if (kept >= 80) return false;
    if (!is_control(c) && !is_forbidden(c)) {
      out += bytes;
      ++kept;
    }
    return true;
  });
  std::string t(trim_white_space(out));
  while (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

std::string take_chars(std::string_view text, std::size_t n) {
  std::string out;
  std::size_t kept = 0;
  each_char(text, [&](char32_t, std::string_view bytes) {
    if (kept >= n) return false;
    out += bytes;
    ++kept;
    return true;
  });
  return out;
}

std::string strip_control_chars(std::string_view text, std::size_t n) {
  std::string out;
  std::size_t kept = 0;
  each_char(text, [&](char32_t c, std::string_view bytes) {
    if (kept >= n) return false;
    if (!is_control(c)) {
      out += bytes;
      ++kept;
    }
    return true;
  });
  return out;
}

std::string safe_file_name(std::string_view text) {
  std::string out;
  each_char(text, [&](char32_t c, std::string_view bytes) {
    if (!is_forbidden(c)) out += bytes;
    return true;
  });
  return out;
}

Result<std::string> read_text_file(const std::string& path, std::size_t limit) {
  // Non-blocking open, so that a FIFO named as a file never waits for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return make_error(errno_message(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return make_error("it is not a regular file");
  }
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return make_error("it is larger than " + size_text(limit));
  }
  std::string out;
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < out.size()) {
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      return make_error(errno_message(e));
    }
    // The file may shrink while it is read; out is then cut to the bytes that came. Bytes added
    // after fstat are not read.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return out;
}

Result<std::string> rename_saved_gpx(const std::string& folder, const std::string& id, const std::string& name,
                                     const SetName& set_name) {
  std::string trimmed(trim_white_space(name));
  if (!valid_saved_id(id) || trimmed.empty()) return make_error("no such name");
  // Up to the first write below, the folder is just read, so a bad id, an unreadable file or
  // broken GPX leaves it as it was.
  auto text = read_text_file(join(folder, id + ".gpx"), std::size_t{64} << 20);
  if (!text) return make_error(text.message());
  auto parsed = parse_gpx(*text);
  if (auto* e = std::get_if<GpxError>(&parsed)) return make_error(e->text());
  auto& doc = std::get<GpxDocument>(parsed);
  std::string n = take_chars(trimmed, 200);
  set_name(doc, n);
  std::string prefix;
  // Sixteen characters with '-' at index 4 is the layout saved_file_stem puts in front, as in
  // "2024-05-01 1407 ". Renaming "2024-05-01 1407 Track" to "Bay" thus gives "2024-05-01 1407
  // Bay".
  std::string first16 = take_chars(id, 16);
  if (first16.size() == 16 && first16[4] == '-') prefix = first16;
  std::string new_id(trim_white_space(prefix + clean_file_stem(n)));
  if (new_id.empty()) new_id = id;
  if (new_id == id) {
    // The file's own name: replacing it is what the rename means.
    if (auto w = write_file_atomically(join(folder, id + ".gpx"), write_gpx(doc)); !w) return make_error(w.message());
    return id;
  }
  // The new file is in place before the old one goes, so a failure between the two leaves both
  // rather than neither.
  auto placed = save_new_gpx_file(folder, new_id, write_gpx(doc));
  if (!placed) return make_error(placed.message());
  new_id = *placed;
  // If the old file vanished meanwhile, the search for a free name can land on id itself; the
  // comparison keeps unlink from removing the file just written.
  if (new_id != id && ::unlink(join(folder, id + ".gpx").c_str()) != 0) return make_error(errno_message(errno));
  return new_id;
}

}  // namespace navorin::routes
