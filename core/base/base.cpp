/*
 * Writes numbers and strings as JSON text, parses numbers, checks and cleans text from outside,
 * and reads and writes whole files. append_json_number takes a quick path through to_chars and
 * hands what that cannot settle to append_json_number_laid_out, so both must give identical text.
 * System call errors become a Result whose message errno_text builds from errno, so it has to run
 * before another call overwrites that value. No state is kept between calls.
 */
#include "base/base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace navorin {

std::string format_double(double v) {
  std::array<char, 32> buf;
  // The shortest form of a double needs at most 24 characters, as in "-2.2250738585072014e-308",
  // so the buffer fits and r.ec needs no check.
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return std::string(buf.data(), r.ptr);
}

void append_json_number(std::string& out, double v) {
  // Between 1e-5 and 1e15 the form is the shortest round trip in plain notation, which
  // to_chars gives straight away whenever it picks plain notation itself.
  const double a = std::fabs(v);
  // NaN fails both comparisons and zero fails the first, so both go to the general writer along
  // with the infinities.
  if (a >= 1e-5 && a < 1e15) {
    char buf[32];
    char* end = std::to_chars(buf, buf + sizeof buf - 2, v).ptr;
    bool point = false, exponent = false;
    for (const char* c = buf; c < end; ++c) {
      point |= *c == '.';
      exponent |= *c == 'e';
    }
    // to_chars picks the shorter notation, so 100000 arrives as "1e+05" even inside the range;
    // such values fall through and become "100000.0".
    if (!exponent) {
      if (!point) {
        *end++ = '.';
        *end++ = '0';
      }
      out.append(buf, static_cast<std::size_t>(end - buf));
      return;
    }
  }
  append_json_number_laid_out(out, v);
}

void append_json_number_laid_out(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // Shortest round-trip digits, laid out as Ryu does: whole numbers keep one decimal
  // ("2.0"), plain notation from 1e-5 up to below 1e16, exponent notation otherwise
  // ("1e16", "1.5e-7"). Works in stack buffers: this runs for every number of the state
  // document, ten times a second.
  char sci[40];
  auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  const char* p = sci;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[24];
  int n = 0;
  const char* e = p;
  for (; e < r.ptr && *e != 'e'; ++e)
    if (*e != '.') digits[n++] = *e;
  int exp10 = 0;
  const char* x = e + 1;
  if (x < r.ptr && *x == '+') ++x;
  std::from_chars(x, r.ptr, exp10);
  while (n > 1 && digits[n - 1] == '0') --n;
  // For 123.456 the digits are 123456 and exp10 is 2, so k = 2 - 5 = -3 and kk = 6 - 3 = 3: the
  // point goes after the third digit.
  int k = exp10 - (n - 1);  // value = digits x 10^k
  int kk = n + k;           // position of the decimal point
  char buf[400];
  char* o = buf;
  auto put = [&o](const char* from, int count) {
    std::memcpy(o, from, static_cast<size_t>(count));
    o += count;
  };
  // 1e15 has k = 15 and kk = 16 and gets its 15 zeros written out; 1e16 has kk = 17 and drops to
  // the exponent form. Zero lands here too, as "0.0".
  if (k >= 0 && kk <= 16) {
    put(digits, n);
    std::memset(o, '0', static_cast<size_t>(k));
    o += k;
    put(".0", 2);
  } else if (kk > 0 && kk <= 16) {
    put(digits, kk);
    *o++ = '.';
    put(digits + kk, n - kk);
  } else if (kk > -5 && kk <= 0) {
    put("0.", 2);
    std::memset(o, '0', static_cast<size_t>(-kk));
    o += -kk;
    put(digits, n);
  } else {
    *o++ = digits[0];
    if (n > 1) {
      *o++ = '.';
      put(digits + 1, n - 1);
    }
    *o++ = 'e';
    // The exponent counts from the first digit, hence kk - 1. The integer to_chars adds neither a
    // plus nor leading zeros.
    o = std::to_chars(o, buf + sizeof buf, kk - 1).ptr;
  }
  out.append(buf, static_cast<size_t>(o - buf));
}

std::string json_number(double v) {
  std::string s;
  append_json_number(s, v);
  return s;
}

