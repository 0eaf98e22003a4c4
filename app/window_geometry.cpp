/*
 * Keeps a window's place between runs and makes it fit the screens present. restoreWindow reads
 * the saved rectangle and passes it through fitOnScreen to fitRect, which does the arithmetic
 * without touching real screens. It then follows the window's moves and resizes, so that
 * saveWindow can store the last windowed rectangle when the application quits.
 */
#include "window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <algorithm>
#include <memory>

QRect fitRect(QRect r, const QList<ScreenArea>& screens, int primary) {
  const ScreenArea* chosen = nullptr;
  if (r.isValid()) {
    for (const ScreenArea& s : screens)
      if (s.geometry.contains(r.center())) {
        chosen = &s;
        break;
      }
  }
  // An invalid rectangle, or one whose centre is on no screen, goes to the primary screen; with
  // none of these it is returned unchanged.
  if (!chosen && primary >= 0 && primary < screens.size()) chosen = &screens[primary];
  if (!chosen) return r;
  const QRect a = chosen->available;
  if (!r.isValid()) r = QRect(0, 0, 1280, 800);
  r.setSize(QSize(std::min(r.width(), a.width()), std::min(r.height(), a.height())));
  if (a.contains(r.center()) && a.contains(r)) return r;
  // QRect's right and bottom are the last pixels inside, hence the - 1 terms. On a 1920x1040 area
  // at 0,0 a 1280x800 window gets left 959 - 639 = 320 and top 519 - 399 = 120.
  if (!a.contains(r.center()))
    r.moveTopLeft(QPoint((a.left() + a.right()) / 2 - (r.width() - 1) / 2, (a.top() + a.bottom()) / 2 - (r.height() - 1) / 2));
  int left = std::min(std::max(r.left(), a.left()), a.right() - (r.width() - 1));
  int top = std::min(std::max(r.top(), a.top()), a.bottom() - (r.height() - 1));
  r.moveTopLeft(QPoint(left, top));
  return r;
}

QRect fitOnScreen(const QRect& r) {
  QList<ScreenArea> areas;
  int primary = -1;
  const auto screens = QGuiApplication::screens();
  for (QScreen* s : screens) {
    if (s == QGuiApplication::primaryScreen()) primary = static_cast<int>(areas.size());
    areas.append({s->geometry(), s->availableGeometry()});
  }
  return fitRect(r, areas, primary);
}

void raiseWindow(QWindow* window) {
  if (!window) return;
  if (window->visibility() == QWindow::Minimized) {
    // Clears just the minimized flag, so a window that was also maximized keeps that state.
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
  }
  if (window->visibility() == QWindow::Windowed) window->setGeometry(fitOnScreen(window->geometry()));
  window->show();
  window->raise();
  window->requestActivate();
}

// The caller supplies the windowed rectangle, since the geometry of a maximized or full-screen
// window is not the size to return to.
void saveWindow(QWindow* window, const QRect& normal) {
  QSettings settings(QStringLiteral("Navorin"), QStringLiteral("Navorin"));
  settings.setValue(QStringLiteral("window/geometry"), normal);
  settings.setValue(QStringLiteral("window/maximized"), window->visibility() == QWindow::Maximized);
  settings.setValue(QStringLiteral("window/fullscreen"), window->visibility() == QWindow::FullScreen);
}

void restoreWindow(QWindow* window) {
  QSettings settings(QStringLiteral("Navorin"), QStringLiteral("Navorin"));
  window->setGeometry(fitOnScreen(settings.value(QStringLiteral("window/geometry")).toRect()));
  if (settings.value(QStringLiteral("window/maximized")).toBool()) window->setVisibility(QWindow::Maximized);
  bool fullscreen;
  if (settings.contains(QStringLiteral("window/fullscreen"))) {
    fullscreen = settings.value(QStringLiteral("window/fullscreen")).toBool();
  } else {
    // With no saved choice, a primary screen up to 1280 pixels wide starts full screen.
    QScreen* primary = QGuiApplication::primaryScreen();
    fullscreen = primary && primary->geometry().width() <= 1280;
  }
  if (fullscreen) window->setVisibility(QWindow::FullScreen);
  // Shared by both lambdas, so the rectangle outlives this function. The connections use the
  // window as context and end with it, so its captured pointer is not used after that.
  auto normal = std::make_shared<QRect>(window->geometry());
  auto track = [window, normal] {
    if (window->visibility() == QWindow::Windowed) *normal = window->geometry();
  };
  QObject::connect(window, &QWindow::xChanged, window, track);
  QObject::connect(window, &QWindow::yChanged, window, track);
  QObject::connect(window, &QWindow::widthChanged, window, track);
  QObject::connect(window, &QWindow::heightChanged, window, track);
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window, normal] { saveWindow(window, *normal); });
}
