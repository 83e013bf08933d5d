#pragma once
// Which rows a statement text may write into a set of watched tables, read
// the way the engine's lexer reads it: comments and string literals are no
// words, a quoted name is a name, keywords may stand on separate lines. For
// every write of a watched table the text gives the value of the table's
// owner column (a parameter, a block input or a literal), or it does not
// and the write's owner is unknown.
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace fb {

class SqlWrites {
public:
    // The owner of the rows one write names: input parameter `param` of
    // the statement, or the integer `literal`; neither when the text does
    // not give it (a write of every row, an owner computed or selected).
    struct Owner {
        int param = -1;
        std::optional<qlonglong> literal;
        bool given() const { return param >= 0 || literal.has_value(); }
    };

    struct Table {
        QString ownerColumn;   // upper case
        // The column's place among the values of an INSERT that lists no
        // columns; asked only for such an INSERT.
        std::function<int()> position;
    };
    // The watched table of this (upper-case or quoted) name; nullopt for
    // a table not watched.
    using Tables = std::function<std::optional<Table>(const QString& name)>;

    // The owners of the rows `sql` may write into watched tables, one or
    // more per write; nullopt when it writes none of them. `sql` has its
    // parameters as "?" (an EXECUTE BLOCK's inputs in its head).
    static std::optional<std::vector<Owner>> owners(const QString& sql, const Tables& tables);
};

} // namespace fb
