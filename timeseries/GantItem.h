#pragma once
// One bar of the timeline's Gantt chart, as the check list and Select see it.
#include "core/SampleData.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TGantItem;
using TGantItemList = std::vector<std::unique_ptr<TGantItem>>;

// What a bar shows: an activity or one of the items linked to it.
enum class TBarKind { Activity, RMM, WorkerTime, SamplePoint };

// The sample point behind a sample-link bar, as it was when the bar was made.
struct TSampleLink {
    int mid = 0;
    int sid = 0;
    TPoints point;
};

class TGantItem {
public:
    QString Lfdnr;            // row on the chart, from 1 at the bottom
    bool Status = true;       // checked in the check list
    QString Datestart;        // date-time texts (empty for none)
    QString Datestop;
    QDateTime start, stop;    // the same times, as Select draws them
    QString Text;             // full label with the times
    QString Text_ohne_Zeit;   // the label up to its "(" (the axis label)
    QString Farbe;            // colour value as decimal text
    bool Datenvorhanden = false;   // a sample link with readings
    QString nothingDrawn;          // why a checked sample link drew no reading

    TBarKind kind = TBarKind::Activity;
    std::optional<TSampleLink> link;   // sample-link bars only
};
