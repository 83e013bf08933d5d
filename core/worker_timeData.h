#pragma once
// The exposure periods of the workers of a series (ST_5800): when a worker
// was exposed, in which activity and with which protective equipment.
//
// Every value is held as text, codes included; an empty text stands for NULL
// (except the model and the two remarks, which are stored as they are).
// Service operations use no state of an object: they are static, and a
// caller may still call them on any instance. Reads run on NDM->IBSQL1,
// writes on NDM->IBSQL2.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace kelpo {
class WriteScope;
}

class Tworker_timeData;

using Tworker_timeList = std::vector<std::unique_ptr<Tworker_timeData>>;

class Tworker_timeData {
public:
    QString mST_5801_MID;
    QString mST_5805_AID;            // empty: no activity
    QString mST_5808_WID;
    QString mST_5809_RID;            // number of the period within its worker
    QString mST_5820_WORK_BEGIN;     // date-time texts, empty for NULL
    QString mST_5821_WORK_END;
    QString mST_5822_WORKING_TIME;   // "HH:mm:ss"
    QString mST_5828_SEPERATION;
    QString mST_5830_RPE_TYP;
    QString mST_5832_RPE_MODEL;
    QString mST_5840_RPE_OTHER;
    QString mST_5842_GOGGLES;
    QString mST_5843_USE_OPTIC;
    QString mST_5844_FACE;
    QString mST_5846_HEARING;
    QString mST_5848_HELMET;
    QString mST_5853_FIT_TEST;
    QString mST_5870_COVER;
    QString mST_5880_TYP_GLOVE;
    QString mST_5890_REM_WORKING;
    QString mST_5895_REM_PPE;
    int mLFD_NR = 0;

    // The periods of series MID, narrowed to activity AID and worker WID when
    // these are not empty; nullptr after an error (box shown). The ids must
    // be integers.
    static std::unique_ptr<Tworker_timeList> getworker_time(const QString& MID, const QString& AID,
                                                            const QString& WID);
    static std::unique_ptr<Tworker_timeList> getworker_time_orderbyWID(const QString& MID, const QString& AID,
                                                                       const QString& WID);
    static std::unique_ptr<Tworker_timeList> getworker_time_orderbyAID(const QString& MID, const QString& AID,
                                                                       const QString& WID);
    static bool checken_worker_time(const QString& MID, const QString& AID, const QString& WID);
    // Replaces every stored period of each worker that has an element in the
    // list (whatever its activity) by the list, in one transaction. True for
    // an empty list, which touches nothing.
    static bool saveworker_time(const Tworker_timeList& worker_times);
    // The rows a save of the list writes (kelpo::rowsImage): a list whose
    // image is the one it was read as holds no change.
    static QByteArray savedImage(const Tworker_timeList& worker_times);
    // The first period of worker WID in activity AID; nullptr when none.
    static Tworker_timeData* findworker_time(const QString& WID, const QString& AID,
                                             const Tworker_timeList& worker_times);
    static bool deleteworker_time(const QString& MID, const QString& AID, const QString& WID);
    // The periods of worker WID (of every worker of the series when WID is
    // empty) inside the caller's scope, no commit; errors propagate.
    static void deleteworker_time(kelpo::WriteScope& scope, const QString& MID, const QString& WID);
    // The same narrowed to activity AID as well when it is not empty.
    static void deleteworker_time(kelpo::WriteScope& scope, const QString& MID, const QString& AID,
                                  const QString& WID);
    // Period RID of worker WID alone, inside the caller's scope, no commit.
    static void deleteworker_period(kelpo::WriteScope& scope, const QString& MID, const QString& WID,
                                    const QString& RID);
    // No handler: errors propagate (after a rollback).
    static void deleteworker_time_activity(int mid, int aid);
    static void entferneactivity(int mid, int aid);
    // 0-based position of the first period with that number (worker); -1
    // when none.
    static int getindexofRID(const Tworker_timeList& liste, const QString& Rid);
    static int getindexof(const Tworker_timeList& liste, const QString& wid);
};
