#include "fallback_faces.h"

#include <QCoreApplication>
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <vector>

QString interfaceMarks() {
  return QStringLiteral("\u2212\u2715\u2713\u25B6\u25C0\u25B2\u25BC\u25B4\u25BE\u25B8\u25A0\u2192\u21E7\u232B\u26A0\u21BB");
}

// Qt's font cache lets a face go whenever no text on screen uses it, and opens it again, with
// its file mapped afresh and its tables read again, the next time one of its marks shows: the
// window grew by half a megabyte each time, minutes into a passage. A raw font holds its face.
int keepFallbackFaces() {
  // Let go before the application, whose font database the faces belong to, goes; never
  // destroyed at exit after it.
  static auto* kept = new std::vector<QRawFont>;
  static const bool let_go = [] {
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, [] { kept->clear(); });
    return true;
  }();
  (void)let_go;
  for (bool bold : {false, true}) {
    QFont font = QGuiApplication::font();
    font.setBold(bold);
    QTextLayout layout(interfaceMarks(), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) kept->push_back(run.rawFont());
  }
  return static_cast<int>(kept->size());
}
