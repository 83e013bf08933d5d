#pragma once
// A code choice cleared by Backspace: each combo box of a table gets an
// entry, then Backspace, and must show no choice; what the page stores
// afterwards is the caller's to check.
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace testsupport {

struct ClearedCombo {
    QComboBox* combo;
    const char* column;   // where the page stores the code
};

inline void chooseThenBackspace(const std::vector<ClearedCombo>& combos)
{
    for (const ClearedCombo& c : combos) {
        SCOPED_TRACE(c.combo->objectName().toStdString());
        ASSERT_GT(c.combo->count(), 0);
        c.combo->setCurrentIndex(c.combo->count() - 1);
        QTest::keyClick(c.combo, Qt::Key_Backspace);
        EXPECT_EQ(c.combo->currentIndex(), -1);
    }
}

// Enter in each combo box (of a shown, active window) moves the focus on.
inline void enterMovesOn(const std::vector<QComboBox*>& combos)
{
    for (QComboBox* c : combos) {
        SCOPED_TRACE(c->objectName().toStdString());
        c->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c);
        QTest::keyClick(c, Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), c);
    }
}

// The columns of the table's rows selected by `where`, joined by "|" as
// the fixture's rows() gives them.
inline QString selectColumns(const std::vector<ClearedCombo>& combos, const char* table, const char* where)
{
    QStringList cols;
    for (const ClearedCombo& c : combos)
        cols << QLatin1String(c.column);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols.join(QLatin1Char(',')), QLatin1String(table),
                                                          QLatin1String(where));
}

inline QString allNull(std::size_t n)
{
    QStringList out;
    for (std::size_t i = 0; i < n; ++i)
        out << QStringLiteral("<null>");
    return out.join(QLatin1Char('|'));
}

} // namespace testsupport
