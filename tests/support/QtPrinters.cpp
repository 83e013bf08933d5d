/*
 * Prints strings in quotes and lists as ["a", "b"] in gtest's messages.
 */
#include "tests/support/QtPrinters.h"

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "[\"" << l.join(QStringLiteral("\", \"")).toStdString() << "\"]";
}
