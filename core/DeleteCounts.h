#pragma once
// What a delete takes with it, counted before its question: one count per
// kind of row, read in one statement, and the sentence that names them.
#include <QList>
#include <QString>
#include <optional>

namespace kelpo {

struct GoingRows {
    QString what;    // the kind, as the window names it
    qint64 count = 0;
};
using Going = QList<GoingRows>;

class DeleteCounts {
public:
    // Each count is empty after a database error (its box shown).
    static std::optional<Going> ofActivity(int mid, int aid);
    static std::optional<Going> ofLocation(int mid, int lid);
    static std::optional<Going> ofPremise(int mid);
    static std::optional<Going> ofMeasure(int mid, int lid, int lcid);
    static std::optional<Going> ofWorker(int mid, int wid);
    static std::optional<Going> ofMaterial(int mid, qint64 product, bool ingredient);
    static std::optional<Going> ofSeries(int mid);
    // A sample: its points and their evaluation rows, its analysis values,
    // the readings of its raw-data import and its measuring-point pictures.
    static std::optional<Going> ofSample(int mid, int sid);
    // The stored analysis values of a sample.
    static std::optional<qint64> analysisValuesOf(int mid, int sid);

    // "Deleted with it - a: 1, b: 2." for the kinds that have rows; empty
    // when nothing goes with the record.
    static QString text(const Going& going);
};

} // namespace kelpo
