#include "device/pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <openssl/evp.h>

namespace navorin::device {

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string sha256_hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr) != 1) return {};
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    out.push_back(digits[md[i] >> 4]);
    out.push_back(digits[md[i] & 0xF]);
  }
  return out;
}

namespace {

bool same_file_bytes(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == bytes.size();
  char buf[65536];
  std::size_t at = 0;
  while (same) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      same = n == 0 && at == bytes.size();
      break;
    }
    same = at + static_cast<std::size_t>(n) <= bytes.size() && bytes.compare(at, static_cast<std::size_t>(n), std::string_view(buf, static_cast<std::size_t>(n))) == 0;
    at += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return same;
}

}  // namespace

Result<std::string> keep_picture(const std::string& source, const std::string& folder) {
  // Non-blocking, so a FIFO or a device can't hold the job; only a plain file is read.
  const int fd = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return make_error(errno == ELOOP ? "it isn't an ordinary file" : "the file can't be opened");
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    return make_error("it isn't an ordinary file");
  }
  if (static_cast<std::uint64_t>(st.st_size) > kPictureLimit) {
    ::close(fd);
    return make_error("it's larger than 25 MB");
  }
  std::string bytes;
  char buf[65536];
  bool failed = false;
  while (bytes.size() <= kPictureLimit) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed = true;
      break;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(std::min<ssize_t>(n, static_cast<ssize_t>(kPictureLimit + 1 - bytes.size()))));
  }
  ::close(fd);
  if (failed) return make_error("the file can't be read");
  // A file that grew past the limit while it was read.
  if (bytes.size() > kPictureLimit) return make_error("it's larger than 25 MB");
  std::string kind;
  if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
    kind = "png";
  else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0)
    kind = "jpg";
  else
    return make_error("it isn't a PNG or JPEG picture");
  // Named by SHA-256: two different pictures must never share a name. Pictures kept earlier
  // under 16-digit names stay where they are, so dashboards naming them still find them.
  const std::string digest = sha256_hex(bytes);
  if (digest.empty()) return make_error("it can't be kept (no digest)");
  const std::string name = digest + "." + kind;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return make_error("it can't be kept (" + ec.message() + ")");
  // The same picture kept earlier under its old name keeps that name, once its bytes are seen
  // to be the same (the old hash alone can't tell two pictures apart).
  char old_hex[17];
  std::snprintf(old_hex, sizeof old_hex, "%016llx", static_cast<unsigned long long>(fnv1a64(bytes)));
  const std::string old_name = std::string(old_hex) + "." + kind;
  if (same_file_bytes(folder + "/" + old_name, bytes)) return old_name;
  const std::string target = folder + "/" + name;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) return name;  // the same picture, kept already
  const std::string part = target + ".part";
  const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) return make_error("it can't be kept (" + std::string(std::strerror(errno)) + ")");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = errno;
      ::close(out);
      return make_error("it can't be kept (" + std::string(std::strerror(e)) + ")");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(out) != 0 || ::close(out) != 0) return make_error("it can't be kept (" + std::string(std::strerror(errno)) + ")");
  if (::rename(part.c_str(), target.c_str()) != 0) return make_error("it can't be kept (" + std::string(std::strerror(errno)) + ")");
  return name;
}

}  // namespace navorin::device
