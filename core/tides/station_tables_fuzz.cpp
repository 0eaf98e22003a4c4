// Station documents from outside: the loaders must refuse or load, never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tides/stations.h"

// Feeds the same bytes to both loaders. One wants version 1 and the other version 2, so a single
// document can get past at most one of them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tides = navorin::tides::TideTable::load(text);
  if (auto* t = std::get_if<navorin::tides::TideTable>(&tides)) {
    for (const auto& s : t->stations()) {
      (void)t->height(s.id, 1767225600.0);
      (void)t->datums(s.id);
      // One station per table is enough, and the loop form copes with a table that has none.
      break;
    }
  }
  auto currents = navorin::tides::CurrentTable::load(text);
  if (auto* c = std::get_if<navorin::tides::CurrentTable>(&currents)) {
    for (const auto& s : c->stations()) {
      (void)c->speed(s.id, 1767225600.0);
      break;
    }
  }
  return 0;
}
