#pragma once
// The readings of one load on their way into ST_11100: collected row by row
// and stored in EXECUTE BLOCK statements of a fixed number of rows, each
// text prepared once per write scope; the last, shorter batch is a
// statement of its own. What every reading of the load shares (series,
// import id, units) and what every reading of a value column shares
// (caption, particle size) are given once.
//
//   TReadingBatch batch(scope, {mid, imid, sizeUnit, valueUnit}, captions, sizes);
//   batch.add(reading);    // stores a batch once it is full
//   batch.flush();         // stores the rest
//
// A batch that the database refuses is stored again reading by reading, so
// that a failure names the reading the database refused (Refused); the
// caller's scope then rolls all of it back.
#include "core/WriteScope.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

class TReadingBatch {
public:
    // Readings per statement when the captions are short. The engine holds a
    // prepared block of 64 inserts in about 1.7 MB, one of 128 in 4.4 MB,
    // for a few per cent less time per reading.
    static constexpr int kRows = 64;

    struct Shared {
        QVariant mid;
        QVariant imid;
        QVariant sizeUnit;
        QVariant valueUnit;
    };
    struct Reading {
        int rsid = 0;
        QVariant isid;
        QVariant date;
        QVariant stamp;
        int column = 0;      // index into the captions and sizes
        QVariant value;
        int tag = 0;         // the caller's, handed back with a refusal
    };
    struct Refused {
        Reading reading;
        QString message;     // the database's
    };

    TReadingBatch(kelpo::WriteScope& scope, Shared shared, QVariantList captions, QVariantList sizes);

    void add(const Reading& r);
    void flush();
    int rowsPerStatement() const { return rows_; }

    // The statement text for n rows (for tests and the benchmark's reference).
    static QString blockSql(int n, int captionLength);

private:
    void store(int n);
    void storeSingly();

    kelpo::WriteScope& scope_;
    Shared shared_;
    QVariantList captions_;
    QVariantList sizes_;
    int captionLength_ = 1;
    int rows_ = kRows;
    fb::Statement* full_ = nullptr;
    std::vector<Reading> pending_;
};
