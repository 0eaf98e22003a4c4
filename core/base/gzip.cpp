/*
 * Packs and unpacks whole buffers in memory with zlib. Compression sizes its output in advance and
 * finishes in one call, while decompression can't know its size and grows the result chunk by
 * chunk up to the caller's limit. Failures come back as error results, after the zlib state is
 * released.
 */
#include <zlib.h>

#include "base/base.h"

namespace navorin {

Result<std::string> gzip_compress(std::string_view data) {
  z_stream zs{};
  // 31 is 15 + 16: the largest window, with a gzip header and trailer.
  if (deflateInit2(&zs, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return make_error("gzip: cannot start");
  std::string out;
  // deflateBound gives the worst case, so a single Z_FINISH call has room for everything.
  out.resize(deflateBound(&zs, static_cast<uLong>(data.size())) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  std::size_t n = zs.total_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return make_error("gzip: compression failed");
  out.resize(n);
  return out;
}

Result<std::string> gunzip(std::string_view bytes, std::size_t limit) {
  z_stream zs{};
  // 15 + 32: a zlib or a gzip header, whichever the data has.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return make_error("cannot start decompression");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buf[65536];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      return make_error("the compressed data is damaged");
    }
    out.append(buf, sizeof buf - zs.avail_out);
    // Checked after each chunk, so the text passes the limit by at most 65536 bytes before it is
    // refused; exactly `limit` bytes are accepted.
    if (out.size() > limit) {
      inflateEnd(&zs);
      return make_error("the compressed data is too large");
    }
    // Room left in the buffer means zlib has nothing more to hand out. A full buffer may hide
    // further output, so the loop goes round again.
    if (rc != Z_STREAM_END && zs.avail_in == 0 && zs.avail_out != 0) {
      inflateEnd(&zs);
      return make_error("the compressed data is truncated");
    }
  } while (rc != Z_STREAM_END);
  inflateEnd(&zs);
  return out;
}

}  // namespace navorin
