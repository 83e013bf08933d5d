#include "platform/FormatSettings.h"

namespace kelpo {

FormatSettings& formatSettings()
{
    static FormatSettings settings;
    return settings;
}

} // namespace kelpo
