// The wind colour picture: a grid of wind speeds drawn in ten colour bands with soft edges
// between them, at three times the grid's resolution.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>
#include <array>
#include <cstdint>

// Band 0 (calm) to band 9 (strongest), day colours as 0xRRGGBB.
const std::array<std::uint32_t, 10>& windDayColours();

// The speeds grid: cols × rows little-endian unsigned 16-bit cells, row 0 first, hundredths
// of a knot, 65535 for no data. bands: the ten band colours as ARGB. The result is
// (cols × 3) × (rows × 3) ARGB32 pixels, not premultiplied; a null image when the input is
// refused (sizes not positive, byte count not cols × rows × 2, knotsPerBand not positive)
// or the grid is beyond 4,194,304 cells.
QImage windPicture(const QByteArray& speeds, int cols, int rows, const QVector<std::uint32_t>& bands,
                   double knotsPerBand);
