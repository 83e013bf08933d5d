#pragma once
// The few columns of a series' rows that the links of the activity tree are
// made of: ids for order and position, the linked activity and the times of
// the label. Read narrow, since the tree needs no whole row (the wide
// remark columns of samples and measures would be copied row by row for
// nothing). Each read gives nullopt after a database error, the box shown.
//
// Ids that the tables hold as NULL read as 0. Times of the activities read
// as the rows' texts do (dd.MM.yyyy[ HH:mm:ss], empty for NULL or the zero
// date-time); the items' times as read, for the few that want their text
// (rowvalues::dateTimeText): a series has thousands of them.
#include "core/RowValues.h"

#include <QString>

#include <optional>
#include <vector>

class ActivityLinkRows {
public:
    struct Activity {
        int aid = 0;
        QString start, stop;
    };
    // ST_5000: each activity's number and times, by number.
    static std::optional<std::vector<Activity>> activities(int mid);

    // ST_3000: the sample ids, in id order.
    static std::optional<std::vector<int>> sampleIds(int mid);

    struct Point {
        int sid = 0;
        int aid = 0;
        kelpo::rowvalues::DateTimeValue start, stop;
        int linkRid = 0;
        kelpo::rowvalues::DateTimeValue windowStart, windowStop;   // the linked activity's times, where its readings lie
    };
    // ST_3100: every point of the series in one read; within a sample in
    // the order TPoints::load_Point gives.
    static std::optional<std::vector<Point>> points(int mid);

    struct PointLink {
        int sid = 0;
        int aid = 0;
        kelpo::rowvalues::DateTimeValue start, stop;
    };
    // The same points with only what a link shows of them: one read of
    // the columns the activity tree needs, in the order points() gives.
    static std::optional<std::vector<PointLink>> pointLinks(int mid);

    // ST_2000: the location ids, in id order.
    static std::optional<std::vector<int>> locationIds(int mid);

    struct MeasureKey {
        int lid = 0;
        int lcid = 0;
    };
    // ST_4000: location and measure id of each measure, in that order.
    static std::optional<std::vector<MeasureKey>> measureKeys(int mid);

    struct MeasureLink {
        int lid = 0;
        int lcid = 0;
        int aid = 0;
        kelpo::rowvalues::DateTimeValue begin, end;
    };
    // ST_5400: the measures' activities, by location, measure and activity.
    static std::optional<std::vector<MeasureLink>> measureLinks(int mid);

    struct Period {
        int wid = 0;
        int rid = 0;
        std::optional<int> aid;   // none when NULL
        kelpo::rowvalues::DateTimeValue begin, end;
    };
    // ST_5800: every exposure period, by worker and period.
    static std::optional<std::vector<Period>> periods(int mid);

    // ST_8000: the worker ids, in id order.
    static std::optional<std::vector<int>> workerIds(int mid);

    // ST_5300: the activity of each used material, by activity and sort.
    static std::optional<std::vector<int>> usedMaterialActivities(int mid);
};
