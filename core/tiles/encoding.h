// Binary forms: the compiler's temporary piece blob and the Mapbox Vector Tile 2.1 encoder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tiles/features.h"

namespace navorin {

void append_varint(std::string& out, std::uint64_t v);
inline std::uint64_t zigzag64(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
inline std::int64_t unzigzag64(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}
// Reads an unsigned LEB128 value; fails past the end or beyond 10 bytes.
std::optional<std::uint64_t> read_varint(std::string_view& cursor);

std::string encode_piece_blob(const std::vector<PieceFeature>& features);
// One feature in the blob's form; a blob is the feature count followed by such features.
void append_piece_feature(std::string& out, const Properties& props, const TileShape& shape);
std::optional<std::vector<PieceFeature>> decode_piece_blob(std::string_view blob);
std::optional<std::string> read_blob_text(std::string_view& cursor);
bool valid_utf8(std::string_view s);

struct TileLayer {
  std::string name;
  std::vector<PieceFeature> features;
};

std::string encode_vector_tile(const std::vector<TileLayer>& layers);
void write_length_delimited(std::string& out, unsigned field, std::string_view bytes);

}  // namespace navorin
