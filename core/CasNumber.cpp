/*
 * Turns the text of a CAS number edit into an Empty, Incomplete or Complete result. readCasNumber
 * first settles texts with no digits or with foreign characters, then tries the three groups
 * between the dashes, and last reads the digits as one run from the right. The helpers hold no
 * state, and Complete speaks of the digit counts and their places only.
 */
#include "core/CasNumber.h"

#include <QStringList>

#include <algorithm>

namespace kelpo {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char('_') || c == QLatin1Char(' ');
}

QString digitsOf(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit())
            out += c;
    return out;
}

// Digits with blanks only after them: "13463__".
bool leftAligned(const QString& group)
{
    int i = 0;
    while (i < group.size() && group[i].isDigit())
        ++i;
    for (; i < group.size(); ++i)
        if (!isBlank(group[i]))
            return false;
    return true;
}

CasNumber complete(const QString& front, const QString& middle, const QString& check)
{
    return {CasNumber::State::Complete, front + QLatin1Char('-') + middle + QLatin1Char('-') + check};
}

} // namespace

CasNumber readCasNumber(const QString& shown)
{
    const QString digits = digitsOf(shown);
    // Tested before the foreign characters, so an untouched mask such as "_____-__-_" is Empty and
    // not Incomplete.
    if (digits.isEmpty())
        return {};
    const CasNumber incomplete{CasNumber::State::Incomplete, QString()};
    for (QChar c : shown)
        if (!c.isDigit() && !isBlank(c) && c != QLatin1Char('-'))
            return incomplete;

    // Typed into its groups.
    const QStringList groups = shown.split(QLatin1Char('-'));
    if (groups.size() == 3) {
        const QString front = digitsOf(groups[0]), middle = digitsOf(groups[1]), check = digitsOf(groups[2]);
        // The check group needs no alignment test: its single digit may stand anywhere among
        // blanks. A gap inside the others, as in "6_7", fails here.
        if (front.size() >= 2 && front.size() <= 7 && middle.size() == 2 && check.size() == 1 &&
            leftAligned(groups[0]) && leftAligned(groups[1]))
            return complete(front, middle, check);
    }

    // One run of digits from the start, the dashes passed over; dashes typed
    // without the blanks of a masked form must stand between the groups.
    const bool masked = std::any_of(shown.begin(), shown.end(), isBlank);
    if (!masked && shown.contains(QLatin1Char('-')))
        return incomplete;
    QString run = shown;
    run.remove(QLatin1Char('-'));
    // 5 is 2+2+1 digits and 10 is 7+2+1. "50000-__-_" passes as "50000___" and gives 50-00-0.
    if (!leftAligned(run) || digits.size() < 5 || digits.size() > 10)
        return incomplete;
    const int n = int(digits.size());
    return complete(digits.left(n - 3), digits.mid(n - 3, 2), digits.right(1));
}

} // namespace kelpo
