// CoreBridge's connections: the boat's data sources, the network look and find, and Wi-Fi.
#include <cmath>
#include <cstdint>

#include "core_bridge.h"
#include "core_bridge_support.h"
#include "json_variant.h"

using namespace navorin::app;

// ---- Sources --------------------------------------------------------------------------

void CoreBridge::disconnect() { sendFixed(R"({"cmd":"disconnect"})"); }
void CoreBridge::networkLook() { sendFixed(R"({"cmd":"network_look"})"); }
void CoreBridge::networkLookStop() { sendFixed(R"({"cmd":"network_look_stop"})"); }
void CoreBridge::connectionsFind() { sendFixed(R"({"cmd":"connections_find"})"); }
void CoreBridge::connectionsFindStop() { sendFixed(R"({"cmd":"connections_find_stop"})"); }
void CoreBridge::boatWifiTrust() { sendFixed(R"({"cmd":"boat_wifi_trust"})"); }
void CoreBridge::connectTcp(const QString& host, int port) {
  sendObject(Object("connect_tcp").text("host", host).integer("port", port));
}
void CoreBridge::connectionAdd(const QString& host, int port, const QString& name, const QString& kind) {
  sendObject(Object("connection_add").textIf("host", host).integer("port", port).text("name", name).textIf("kind", kind));
}
void CoreBridge::connectionSet(const QString& id, const QVariantMap& changes) {
  Object o("connection_set");
  // The changes map becomes the whole message body here. It replaces whatever the Object already
  // held, so cmd is set again below and id is added only after this.
  o.json = fromVariant(QVariant(changes));
  // An array or a plain value here would make the keyed write of cmd below throw, so an empty
  // object takes its place.
  if (!o.json.is_object()) o.json = Json::object();
  // A port typed on the page arrives as a JavaScript number (a double); the core takes a
  // whole number only, so a whole value is sent as one.
  if (auto p = o.json.find("port"); p != o.json.end() && p->is_number_float()) {
    const double v = p->get<double>();
    // 10110.0 goes out as 10110, while 10110.5 stays a double as it came. NaN and the infinities
    // are left alone too, and the 1e9 limit keeps the cast within the integer's range. Only the
    // type changes, the range is not judged: -1.0 goes out as -1.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e9) *p = static_cast<std::int64_t>(v);
  }
  // Set after the changes are in, so that a cmd key among them cannot turn the message into
  // another command.
  o.json["cmd"] = "connection_set";
  o.text("id", id);
  sendObject(o);
}
void CoreBridge::connectionMove(const QString& id, int by) {
  sendObject(Object("connection_move").text("id", id).integer("by", by));
}
void CoreBridge::connectionRemove(const QString& id) { sendObject(Object("connection_remove").text("id", id)); }
void CoreBridge::connectionAskAgain(const QString& id) { sendObject(Object("connection_ask_again").text("id", id)); }
void CoreBridge::connectionTrustServer(const QString& id, const QString& fingerprint) {
  sendObject(Object("connection_trust_server").text("id", id).textIf("fingerprint", fingerprint));
}

// ---- Wi-Fi ----------------------------------------------------------------------------

void CoreBridge::wifiScan() { sendFixed(R"({"cmd":"wifi_scan"})"); }
// One command covers both starting and stopping, told apart by the flag, unlike the network look
// and the find, which have separate stop commands.
void CoreBridge::wifiWatch(bool on) { sendObject(Object("wifi_watch").boolean("on", on)); }
void CoreBridge::wifiConnect(const QString& ssid, const QString& password) {
  sendObject(Object("wifi_connect").text("ssid", ssid).textIf("password", password));
}
void CoreBridge::wifiForget(const QString& ssid) { sendObject(Object("wifi_forget").text("ssid", ssid)); }
void CoreBridge::wifiEnable(bool on) { sendObject(Object("wifi_enable").boolean("on", on)); }
