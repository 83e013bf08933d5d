#pragma once
// A mark of a bulk write in progress: a file in the program folder's
// Temporary/ naming the database and the table, made before the write's
// transaction writes and held locked until it ends. A killed write leaves
// its mark unlocked, and the engine leaves the index entries of its rows:
// every later read of those keys walks them. The next bulk write of that
// table on that database finds the mark and rebuilds the table's indexes
// first, once: a refused rebuild is left to the administrator.
#include <QByteArray>
#include <QString>

namespace fb {
class Attachment;
}

namespace kelpo {

class BulkWriteMark {
public:
    // Rebuilds the indexes of `table` (a name the program owns) when a
    // killed write of it on this database left its mark, then marks this
    // write. Never throws: without a mark the write only goes unguarded.
    BulkWriteMark(fb::Attachment& att, const QString& table);
    // Removes the mark: the write committed or rolled back.
    ~BulkWriteMark();
    BulkWriteMark(const BulkWriteMark&) = delete;
    BulkWriteMark& operator=(const BulkWriteMark&) = delete;

    // The folder of the marks.
    static QString folder();

private:
    // Rebuilds the indexes of `table` when a killed write of it on this
    // database left its mark, and removes the mark, rebuilt or refused.
    static void repair(fb::Attachment& att, const QString& table);

    QByteArray path_;
    int fd_ = -1;
};

} // namespace kelpo
