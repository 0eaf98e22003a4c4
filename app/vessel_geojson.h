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
// The features of one ship of that array, comma-separated, as shipsGeoJson lists them.
void appendShipFeatures(std::string& out, const Value& ship);
// Whether a ship's member is one its features show (a change of any other leaves them).
bool isShipFeatureMember(std::string_view key);
// The collection around features written by appendShipFeatures.
inline constexpr std::string_view kShipsBefore = "{\"features\":[";
inline constexpr std::string_view kShipsAfter = "],\"type\":\"FeatureCollection\"}";
// The word for an AIS aid to navigation ("real", "north", ..., "virtual"); empty for no aid.
QString atonWord(const Json& ship);

}  // namespace navorin::app
