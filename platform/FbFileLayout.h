#pragma once
// What a Firebird 3 database file (on-disk structure 12) says of other files
// of its own, read from the file itself and never through the engine: the
// engine opens every such file when it attaches the database, and writes
// its pages into them, whatever file sits at the name.
#include <QString>

#include <functional>

namespace fb {

struct FileLayout {
    enum class Other {
        None,           // one plain database, or no database of this structure at all
        Continuation,   // a multi-file database: its header names the next file
        Shadow,         // it declares a shadow file (in RDB$FILES)
        ShadowOf,       // it is itself a shadow of another database
        Difference,     // it declares a difference file (ALTER DATABASE ADD DIFFERENCE FILE, nbackup)
        Damaged,        // a header of this structure the engine would not read as it stands
    };
    Other other = Other::None;
    QString path;   // the other file as the database names it; empty where unreadable
    int pageSize = 0;   // as its header gives it; 0 for no database of this structure
    bool stopped = false;   // `stop` ended the reading: nothing is known
};

// Reads the file open at fd (from its start, by position; the file offset is
// left alone). A file that is no database of this structure names nothing:
// the engine says what it is. A header of this structure is read as the
// engine reads it, its entries to their end mark, and is Damaged where the
// engine would trust what is not so: a page size the engine never makes, a
// size that is no whole number of pages, no page inventory after the
// header, an entry the program does not know, an entry at or after the end
// the header records, an entry list without its end mark.
// Holes of a sparse file are passed over (they hold no rows); `stop`, asked
// between the blocks read, ends the reading of a large file.
FileLayout fileLayout(int fd, const std::function<bool()>& stop = {});

} // namespace fb
