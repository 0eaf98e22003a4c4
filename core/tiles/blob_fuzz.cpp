// Fuzzes the two binary readers: piece blobs and object geometry blobs. A blob that decodes
// must encode back to bytes that decode to the same features.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tiles/encoding.h"
#include "tiles/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto features = navorin::decode_piece_blob(bytes)) {
    auto again = navorin::decode_piece_blob(navorin::encode_piece_blob(*features));
    if (!again) std::abort();
    // NaN numbers compare unequal, so compare the encodings instead.
    if (navorin::encode_piece_blob(*again) != navorin::encode_piece_blob(*features)) std::abort();
    (void)navorin::encode_vector_tile({{"x", *features}});
  }
  navorin::GeoParts parts = navorin::decode_object_geometry(bytes);
  (void)navorin::encode_object_geometry(parts);
  return 0;
}
