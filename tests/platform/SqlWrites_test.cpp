// Which owners a statement's writes of watched tables name, read as the
// engine reads the text: comments, strings and quoted names, block inputs,
// and the writes whose owner the text does not give.
#include "platform/SqlWrites.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// "p2" for parameter 2, "=7" for the literal 7, "?" for an owner not given.
QStringList ownersOf(const QString& sql)
{
    const auto tables = [](const QString& name) -> std::optional<fb::SqlWrites::Table> {
        if (name == QLatin1String("ST_1000"))
            return fb::SqlWrites::Table{QStringLiteral("ST_1001_MID"), [] { return 0; }};
        if (name == QLatin1String("ST_15000"))
            return fb::SqlWrites::Table{QStringLiteral("ST_15001_MID"), [] { return 0; }};
        return std::nullopt;
    };
    const auto owners = fb::SqlWrites::owners(sql, tables);
    if (!owners)
        return {QStringLiteral("none")};
    QStringList out;
    for (const auto& o : *owners)
        out << (o.param >= 0 ? QStringLiteral("p%1").arg(o.param)
                : o.literal ? QStringLiteral("=%1").arg(*o.literal)
                            : QStringLiteral("?"));
    return out;
}

TEST(SqlWrites, OwnersOfTheWritesOfWatchedTables)
{
    struct Case {
        const char* sql;
        QStringList owners;
    };
    const Case cases[] = {
        // Reads, and writes of other tables.
        {"SELECT * FROM ST_1000 WHERE ST_1001_MID = ?", {"none"}},
        {"SELECT * FROM ST_1000 WHERE ST_1001_MID = ? FOR UPDATE WITH LOCK", {"none"}},
        {"UPDATE BAS_1100 SET X = (SELECT MAX(ST_1020_PREMSIZE) FROM ST_1000)", {"none"}},
        {"INSERT INTO X (A) VALUES ('INSERT INTO ST_1000 VALUES (1)') -- UPDATE ST_1000", {"none"}},
        {"INSERT INTO \"st_1000\" (ST_1001_MID) VALUES (?)", {"none"}},
        // The owner column's value, wherever the text gives it.
        {"INSERT INTO ST_1000 (ST_1002_PID, ST_1001_MID) VALUES (?, ?)", {"p1"}},
        {"insert\n/* a note */ into st_1000 (st_1002_pid, \"ST_1001_MID\") values (?, ?)", {"p1"}},
        {"INSERT/**/INTO\"ST_1000\"VALUES(?,?,?)", {"p0"}},
        {"INSERT INTO ST_1000 VALUES (2501002, ?)", {"=2501002"}},
        {"UPDATE OR INSERT INTO ST_1000 (ST_1001_MID, ST_1003_PREMRUN) VALUES (?, ?) MATCHING (ST_1001_MID)", {"p0"}},
        {"UPDATE ST_1000 SET ST_1020_PREMSIZE = ? WHERE ST_1003_PREMRUN = ? AND ST_1001_MID = ?", {"p2"}},
        {"UPDATE ST_1000 P SET P.ST_1020_PREMSIZE = '<=' WHERE ? = P.ST_1001_MID", {"p0"}},
        {"DELETE FROM ST_1000 WHERE (ST_1001_MID = ?) AND ST_1003_PREMRUN IN (SELECT 1 FROM RDB$DATABASE)", {"?"}},
        {"DELETE FROM ST_1000 WHERE ST_1001_MID = (?) AND ST_1003_PREMRUN IN (1, 2)", {"p0"}},
        {"UPDATE ST_1000 SET ST_1001_MID = ? WHERE ST_1001_MID = ?", {"p0", "p1"}},
        {"UPDATE ST_1000 SET ST_1020_PREMSIZE = q'{it's = 1}' WHERE ST_1001_MID = ?", {"p0"}},
        // Writes whose owner the text does not give.
        {"DELETE FROM ST_1000", {"?"}},
        {"DELETE FROM ST_1000 WHERE ST_1001_MID = ? OR ST_1003_PREMRUN = ?", {"?"}},
        {"DELETE FROM ST_1000 WHERE ST_1001_MID >= ?", {"?"}},
        {"UPDATE ST_1000 SET ST_1020_PREMSIZE = ? WHERE ST_1003_PREMRUN = ?", {"?"}},
        {"INSERT INTO ST_1000 (ST_1001_MID) SELECT ST_1001_MID + 1 FROM ST_1000", {"?"}},
        {"INSERT INTO ST_1000 (ST_1001_MID) VALUES (? + 1)", {"?"}},
        {"MERGE INTO ST_1000 T USING RDB$DATABASE ON T.ST_1001_MID = ? WHEN MATCHED THEN DELETE", {"?"}},
        // Blocks: their inputs by name, the owners of all their writes.
        {"EXECUTE BLOCK (A INTEGER = ?, MID INTEGER = ?) AS BEGIN\n"
         "INSERT INTO ST_1000 (ST_1001_MID, ST_1003_PREMRUN) VALUES (:MID, :A);\n"
         "DELETE FROM ST_15000 WHERE ST_15001_MID = :A;\nEND",
         {"p1", "p0"}},
        {"EXECUTE BLOCK (MID INTEGER = ?) AS BEGIN MID = MID + 1; "
         "INSERT INTO ST_1000 (ST_1001_MID) VALUES (:MID); END",
         {"?"}},
        {"EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN INSERT INTO ST_1000 (ST_1001_MID) VALUES (7); N = 1; "
         "SUSPEND; END",
         {"=7"}},
        {"EXECUTE BLOCK (M INTEGER = ?) RETURNS (N INTEGER) AS DECLARE X INTEGER; BEGIN\n"
         "FOR SELECT ST_1001_MID FROM ST_1000 INTO :X DO\n"
         "  UPDATE ST_15000 SET ST_15002_EVALUATION = 1 WHERE ST_15001_MID = :X;\n"
         "INSERT INTO ST_15000 VALUES (:M, 1, 1); SUSPEND; END",
         {"?", "p0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ownersOf(QString::fromLatin1(c.sql)), c.owners) << c.sql;
}

// Forms that hide which owner's rows they write: each gives an owner not
// given, so that the check refuses it.
TEST(SqlWrites, FormsThatHideTheOwnerGiveNone)
{
    struct Case {
        const char* sql;
        QStringList owners;
    };
    const Case cases[] = {
        // A block input given a value of the block's own right after an END.
        {"EXECUTE BLOCK (S INTEGER = ?) AS BEGIN BEGIN END S = 999; "
         "INSERT INTO ST_1000 (ST_1001_MID) VALUES (:S); END",
         {"?"}},
        {"EXECUTE BLOCK (S INTEGER = ?) AS DECLARE X INTEGER; BEGIN "
         "FOR SELECT 1 FROM RDB$DATABASE INTO :X DO BEGIN END S = 999; "
         "DELETE FROM ST_1000 WHERE ST_1001_MID = :S; END",
         {"?"}},
        {"EXECUTE BLOCK (S INTEGER = ?) AS DECLARE X INTEGER; BEGIN BEGIN X = 1; WHEN ANY DO BEGIN X = 2; END END "
         "S = 999; UPDATE ST_1000 SET ST_1020_PREMSIZE = 1 WHERE ST_1001_MID = :S; END",
         {"?"}},
        // ... by a procedure's output, or hidden by a sub-routine's parameter.
        {"EXECUTE BLOCK (S INTEGER = ?) AS DECLARE X DOUBLE PRECISION; BEGIN "
         "EXECUTE PROCEDURE GET_DIMENS_TRANS_VALUE(1, 2, 3) RETURNING_VALUES :S, :X; "
         "INSERT INTO ST_1000 (ST_1001_MID) VALUES (:S); END",
         {"?"}},
        {"EXECUTE BLOCK (S INTEGER = ?) AS DECLARE PROCEDURE P (S INTEGER) AS BEGIN "
         "INSERT INTO ST_1000 (ST_1001_MID) VALUES (:S); END BEGIN EXECUTE PROCEDURE P(999); END",
         {"?"}},
        // An END that assigns nothing leaves the input as it was.
        {"EXECUTE BLOCK (S INTEGER = ?) AS BEGIN BEGIN END INSERT INTO ST_1000 (ST_1001_MID) VALUES (:S); END",
         {"p0"}},
        // An upsert that matches without the owner column updates a row of any owner.
        {"UPDATE OR INSERT INTO ST_1000 (ST_1001_MID, ST_1003_PREMRUN) VALUES (?, ?) MATCHING (ST_1003_PREMRUN)",
         {"p0", "?"}},
        {"UPDATE OR INSERT INTO ST_1000 (ST_1001_MID, ST_1003_PREMRUN) VALUES (?, ?)", {"p0", "?"}},
        // A text the block runs.
        {"EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'DELETE FROM ST_1000'; END", {"?"}},
        {"EXECUTE BLOCK (S INTEGER = ?) RETURNS (N INTEGER) AS BEGIN FOR EXECUTE STATEMENT "
         "('SELECT 1 FROM RDB$DATABASE WHERE 0 = ' || :S) INTO :N DO SUSPEND; END",
         {"?"}},
        // Schema changes that name a watched table.
        {"ALTER TABLE ST_1000 DROP ST_1020_PREMSIZE", {"?"}},
        {"drop table \"ST_1000\"", {"?"}},
        {"CREATE TRIGGER T FOR ST_1000 BEFORE INSERT AS BEGIN NEW.ST_1001_MID = 999; END", {"?"}},
        {"RECREATE VIEW V AS SELECT * FROM ST_1000", {"?"}},
        {"ALTER TRIGGER T AS BEGIN DELETE FROM ST_15000 WHERE ST_15001_MID = 7; END", {"?", "=7"}},
        {"CREATE INDEX I_1 ON BAS_1100 (X)", {"none"}},
        {"ALTER INDEX ST_1000_IDX ACTIVE", {"none"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ownersOf(QString::fromLatin1(c.sql)), c.owners) << c.sql;
}

// Forms the engine reads otherwise than they look: a quoted name whose
// trailing blanks the engine drops, a block input named like a column (the
// engine takes the column; only ":NAME" is surely the input), a line
// comment that a CR ends.
TEST(SqlWrites, FormsReadAsTheEngineReadsThem)
{
    struct Case {
        const char* sql;
        QStringList owners;
    };
    const Case cases[] = {
        {"DELETE FROM \"ST_1000 \" WHERE ST_1003_PREMRUN = 1", {"?"}},
        {"UPDATE \"ST_1000  \" SET ST_1020_PREMSIZE = 1 WHERE ST_1001_MID = ?", {"p0"}},
        {"DELETE FROM \" ST_1000\"", {"none"}},
        {"EXECUTE BLOCK (ST_1001_MID INTEGER = ?) AS BEGIN "
         "DELETE FROM ST_1000 WHERE ST_1001_MID = ST_1001_MID; END",
         {"?"}},
        {"EXECUTE BLOCK (M INTEGER = ?) AS BEGIN UPDATE ST_1000 SET ST_1020_PREMSIZE = 1 WHERE M = ST_1001_MID; END",
         {"?"}},
        {"EXECUTE BLOCK (M INTEGER = ?) AS BEGIN INSERT INTO ST_1000 (ST_1001_MID) VALUES (M); END", {"?"}},
        {"EXECUTE BLOCK (ST_1001_MID INTEGER = ?) AS BEGIN "
         "DELETE FROM ST_1000 WHERE ST_1001_MID = :ST_1001_MID; END",
         {"p0"}},
        {"DELETE FROM ST_1000 -- a note\r WHERE ST_1001_MID = ?", {"p0"}},
        {"UPDATE ST_1000 SET ST_1020_PREMSIZE = 1 WHERE ST_1001_MID = ? -- a note\r OR 1 = 1", {"?"}},
        {"DELETE FROM ST_1000 WHERE ST_1001_MID = ? -- a note\r\n", {"p0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ownersOf(QString::fromLatin1(c.sql)), c.owners) << c.sql;
}

} // namespace
