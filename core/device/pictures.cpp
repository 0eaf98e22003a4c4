#include "device/pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace navorin::device {

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

Result<std::string> keep_picture(const std::string& source, const std::string& folder) {
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return make_error("the file can't be opened");
  struct stat st {};
  if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > kPictureLimit) {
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
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a64(bytes)));
  const std::string name = std::string(hex) + "." + kind;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return make_error("it can't be kept (" + ec.message() + ")");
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
