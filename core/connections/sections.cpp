/*
 * Writes the connection statuses, the list, the network, the position's source and signal, and the
 * search state into the state document, in a fixed order of keys. It works on pointers into
 * c.statuses, so that map must not change during the call.
 */
#include "connections/sections.h"

#include <algorithm>
#include <vector>

namespace navorin::connections {

void write_connection_sections(JsonWriter& w, const ConnectionSections& c) {
  // The statuses in list order, in a buffer kept from document to document.
  thread_local std::vector<const views::ConnectionStatus*> statuses;
  // Pointers from the last call may no longer be valid; clearing drops them and keeps the
  // capacity.
  statuses.clear();
  for (auto& [id, s] : c.statuses) statuses.push_back(&s);
  std::stable_sort(statuses.begin(), statuses.end(), [](auto* a, auto* b) { return a->order < b->order; });

  const views::ConnectionStatus* source = nullptr;
  const views::GpsSignal* signal = nullptr;
  if (c.position_source)
    for (auto* s : statuses)
      if (s->source == *c.position_source) {
        source = s;
        break;
      }
  if (source) {
    // A source that is found but has no signal gives null; no other connection's signal stands in
    // for it.
    if (source->signal) signal = &*source->signal;
  } else {
    for (auto* s : statuses)
      if (s->signal) {
        signal = &*s->signal;
        break;
      }
  }

  w.key("connections").begin_array();
  for (auto* s : statuses) views::write(w, *s);
  w.end_array();
  w.key("connection_list"), write_connection_list(w, c.effective_list, c.usb_gps_on, c.statuses, c.tokens);
  w.key("network"), views::write(w, c.network);
  w.key("position_source");
  if (source)
    w.text(source->label);
  else
    w.null();
  w.key("position_signal");
  if (signal)
    views::write(w, *signal);
  else
    w.null();
  views::NetworkLookView look;
  // Without a deadline, or once it is reached, the look is not active.
  look.active = c.look.deadline && c.now < *c.look.deadline;
  look.looked = c.look.looked;
  if (c.look.heard) look.heard = c.look.heard->host;
  look.data = c.look.data;
  w.key("network_look"), views::write(w, look);
  w.key("find").raw(find_view_json(c.find, c.mdns, c.look, c.effective_list, c.now));
}

}  // namespace navorin::connections