// Copies stretches without escapes in one append each; an escaped byte flushes the stretch and
// moves run past itself. Bytes from 0x80 up pass unchanged, so the output is valid UTF-8 only if s
// is; replace_invalid_utf8 can prepare it.
void append_json_string(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the stretch that needs no escape
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

std::string json_string(std::string_view s) {
  std::string out;
  append_json_string(out, s);
  return out;
}

// from_chars skips no white space and takes no leading plus, so " 1" and "+1" give nullopt, as do
// values out of range. It does read "inf" and "nan", so a result need not be finite.
std::optional<double> parse_double(std::string_view s) {
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> parse_int64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping
// round.
std::optional<std::uint64_t> parse_uint64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

static std::string errno_text(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// A rename changes an entry in the folder, so the folder needs its own sync to make it last. "f"
// means ".", "/f" means "/" and "/a/f" means "/a". Failures are ignored: the new contents are
// already in place.
static void sync_folder(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The part file sits next to the target because rename cannot cross file systems. Syncing must
// come before the rename, or a crash could leave the path naming a file whose data never reached
// the disk. The path gets a new file, so the mode of the one it replaces is not carried over.
Result<void> write_file_atomic(const std::string& path, std::string_view data, bool is_private) {
  std::string part = path + ".part";
  // A leftover from a crash is ours to replace; a link there is not followed.
  ::unlink(part.c_str());
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  is_private ? 0600 : 0644);
  if (fd < 0) return make_error(errno_text("cannot create", part));
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The message is built first, since close and unlink may change errno.
      auto e = make_error(errno_text("cannot write", part));
      ::close(fd);
      ::unlink(part.c_str());
      return e;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The descriptor is closed whatever fsync says; the first failure is the one told.
  int failed = ::fsync(fd) != 0 ? errno : 0;
  if (::close(fd) != 0 && failed == 0) failed = errno;
  if (failed != 0) {
    // close may have changed errno since fsync failed, and errno_text reads it from there.
    errno = failed;
    auto e = make_error(errno_text("cannot write", part));
    ::unlink(part.c_str());
    return e;
  }
  if (::rename(part.c_str(), path.c_str()) != 0) {
    auto e = make_error(errno_text("cannot replace", path));
    ::unlink(part.c_str());
    return e;
  }
  sync_folder(path);
  return {};
}

// Scans once without recursion, so the check itself cannot exhaust the stack. It does not match
// bracket kinds or test whether the text is valid JSON. With limit 1, "[{" is too deep and "[][]"
// is not.
bool json_nested_deeper(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closer must not buy room for deeper nesting later on.
      --depth;
    }
  }
  return false;
}

void reserve_thread_heap(std::size_t bytes) {
  // Blocks below glibc's smallest mmap threshold (128 KiB) come from the thread's heap; they
  // are never touched, so reserving costs no memory.
  constexpr std::size_t kBlock = std::size_t{120} << 10;
  std::vector<void*> blocks;
  // Sized up front so the vector does not reallocate between the blocks. 32 MiB gives 273 blocks;
  // less than 120 KiB gives none.
  blocks.reserve(bytes / kBlock);
  for (std::size_t got = 0; got + kBlock <= bytes; got += kBlock) {
    void* p = std::malloc(kBlock);
    if (!p) break;
    blocks.push_back(p);
  }
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Takes a larger unit only when it divides evenly, so the text is exact: 1572864 gives "1536 kB"
// and 1500 gives "1500 bytes".
std::string size_text(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " kB";
  return std::to_string(bytes) + " bytes";
}

Result<std::string> read_file(const std::string& path, std::size_t limit) {
  // Non-blocking open: opening a FIFO for reading would otherwise wait for a writer forever.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return make_error(errno_text("cannot open", path));
  struct stat st;
  // Asks about the open descriptor, not the path, so the file checked is the file read even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    auto e = make_error(errno_text("cannot read", path));
    ::close(fd);
    return e;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return make_error("cannot read " + path + ": " +
                      (S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file"));
  }
  auto too_big = [&] {
    return make_error("cannot read " + path + ": it is larger than " + size_text(limit));
  };
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return too_big();
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  std::array<char, 65536> buf;
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      auto e = make_error(errno_text("cannot read", path));
      ::close(fd);
      return e;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (out.size() + static_cast<std::size_t>(n) > limit) {
      ::close(fd);
      return too_big();
    }
    out.append(buf.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

namespace {

// Length of the Unicode White_Space character (as UTF-8) starting at s, or 0.
std::size_t white_space_prefix(std::string_view s) {
  if (s.empty()) return 0;
  const auto c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  // Entries are whole sequences of two or three bytes, so a sequence cut short matches none.
  // trim_white_space tries tails of up to three bytes and relies on that length.
  static constexpr std::array<std::string_view, 19> kWide = {
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
      "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
      "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
      "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (auto w : kWide)
    if (s.starts_with(w)) return w.size();
  return 0;
}

}  // namespace

std::string replace_invalid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte fixes the length; 0 marks a byte that cannot start a sequence, such as a stray
    // continuation byte.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size() && !(n == 2 && c < 0xC2);
    for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && n >= 3) {
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      // After 0xE0 a second byte below 0xA0 is an overlong form; after 0xED one from 0xA0 up is a
      // surrogate.
      if (n == 3) ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
      if (n == 4) ok = c <= 0xF4 && !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
    }
    if (ok) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      // Moves on one byte only, so a good character after a broken lead is kept: 0xE2 followed by
      // "a" gives U+FFFD and "a".
      ++i;
    }
  }
  return out;
}

// Returns a view into the caller's text, which must outlive the result.
std::string_view trim_white_space(std::string_view s) {
  while (std::size_t n = white_space_prefix(s)) s.remove_prefix(n);
  for (;;) {
    std::size_t cut = 0;
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
      // The match must fill the whole tail: for a text ending in 0xC2 0xA0, n = 1 finds nothing
      // and n = 2 matches, so both bytes go.
      if (white_space_prefix(s.substr(s.size() - n)) == n) {
        cut = n;
        break;
      }
    }
    if (cut == 0) return s;
    s.remove_suffix(cut);
  }
}

}  // namespace navorin
