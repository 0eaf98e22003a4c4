// CoreBridge's dashboard: the alarms and the anchor watch, the timer, the boat values' ranges
// and the ships a tile looks up.
#include "core_bridge.h"
#include "core_bridge_support.h"
#include "json_variant.h"

using namespace navorin::app;

// ---- Alarms and anchor ----------------------------------------------------------------

void CoreBridge::alarmsSilence() { sendFixed(R"({"cmd":"alarms_silence"})"); }
void CoreBridge::aheadAck() { sendFixed(R"({"cmd":"ahead_ack"})"); }
void CoreBridge::anchorDropHere() { sendFixed(R"({"cmd":"anchor_drop"})"); }
// The same command as anchorDropHere sends; only the lat and lon members tell the core that a
// given position is meant.
void CoreBridge::anchorDrop(double lat, double lon) {
  sendObject(Object("anchor_drop").number("lat", lat).number("lon", lon));
}
void CoreBridge::anchorMove(double lat, double lon) {
  sendObject(Object("anchor_move").number("lat", lat).number("lon", lon));
}
void CoreBridge::anchorRaise() { sendFixed(R"({"cmd":"anchor_raise"})"); }

// ---- Timer and values -----------------------------------------------------------------

void CoreBridge::timerStart() { sendFixed(R"({"cmd":"timer_start"})"); }
void CoreBridge::timerPause() { sendFixed(R"({"cmd":"timer_pause"})"); }
void CoreBridge::timerReset() { sendFixed(R"({"cmd":"timer_reset"})"); }
void CoreBridge::timerSet(double seconds) { sendObject(Object("timer_set").number("seconds", seconds)); }
void CoreBridge::valueRangeReset(const QString& path) { sendObject(Object("value_range_reset").text("path", path)); }

// ---- Ships ----------------------------------------------------------------------------

QVariantMap CoreBridge::alarmShipOf(const QVariant& mmsi) const {
  const QVariantList found = shipsOf({mmsi});
  if (found.isEmpty()) return {};
  const QVariantMap ship = found.first().toMap();
  QVariantMap out;
  // A ship that lacks one of these members gives a map without that key, not one with a null under
  // it.
  for (const char* key : {"mmsi", "name", "kind", "beacon", "distance_m", "bearing_deg", "cpa_m", "tcpa_s"}) {
    auto it = ship.constFind(QLatin1String(key));
    if (it != ship.constEnd()) out.insert(it.key(), it.value());
  }
  return out;
}

// Ships come back in the order asked for, but not at the same positions: with three numbers asked
// and the second unknown, the third's ship is at index 1. A number given twice yields its ship
// twice.
QVariantList CoreBridge::shipsOf(const QVariantList& mmsis) const {
  QVariantList out;
  for (const QVariant& want : mmsis) {
    bool ok = false;
    // The index is looked up by double; a nine-digit whole number is exact in one, so the equality
    // lookup can find it.
    const double m = want.toDouble(&ok);
    if (!ok) continue;
    auto it = shipIndex_.constFind(m);
    // shipIndex_ holds positions in shipList_, so the two must be changed together; the bound
    // check stops only a position past the list's end.
    if (it != shipIndex_.constEnd() && *it < shipList_.size()) out.append(shipList_.at(*it));
  }
  return out;
}
