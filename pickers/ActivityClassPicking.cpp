/*
 * Keeps the one picker pointer, which callers read or assign through the returned reference.
 */
#include "pickers/ActivityClassPicking.h"

namespace kelpo {

ActivityClassPicking*& activityClassPicking()
{
    static ActivityClassPicking* picker = nullptr;
    return picker;
}

} // namespace kelpo
