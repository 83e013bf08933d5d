#pragma once
// What the program compares an exchange file with: the definitions of a
// template made from its own schema scripts. Making it costs seconds, so it
// is made once per version of what it depends on (the schema scripts, the
// reading of the definitions, the engine) and kept in the user's cache
// folder; a kept copy is used only while it is the user's own private file,
// of this version, with the checksum it was written with. No widgets.
#include "exchange/RowCopy.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>

namespace exchange {

// The reference could not be made: the program cannot check a file, which
// says nothing about the file.
class ReferenceError : public ExchangeError {
public:
    using ExchangeError::ExchangeError;
};

class ReferenceTemplate {
public:
    // $XDG_CACHE_HOME/kelpo, else ~/.cache/kelpo.
    static QString cacheFolder();
    // The version the kept definitions must have.
    static QByteArray version();
    // The kept definitions of `version` in `folder` when they check out,
    // else those `make` gives, then kept there (when the folder is the
    // user's own). A termination request stops it (kelpo::TerminationRequested)
    // with nothing half written left.
    static QSet<QString> load(const QString& folder, const QByteArray& version,
                              const std::function<QSet<QString>()>& make);
    // A template from the program's schema scripts in a temporary folder
    // below `scratch` (empty: /dev/shm where there is one, else the
    // temporary folder): its definitions, the folder removed. Throws
    // ReferenceError, or kelpo::TerminationRequested.
    static QSet<QString> make(const QString& scratch = QString());

    // The name of the kept file in the cache folder.
    static const char* const kFileName;
};

} // namespace exchange
