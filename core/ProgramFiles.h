#pragma once
// The other programs of the system, started by file name from the program
// folder: by the start window's launcher and by the timeline window.
#include <QString>

namespace kelpo {

struct ProgramFiles {
    static const QString kClient;
    static const QString kExport;
    static const QString kProto;
    static const QString kExchange;
};

} // namespace kelpo
