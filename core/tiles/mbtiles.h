// The MBTiles chart-set file: schema, metadata rows, gzip-compressed tiles, contours read-back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base.h"
#include "sqlite/sqlite.h"

namespace navorin {

struct MetadataRow {
  std::string name, value;
};

// Shortest decimal text that reads back to the same double, never with an exponent.
std::string plain_number(double v);
// gzip (RFC 1952) at level 6.

// The nine metadata rows of a chart set.
std::vector<MetadataRow> chart_set_metadata(std::string_view name, unsigned minzoom, unsigned maxzoom,
                                            const std::array<double, 4>& bounds,
                                            const std::vector<double>& contours, std::uint32_t scale);
std::string metadata_json(const std::vector<double>& contours, std::uint32_t scale);

Result<void> create_mbtiles(const std::string& path, const std::vector<MetadataRow>& rows);

struct TileWriter {
  sqlite::Database db;
  sqlite::Statement insert;
};
Result<TileWriter> open_tile_writer(const std::string& path);
// y counted from the north; stored as the MBTiles row from the south.
Result<void> insert_tile(TileWriter& writer, std::uint8_t z, std::uint32_t x, std::uint32_t y,
                         std::string_view tile);
Result<void> commit_tile_writer(TileWriter& writer);
using EncodedTiles = std::map<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>, std::string>;
Result<void> write_mbtiles(const std::string& path, const std::vector<MetadataRow>& rows, const EncodedTiles& tiles);

std::vector<double> read_contours(const std::string& path);

// Whether a stored tile reads as the map reads it: gzip (or plain) bytes holding a vector
// tile whose every field, layer and feature is whole. The message says what is wrong.
Result<void> check_stored_tile(std::string_view blob);
std::vector<double> json_numbers(const nlohmann::json& array);
nlohmann::json bounds_json(double west, double south, double east, double north);

}  // namespace navorin
