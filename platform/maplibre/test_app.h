// The one QGuiApplication a test process of the renderer needs, made on first use.
#pragma once

#include <QGuiApplication>

namespace navorin::maplibre::testing {

inline void ensure_app() {
  static int argc = 1;
  static char name[] = "maplibre_test";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

}  // namespace navorin::maplibre::testing
