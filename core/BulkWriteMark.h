#pragma once
// A mark of a bulk write in progress: a file in the program folder's
// Temporary/ naming the database and the tables, made before the write's
// transaction writes and held locked until it ends. A killed write leaves
// its mark unlocked, and the engine leaves the index entries of its rows:
// every later read of those keys walks them. The next attach to that
// database (and the next bulk write) finds the mark and rebuilds those
// tables' indexes when nothing else can write them meanwhile.
// The rebuild comes before anything reads the killed write's rows: a read
// first removes them row by row and leaves the engine's garbage collector
// a table-wide clean-up that the rebuild then waits on.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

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
    // database that left its mark, and removes those marks once every index
    // of their tables is rebuilt and holds its entries. It rebuilds only
    // while this attachment is alone on the database (a rebuild while
    // another writes the table would leave the index empty); otherwise the
    // marks stay for a later attach. An index found without its entries is
    // told through the messenger, and its mark stays. Never throws; run
    // after every attach of the program's connections.
    // When it cannot run (another attachment, or a login that is neither
    // the owner nor an administrator), that is told once per mark, naming
    // the tables and what to do.
    static void repairKilled(fb::Attachment& att);

    // What a repair found and did.
    struct Report {
        QStringList waiting;    // the tables of this database's killed writes
        QStringList repaired;   // those rebuilt, their marks removed
        QStringList failures;   // one text for each table whose rebuild failed
        QString reason;         // why nothing was rebuilt (not alone, or the engine's word)
    };
    // The same repair; the messenger is told only with `tellUser`.
    static Report repair(fb::Attachment& att, bool tellUser);

    // Told the notice's text before a repair runs and an empty text once it
    // ends; the window that shows the notice sets it (nullptr: none).
    static void setNotice(std::function<void(const QString& text)> notice);
    static QString noticeText(const QStringList& tables);

    // The folder of the marks.
    static QString folder();

private:
    QByteArray path_;
    int fd_ = -1;
};

} // namespace kelpo
