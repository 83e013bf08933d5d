#pragma once
// How a page opens a classification picker: connecting the entry window's
// pickers installs a launcher that shows the picker modally, writing the
// chosen code and title into the page's controls. Without a launcher (page
// tests) nothing is shown.
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace kelpo {

enum class TreePicker { Nace, Isco };

using PickerLauncher = std::function<void(TreePicker which, QLineEdit* key, QWidget* title)>;

// The launcher the program installed; empty by default.
PickerLauncher& pickerLauncher();

// Shows the picker through the launcher, when there is one.
void showPicker(TreePicker which, QLineEdit* key, QWidget* title);

} // namespace kelpo
