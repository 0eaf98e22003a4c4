// Reading a GRIB2 file from disk. The file is mapped rather than copied into memory, and the
// pages of each message are let go once the reader has gone past it; a field's integers are
// copied from the file a little at a time rather than read through the map, where each page
// touched brings in the whole block of the file it lies in. A large file then costs hardly more
// than its decoded values.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/base.h"
#include "weather/weather.h"

namespace navorin::weather {

namespace {

struct Mapping {
  void* at = MAP_FAILED;
  std::size_t size = 0;
  int fd = -1;
  ~Mapping() {
    if (at != MAP_FAILED) ::munmap(at, size);
    if (fd >= 0) ::close(fd);
  }
};

Error cannot(const char* what, const std::string& path, int err) {
  return make_error(std::string(what) + " " + path + ": " + std::strerror(err));
}

}  // namespace

Result<GribResult> scan_grib_file(const std::string& path) {
  // Non-blocking open: opening a FIFO for reading would otherwise wait for a writer forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return cannot("cannot open", path, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return cannot("cannot read", path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return make_error("cannot read " + path + ": " +
                      (S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file"));
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > kGribFileLimit) {
    ::close(fd);
    return GribResult(GribError{GribErrorKind::TooBig, {}});
  }
  if (size == 0) {
    ::close(fd);
    return scan_grib(std::string_view());
  }
  Mapping m;
  m.fd = fd;
  m.size = static_cast<std::size_t>(size);
  m.at = ::mmap(nullptr, m.size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (m.at == MAP_FAILED) return cannot("cannot read", path, errno);
  const auto* base = static_cast<const char*>(m.at);
  const std::string_view bytes(base, m.size);
  // The whole pages inside a message the reader is done with leave the process; read again,
  // they would come back from the file as they were.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  auto done = [page](std::string_view msg) {
    const auto from = (reinterpret_cast<std::uintptr_t>(msg.data()) + page - 1) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(msg.data()) + msg.size()) / page * page;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  };
  // The bytes of the map at `from`, read from the file itself.
  auto copy = [base, fd](std::string_view from, char* to) {
    auto at = static_cast<off_t>(from.data() - base);
    for (std::size_t got = 0; got < from.size();) {
      const ssize_t n = ::pread(fd, to + got, from.size() - got, at + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  };
  auto dec = make_eccodes_decoder(done, copy);
  return scan_grib(bytes, *dec);
}

}  // namespace navorin::weather
