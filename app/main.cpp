#include <QtQml/qqmlextensionplugin.h>
#include <cstdlib>
#ifdef NAVORIN_MIMALLOC
#include <mimalloc.h>
#endif

#include "frame_counter.h"
#include "maplibre/qml/map_item.h"
#include "navorin_main.h"

// The user interface module is linked in statically.
Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

namespace {

// The window hands pictures of a megabyte or two between the painters, the render thread and
// the GL driver's threads many times a second, for hours. Left as they are, the allocator keeps
// the pages they leave with each thread (and with painters that end), and the resident memory
// grows by a hundred megabytes or more over what is live. Pages freed go back to the system at
// once instead. A MIMALLOC_ variable set by hand still decides.
void allocatorGivesBackFreedPages() {
#ifdef NAVORIN_MIMALLOC
  auto set = [](mi_option_t option, const char* variable, long value) {
    if (!std::getenv(variable)) mi_option_set(option, value);
  };
  set(mi_option_page_reset, "MIMALLOC_PAGE_RESET", 1);
  set(mi_option_decommit_delay, "MIMALLOC_DECOMMIT_DELAY", 0);
  set(mi_option_abandoned_page_decommit, "MIMALLOC_ABANDONED_PAGE_DECOMMIT", 1);
  set(mi_option_eager_commit, "MIMALLOC_EAGER_COMMIT", 0);
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
  allocatorGivesBackFreedPages();
  FrameCounter::setCacheFigures(&navorin::maplibre::MapLibreItem::memoryFigures);
  return navorinMain(argc, argv);
}
