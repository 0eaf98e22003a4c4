// The window keeps the fallback faces of its marks: when Qt's font cache lets its engines go,
// the next mark drawn opens no face file again. Qt's calls to FreeType are counted here.
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QtGui/private/qfont_p.h>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qrawfont_p.h>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "fallback_faces.h"

namespace {
std::mutex opened_mutex;
std::vector<std::string> opened;
}  // namespace

// Qt opens each face file through this; the program's own definition comes first.
extern "C" int FT_New_Face(void* library, const char* path, long index, void** face) {
  using Real = int (*)(void*, const char*, long, void**);
  static auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "FT_New_Face"));
  {
    std::lock_guard lock(opened_mutex);
    opened.emplace_back(path ? path : "");
  }
  return real(library, path, index, face);
}

namespace {

std::vector<std::string> takeOpened() {
  std::lock_guard lock(opened_mutex);
  return std::exchange(opened, {});
}

// The face files a text is drawn from, in the application's font at that size.
std::set<std::string> drawnFrom(const QString& text, bool bold, int pixels) {
  QFont font = QGuiApplication::font();
  font.setBold(bold);
  font.setPixelSize(pixels);
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::set<std::string> files;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    QRawFont raw = run.rawFont();
    files.insert(QRawFontPrivate::get(raw)->fontEngine->faceId().filename.toStdString());
  }
  return files;
}

}  // namespace

class FallbackFacesTest : public QObject {
  Q_OBJECT

 private slots:
  void keptFacesAreNotOpenedAgain() {
    QVERIFY(keepFallbackFaces() > 0);
    std::set<std::string> fallbacks;
    for (bool bold : {false, true})
      for (const std::string& f : drawnFrom(interfaceMarks(), bold, 17)) fallbacks.insert(f);
    const std::set<std::string> primary = drawnFrom(QStringLiteral("Ab"), true, 17);
    for (const std::string& f : primary) fallbacks.erase(f);
    QVERIFY2(!fallbacks.empty(), "the interface's font has every mark: nothing falls back");

    // Everything the cache holds goes, as it does when no text on screen uses it for a while.
    takeOpened();
    QFontCache::instance()->clear();
    for (bool bold : {false, true}) drawnFrom(interfaceMarks() + QStringLiteral(" 12"), bold, 23);
    const std::vector<std::string> again = takeOpened();
    for (const std::string& f : again) QVERIFY2(!fallbacks.count(f), ("opened again: " + f).c_str());
    // The main face, which nothing keeps, was opened again: the count sees Qt's opens.
    bool primaryAgain = false;
    for (const std::string& f : again) primaryAgain |= primary.count(f) > 0;
    QVERIFY(primaryAgain);
  }
};

QTEST_MAIN(FallbackFacesTest)
#include "fallback_faces_test.moc"
