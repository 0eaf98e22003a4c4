// The mappings of parsed NMEA 0183 sentences, XDR readings, AIS messages and NMEA 2000
// messages onto store paths. Pure: the record, the connection's rank and identifier and the
// receive time in, at most one Delta out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "marine/marine.h"
#include "vessel/store.h"

namespace navorin::vessel {

// List building shared by the sentence and AIS mappings.
void add_path_number(std::vector<PathValue>& out, std::string_view path, bool present, double number);
void add_text(std::vector<PathValue>& out, const PathKey& key, std::string text);
void add_degrees(std::vector<PathValue>& out, const PathKey& key, bool present, double degrees);
void add_number(std::vector<PathValue>& out, const PathKey& key, bool present, double number);
void add_position(std::vector<PathValue>& out, std::optional<std::pair<double, double>> lat_lon);

std::optional<Delta> map_sentence(const marine::Sentence& s, std::uint8_t source_number, std::uint8_t preference,
                                  std::string_view connection_id, std::int64_t receive_ms);

std::optional<std::pair<std::string, double>> xdr_path(const marine::XdrMeasurement& m);
std::string propulsion_id(unsigned n);
std::string propulsion_prefix(unsigned n);

std::optional<Delta> map_ais_message(const marine::AisMessage& m, bool own, std::uint8_t source_number,
                                     std::uint8_t preference, std::string_view connection_id, std::int64_t receive_ms);

std::optional<Delta> map_n2k_message(const marine::N2kMessage& m, std::uint8_t source_number, std::uint8_t preference,
                                     std::string_view connection_id, std::uint8_t source_address,
                                     std::int64_t receive_ms);

}  // namespace navorin::vessel
