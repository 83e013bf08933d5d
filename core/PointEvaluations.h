#pragma once
// The evaluation rows (ST_15000) that Calculate copied for sample points.
// A row names its point only by the point's link id and activity, so a
// delete of points takes the rows with that link id and activity with it,
// and leaves those another point of the series could have given as well.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace fb {
class Statement;
}

namespace kelpo {

// The points a delete removes, all of series `mid` that match the ids given
// (0 matches any): a sample's (sid), one point (sid and rid), or those
// linked to an activity (aid).
struct PointSelection {
    int mid = 0;
    int sid = 0;
    int rid = 0;
    int aid = 0;
};

// What a delete takes with it, for its question.
struct PointsGoing {
    qint64 points = 0;
    qint64 evaluationRows = 0;
    qint64 readings = 0;   // of the raw-data import of the sample (a sample delete)
    qint64 pictures = 0;   // its measuring-point pictures (a sample delete)
};

class TPointEvaluations {
public:
    using StatementOf = std::function<fb::Statement&(const QString& sql)>;

    // Deletes the evaluation rows of the selected points on the statements
    // `statement` gives, in the caller's transaction; runs before the points
    // themselves go. Errors propagate.
    static void deleteOfPoints(const StatementOf& statement, const PointSelection& which);

    // The points and evaluation rows a delete of `which` takes, and with a
    // sample id also the sample's readings and pictures. Empty after a
    // database error (its box shown).
    static std::optional<PointsGoing> going(const PointSelection& which);

    // The sentence naming what goes, for a delete question; empty when
    // nothing goes with the record.
    static QString goingText(const PointsGoing& going);
};

} // namespace kelpo
