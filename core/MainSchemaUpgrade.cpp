/*
 * Finds tables the attached database lacks and creates them from the main-only scripts. The
 * scripts are split once into groups, each a CREATE TABLE with the statements after it. A group
 * runs in its own transaction, and a separate look at the system tables, not the outcome of the
 * run, decides whether it succeeded. The attach hook runs all this after the repair of the bulk
 * write mark and turns a failure into a message.
 */
#include "core/MainSchemaUpgrade.h"

#include "core/BulkWriteMark.h"
#include "core/KelpoAdmin.h"
#include "core/SqlScript.h"
#include "platform/FbStatement.h"
#include "platform/Messenger.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelpo::mainschema {

namespace {

struct TableText {
    QString table;
    QStringList statements;
};

// The main-only scripts by table: a CREATE TABLE and what follows it.
const std::vector<TableText>& tableTexts()
{
    // Built at the first call and kept for the process; if building throws, the next call tries
    // again.
    static const std::vector<TableText> texts = [] {
        static const QRegularExpression create(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        std::vector<TableText> out;
        for (const QString& name : KelpoAdmin::mainOnlyScripts()) {
            QFile f(name);
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("missing schema resource " + name.toStdString());
            for (const QString& stmt : splitSqlScript(QString::fromUtf8(f.readAll()))) {
                const auto m = create.match(stmt);
                // The CREATE TABLE opens a group and is then appended below as its first
                // statement. Upper case matches how the engine stores unquoted names, which
                // tableExists compares exactly.
                if (m.hasMatch())
                    out.push_back({m.captured(1).toUpper(), {}});
                if (out.empty())
                    throw std::runtime_error("a main-only script begins with no CREATE TABLE: " + name.toStdString());
                out.back().statements << stmt;
            }
        }
        return out;
    }();
    return texts;
}

// The engine's lines as sentences of one line, each ending with a full stop.
QString sentences(const QString& engineText)
{
    QStringList out;
    for (QString line : engineText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.simplified();
        // The engine marks continuation lines with a dash: "a" and "-b" become "a. b."
        if (line.startsWith(QLatin1Char('-')))
            line = line.mid(1).trimmed();
        if (line.isEmpty())
            continue;
        if (!line.endsWith(QLatin1Char('.')))
            line += QLatin1Char('.');
        out << line;
    }
    return out.join(QLatin1Char(' '));
}

bool exists(fb::Attachment& att, const QString& table)
{
    // A new transaction for each check, so that the one after an attempt sees what has been
    // committed by then.
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    const bool found = tableExists(st, table);
    tr.commit();
    return found;
}

} // namespace

bool tableExists(fb::Statement& st, const QString& table)
{
    st.setSql(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"));
    st.setParam(0, table);
    st.execute();
    const bool found = st.fetch();
    // Closed so that the caller can give the statement its next SQL.
    st.close();
    return found;
}

QStringList missingTables(fb::Attachment& att)
{
    QStringList out;
    for (const TableText& t : tableTexts())
        if (!exists(att, t.table))
            out << t.table;
    return out;
}

QStringList addMissingTables(fb::Attachment& att)
{
    QStringList added;
    for (const TableText& t : tableTexts()) {
        if (exists(att, t.table))
            continue;
        QString failure;
        try {
            // One transaction per table: tables added earlier stay when a later one fails.
            fb::Transaction tr(att);
            tr.start();
            for (const QString& stmt : t.statements) {
                fb::Statement st(tr);
                st.setSql(stmt);
                st.execute();
            }
            // Firebird carries out table changes at the commit, so an error may first appear here;
            // it must stay inside the try.
            tr.commit();
        } catch (const fb::Error& e) {
            // Only noted: the check below decides, and uses this text if the table is still
            // missing.
            failure = sentences(e.message());
        }
        // Checked, not assumed: another program may have added it meanwhile.
        if (!exists(att, t.table))
            throw std::runtime_error(
                QStringLiteral("the database %1 lacks the table %2, and it could not be added: %3")
                    .arg(att.params().database, t.table,
                         failure.isEmpty() ? QStringLiteral("it is still missing after the commit.") : failure)
                    .toStdString());
        // A failure with the table present means it came from elsewhere, so it is not reported as
        // added here.
        if (failure.isEmpty())
            added << t.table;
    }
    return added;
}

void afterAttach(fb::Attachment& att)
{
    BulkWriteMark::repairKilled(att);
    try {
        addMissingTables(att);
    } catch (const std::exception& e) {
        // A program attaches its database more than once a run: told once.
        static QSet<QString> told;
        // Only the message is held back; each attach still tries to add the tables.
        if (told.contains(att.params().database))
            return;
        told.insert(att.params().database);
        Messenger::instance().error(
            QStringLiteral("%1\r\rExports, imports and saves of materials fail until it is added. The command "
                           "kelpo-admin repair %2 adds it, run with the login of the database's owner.")
                .arg(QString::fromStdString(e.what()), att.params().database));
    }
}

} // namespace kelpo::mainschema
