// The main window comes back where the user left it, fitted onto a screen that exists now.
#pragma once

#include <QList>
#include <QRect>

class QQuickWindow;
class QWindow;

struct ScreenArea {
  QRect geometry;
  QRect available;  // less panels and docks
};

// The fitting rule over a given screen layout (primary: index into screens, -1 for none).
QRect fitRect(QRect r, const QList<ScreenArea>& screens, int primary);
// The same over the current screens.
QRect fitOnScreen(const QRect& r);
void raiseWindow(QWindow* window);
// Restores "window/geometry", "window/maximized" and "window/fullscreen" and saves them at quit.
void restoreWindow(QWindow* window);
void saveWindow(QWindow* window, const QRect& normal);
