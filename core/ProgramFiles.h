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

// The single-instance name of Kelpo_Exchange: one copy per user session
// and main database (its name as the settings make it).
QString exchangeInstanceName(const QString& databaseName);

} // namespace kelpo
