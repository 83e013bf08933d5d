/*
 * Keeps one replaceable launcher for the whole program and calls it only when set.
 */
#include "entry/PickerLaunch.h"

namespace kelpo {

PickerLauncher& pickerLauncher()
{
    static PickerLauncher launcher;
    return launcher;
}

void showPicker(TreePicker which, QLineEdit* key, QWidget* title)
{
    if (pickerLauncher())
        pickerLauncher()(which, key, title);
}

} // namespace kelpo
