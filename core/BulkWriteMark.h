#pragma once
// A mark of a bulk write in progress: a file in the program folder's
// Temporary/ naming the database and the tables, made before the write's
// transaction writes and held locked until it ends. A killed write leaves
// its mark unlocked, and the engine leaves the index entries of its rows:
// every later read of those keys walks them. The next attach to that
// database (and the next bulk write) finds the mark and rebuilds those
// tables' indexes, once: a refused rebuild is left to the administrator.
// The rebuild comes before anything reads the killed write's rows: a read
// first removes them row by row and leaves the engine's garbage collector
// a table-wide clean-up that the rebuild then waits on.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fb {
class Attachment;
}

namespace kelpo {

class BulkWriteMark {
public:
    // Repairs what killed writes left on this database (see repairKilled),
    // then marks this write of `tables` (names the program owns). Never
    // throws: without a mark the write only goes unguarded.
    BulkWriteMark(fb::Attachment& att, const QStringList& tables);
    // Removes the mark: the write committed or rolled back.
    ~BulkWriteMark();
    BulkWriteMark(const BulkWriteMark&) = delete;
    BulkWriteMark& operator=(const BulkWriteMark&) = delete;

    // Rebuilds the indexes of the tables of every killed write on this
    // database that left its mark, and removes those marks, rebuilt or
    // refused. Never throws; run after every attach of the program's
    // connections.
    static void repairKilled(fb::Attachment& att);

    // The folder of the marks.
    static QString folder();

private:
    QByteArray path_;
    int fd_ = -1;
};

} // namespace kelpo
