#include <QtQml/qqmlextensionplugin.h>

#include "navorin_main.h"

// The user interface module is linked in statically.
Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

int main(int argc, char* argv[]) { return navorinMain(argc, argv); }
