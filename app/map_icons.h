// The map icons the user interface draws over the chart: own boat, AIS vessels, beacons and
// aids to navigation, markers, tidal currents and wind. Each is painted afresh in the colours
// the caller gives (already converted for the palette), premultiplied ARGB32, anti-aliased.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace mapicons {

QImage boat(const QColor& fill, const QColor& outline);                        // 64 × 64
QImage ship(const QColor& fill, const QColor& outline, bool lost);             // 64 × 64
QImage beacon(const QColor& ink, const QColor& outline);                       // 64 × 64
QImage marker(const QString& kind, const QColor& fill, const QColor& ink, const QColor& outline);  // 64 × 64
QImage aton(const QString& symbol, const QColor& magenta, const QColor& outline);                  // 64 × 64
QImage current(const QColor& fill, const QColor& outline, int length);        // length (40…400) × 48
QImage currentMark(const QColor& colour, bool forward);                       // 32 × 48
QImage currentSlack(const QColor& fill, const QColor& outline, int length);   // length (40…400) × 48
QImage windBarb(const QColor& ink, const QColor& halo, int knots, bool south);  // 96 × 96
QImage windArrow(const QColor& ink, const QColor& halo);                      // 64 × 64

}  // namespace mapicons
