#pragma once
// What a Firebird 3 database file (on-disk structure 12) says of other files
// of its own, read from the file itself and never through the engine: the
// engine opens every such file when it attaches the database, and writes
// its pages into them, whatever file sits at the name.
#include <QString>

namespace fb {

struct FileLayout {
    enum class Other {
        None,           // one plain database, or no database of this structure at all
        Continuation,   // a multi-file database: its header names the next file
        Shadow,         // it declares a shadow file (in RDB$FILES)
        ShadowOf,       // it is itself a shadow of another database
    };
    Other other = Other::None;
    QString path;   // the other file as the database names it; empty where unreadable
};

// Reads the file open at fd (from its start, by position; the file offset is
// left alone). A file that is no database of this structure names nothing:
// the engine says what it is.
FileLayout fileLayout(int fd);

} // namespace fb
