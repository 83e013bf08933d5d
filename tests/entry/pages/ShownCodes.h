#pragma once
// What the code controls of a page show, as the row they stand for stores
// it: "<null>" for no choice, the chosen entry's code else; compared with
// the stored columns of the same table.
#include "controls/TRadioGroup.h"
#include "entry/pages/CodeListBinding.h"
#include "tests/support/DbTestHelpers.h"

#include <QComboBox>
#include <QStringList>

#include <functional>
#include <vector>

namespace testsupport {

struct ShownCode {
    std::function<QString()> code;   // empty: nothing shown
    const char* column;
};

inline ShownCode shownCode(const QComboBox* combo, const kelpo::CodeList& list, const char* column)
{
    return {[combo, &list] { return list.codeAt(combo->currentIndex()); }, column};
}

inline ShownCode shownCode(const kelpo::TRadioGroup* group, const kelpo::CodeList& list, const char* column)
{
    return {[group, &list] { return list.codeAt(group->ItemIndex()); }, column};
}

// The shown codes joined by "|" as queryRows joins a row.
inline QString shownRow(const std::vector<ShownCode>& codes)
{
    QStringList out;
    for (const ShownCode& c : codes) {
        const QString code = c.code().trimmed();
        out << (code.isEmpty() ? QStringLiteral("<null>") : code);
    }
    return out.join(QLatin1Char('|'));
}

// The stored columns of those codes in the table's row selected by `where`.
inline QStringList storedRow(const std::vector<ShownCode>& codes, const char* table, const char* where)
{
    QStringList cols;
    for (const ShownCode& c : codes)
        cols << QLatin1String(c.column);
    return queryRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                         .arg(cols.join(QLatin1Char(',')), QLatin1String(table), QLatin1String(where)));
}

} // namespace testsupport
