#pragma once
// Scaling a window from its design size to the screen: positions, sizes,
// fonts, layout margins and spacing alike.
class QWidget;

namespace kelpo {

// Scales the window and everything in it (positions, sizes, fonts, layout
// margins and spacing) by percent / 100.
void scaleWidgetBy(QWidget* window, int percent);

} // namespace kelpo

// Scales the window from its design size to the screen and returns the
// percentage applied. The screen size comes in as values so that layout rules
// can be tested; the overload without it takes the available area of the
// window's screen (without panels and task bars), so the window fits on it.
int ScaleFormToScreen(QWidget* form, int designHeight, int designWidth,
                      int screenWidth, int screenHeight);
int ScaleFormToScreen(QWidget* form, int designHeight, int designWidth);
