#pragma once
// The stored raw-data import of one sample: its import description (a row
// of ST_11000, found by the sample's id), the readings under its import id
// (ST_11100) and its raw file (the series attachment at "R"). The sample
// delete asks about it first and removes it in the sample's own transaction.
#include "timeseries/ImpDescData.h"

#include <QString>

namespace kelpo {

class WriteScope;

class SampleImport {
public:
    // Reads the description of sample `sid` of series `mid`. A database
    // error has shown its box and leaves nothing found.
    static SampleImport find(const QString& mid, const QString& sid);

    bool found() const { return found_; }
    // The file name of the import's raw file; empty when it has none.
    const QString& name() const { return name_; }
    // Deletes the description row, its readings and its raw file inside the
    // caller's scope, no commit. Errors propagate (EmyDBfehler).
    void remove(WriteScope& scope);

private:
    TImpDescData desc_;
    bool found_ = false;
    QString name_;
};

} // namespace kelpo
