#include "core/ProgramFiles.h"

namespace kelpo {

const QString ProgramFiles::kClient = QStringLiteral("Kelpo_Client");
const QString ProgramFiles::kExport = QStringLiteral("Kelpo_Export");
const QString ProgramFiles::kProto = QStringLiteral("Kelpo_Proto");
const QString ProgramFiles::kExchange = QStringLiteral("Kelpo_Exchange");

} // namespace kelpo
