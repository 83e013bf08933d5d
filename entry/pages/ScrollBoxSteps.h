#pragma once
// The scroll boxes of the pages: a click in one gives it the focus, and
// each notch of the mouse wheel moves its vertical position by 10 pixels
// (down +10, up -10), whatever control under the pointer passed the wheel on.
class QScrollArea;

namespace kelpo {

constexpr int kScrollBoxWheelStep = 10;

void stepScrollBox(QScrollArea* box);

} // namespace kelpo
