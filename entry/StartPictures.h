#pragma once
// The pictures of the start window, drawn for this program: the background
// with its illustration of airborne particles and a measured series left of
// the login panel, and the two small pictures of the bottom bar. Drawn at
// the size asked for, so they stay sharp at every scaling.
#include <QPixmap>
#include <QSize>

namespace kelpo {

// The whole start page; the illustration fills the part left of `panelLeft`.
QPixmap startBackground(const QSize& size, int panelLeft);

// The bottom bar's pictures: the program's mark and its three tasks.
QPixmap startMark(const QSize& size);
QPixmap startTasks(const QSize& size);

} // namespace kelpo
