#include <QtQml/qqmlextensionplugin.h>

#include "frame_counter.h"
#include "maplibre/qml/map_item.h"
#include "navorin_main.h"

// The user interface module is linked in statically.
Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

int main(int argc, char* argv[]) {
  FrameCounter::setCacheFigures(&navorin::maplibre::MapLibreItem::memoryFigures);
  return navorinMain(argc, argv);
}
