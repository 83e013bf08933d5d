/*
 * Walks the script once, gathering text in cur until the current terminator is met; finish then
 * drops that text, takes a new terminator from it or adds it to the result.
 */
#include "core/SqlScript.h"

#include <QRegularExpression>

namespace kelpo {

QStringList splitSqlScript(const QString& script)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString cur;
    const int n = int(script.size());
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dropped(QStringLiteral("^\\s*(COMMIT(\\s+WORK)?|SET\\s+\\w+.*)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    auto finish = [&]() {
        const QString stmt = cur.trimmed();
        cur.clear();
        if (stmt.isEmpty())
            return;
        // Tested before dropped, whose SET pattern matches SET TERM too. After "SET TERM ^ ;" term
        // is "^" until "SET TERM ; ^" sets it back.
        const auto m = setTerm.match(stmt);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        if (dropped.match(stmt).hasMatch())
            return;
        out << stmt;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote stays inside the literal: in 'it''s' j steps over both middle quotes
            // at once. An unclosed literal runs to the end of the script.
            int j = i + 1;
            while (j < n && !(script[j] == c && !(j + 1 < n && script[j + 1] == c)))
                j += (script[j] == c) ? 2 : 1;
            cur += script.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            int j = int(script.indexOf(QLatin1Char('\n'), i));
            i = j < 0 ? n : j;
            cur += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            int j = int(script.indexOf(QLatin1String("*/"), i + 2));
            i = j < 0 ? n : j + 1;
            // The blank keeps the words on both sides of the comment apart.
            cur += QLatin1Char(' ');
        } else if (script.mid(i, term.size()) == term) {
            finish();
            i += int(term.size()) - 1;
        } else {
            cur += c;
        }
    }
    // The last statement needs no terminator.
    finish();
    return out;
}

} // namespace kelpo
