// The own-ship and ships GeoJSON texts that the chart draws the boat and other vessels from.
#pragma once

#include <QString>
#include <string>

#include "json_variant.h"

namespace navorin::app {

// From the state's "vessel" section: boat, course line and course mark; no features without a
// position.
std::string ownShipGeoJson(const Json& vessel);
std::string ownShipGeoJson(const Value& vessel);
// From the state's "ships" array: each ship, then its vector and its ghost when it has them.
std::string shipsGeoJson(const Json& ships);
// Where a ship's features show its position and its vector's end: the spans of their
// [lon,lat] pairs (the vector's line starts with the position's pair again).
struct ShipPairSpans {
  std::size_t point = 0, point_size = 0;  // the ship's point
  bool vector = false;                    // a vector was written
  std::size_t line = 0, line_size = 0;    // the vector's line: its two pairs, comma between
};
// The features of one ship of that array, comma-separated, as shipsGeoJson lists them; with
// spans, where its pairs are (from the start of out).
void appendShipFeatures(std::string& out, const Value& ship, ShipPairSpans* spans = nullptr);
// The same features as appendShipFeatures would write for a ship, made from the features
// written before (was, with its spans) when only the ship's "position" or "vector_end"
// changed since (given here: null for a member it lacks): the pairs are written again, the
// rest copied. False (out untouched) when the vector came or went, which changes more.
bool rewriteShipPairs(std::string& out, const std::string& was, const ShipPairSpans& wasSpans, const Value& position,
                      const Value& vectorEnd, ShipPairSpans& spans);
// Whether a ship's member is one its features show (a change of any other leaves them).
bool isShipFeatureMember(std::string_view key);
// The collection around features written by appendShipFeatures.
inline constexpr std::string_view kShipsBefore = "{\"features\":[";
inline constexpr std::string_view kShipsAfter = "],\"type\":\"FeatureCollection\"}";
// The word for an AIS aid to navigation ("real", "north", ..., "virtual"); empty for no aid.
QString atonWord(const Json& ship);

}  // namespace navorin::app
