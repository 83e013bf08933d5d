#pragma once
// The exposed workers of a series (ST_8000): one row, and the service that
// loads, saves, finds and deletes them. Every column is held as text, the ids
// and codes included; a NULL column loads as the empty text.
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TworkerData;
namespace kelpo {
class RowWriter;
class WriteScope;
}
using TworkerList = std::vector<std::unique_ptr<TworkerData>>;

class TworkerData {
public:
    TworkerData() = default;

    QString mST_8001_MID;
    QString mST_8008_WID;
    QString mST_8020_WNO;
    QString mST_8021_JOBNAME;
    QString mST_8022_JOBCODE;
    QString mST_8030_TRAINED;
    QString mST_8032_BRIEFED;
    QString mST_8052_SHAVEN;
    QString mST_8056_TRAIN_WEAR;
    QString mST_8057_TRAIN_STORE;
    QString mST_8058_TRAIN_MAIN;
    QString mST_8090_REMARKS_WORK;
    int mLFD_NR = 0;

    // The workers of the series by worker id, numbered 1, 2, ...; no list
    // after a database error.
    std::unique_ptr<TworkerList> getworker(int MID) const;
    // Worker by worker: a stored worker is updated, a new one inserted, each
    // committed on its own; nothing is deleted. False when any worker failed,
    // the others are written all the same.
    bool saveworker(const TworkerList& workers) const;
    // The same as part of the caller's unit of work: the first failing
    // worker fails the whole scope; nothing is committed here.
    bool saveworker(kelpo::WriteScope& scope, const TworkerList& workers) const;
    // The rows a save of the list writes (kelpo::rowsImage): a list whose
    // image is the one it was read as holds no change.
    static QByteArray savedImage(const TworkerList& workers);
    // The rows of the series, narrowed by worker id and worker number when given.
    bool deleteworker(const QString& MID, const QString& WID, const QString& WNO) const;
    bool deleteworker(kelpo::WriteScope& scope, const QString& MID, const QString& WID, const QString& WNO) const;
    // The first worker with that id; nullptr when there is none.
    TworkerData* findworker(int WID, const TworkerList& workers) const;
    // The 0-based position of the first worker with that id; -1 when none.
    int findindex(int WID, const TworkerList& workers) const;
    int getindexof(const TworkerList& liste, const QString& wid) const;

private:
    static void saveOne(kelpo::RowWriter& w, const TworkerData& worker);
    static bool remove(kelpo::RowWriter& w, const QString& MID, const QString& WID, const QString& WNO);
};
