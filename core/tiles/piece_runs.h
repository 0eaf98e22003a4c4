// The compile's piece runs: each worker appends its cells' pieces to a file of its own, one
// run per cell, sorted by tile and layer as the cutting left them; the merge reads all runs at
// once. The files are unlinked as soon as they are open, so nothing is left behind by a crash.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "tiles/compile.h"

namespace navorin::compile_internal {

struct PieceRun {
  int fd = -1;
  std::uint64_t offset = 0, bytes = 0, pieces = 0;
};

class ShardFile {
 public:
  ShardFile() = default;
  ShardFile(const ShardFile&) = delete;
  ShardFile& operator=(const ShardFile&) = delete;
  ~ShardFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  Result<void> open(const std::string& path) {
    ::unlink(path.c_str());
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) return make_error("could not create the compile's piece file " + path);
    ::unlink(path.c_str());
    return {};
  }
  int fd() const { return fd_; }
  // Appends one cell's pieces as a run.
  Result<PieceRun> append(const std::vector<TilePiece>& pieces) {
    PieceRun run{fd_, end_, 0, pieces.size()};
    std::string buf;
    auto put = [&](const void* p, std::size_t n) { buf.append(static_cast<const char*>(p), n); };
    for (const TilePiece& p : pieces) {
      auto size = static_cast<std::uint32_t>(p.blob.size());
      put(&p.z, 1);
      put(&p.x, 4);
      put(&p.y, 4);
      put(&p.layer, 1);
      put(&size, 4);
      buf += p.blob;
      if (buf.size() >= (1u << 20))
        if (auto r = flush(buf, run); !r) return r.error();
    }
    if (auto r = flush(buf, run); !r) return r.error();
    return run;
  }

 private:
  Result<void> flush(std::string& buf, PieceRun& run) {
    std::size_t done = 0;
    while (done < buf.size()) {
      ssize_t n = ::pwrite(fd_, buf.data() + done, buf.size() - done, static_cast<off_t>(end_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return make_error("could not write the compile's piece file (disk full?)");
      done += static_cast<std::size_t>(n);
    }
    end_ += buf.size();
    run.bytes += buf.size();
    buf.clear();
    return {};
  }
  int fd_ = -1;
  std::uint64_t end_ = 0;
};

class RunReader {
 public:
  explicit RunReader(const PieceRun& run) : run_(run) {}
  // Reads the next piece; false at the end of the run.
  Result<bool> next() {
    if (read_ == run_.pieces) return false;
    auto head = take(14);
    if (!head) return head.error();
    const char* h = *head;
    std::uint32_t size = 0;
    std::memcpy(&z, h, 1);
    std::memcpy(&x, h + 1, 4);
    std::memcpy(&y, h + 5, 4);
    std::memcpy(&layer, h + 9, 1);
    std::memcpy(&size, h + 10, 4);
    auto body = take(size);
    if (!body) return body.error();
    blob.assign(*body, size);
    ++read_;
    return true;
  }
  std::uint8_t z = 0, layer = 0;
  std::uint32_t x = 0, y = 0;
  std::string blob;

 private:
  Result<const char*> take(std::size_t n) {
    if (buf_.size() - at_ < n) {
      buf_.erase(0, at_);
      at_ = 0;
      std::size_t want = std::max<std::size_t>(n - buf_.size(), 64 << 10);
      want = static_cast<std::size_t>(std::min<std::uint64_t>(want, run_.bytes - pos_));
      std::size_t old = buf_.size();
      buf_.resize(old + want);
      std::size_t got = 0;
      while (got < want) {
        ssize_t r = ::pread(run_.fd, buf_.data() + old + got, want - got, static_cast<off_t>(run_.offset + pos_ + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return make_error("could not read the compile's piece file");
        got += static_cast<std::size_t>(r);
      }
      pos_ += want;
      if (buf_.size() - at_ < n) return make_error("a compiled tile piece was damaged");
    }
    const char* p = buf_.data() + at_;
    at_ += n;
    return p;
  }
  PieceRun run_;
  std::uint64_t read_ = 0, pos_ = 0;
  std::string buf_;
  std::size_t at_ = 0;
};

}  // namespace navorin::compile_internal
