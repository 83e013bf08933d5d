// kelpo-admin add-user refuses input it would otherwise cut or store as
// given, with one line that names what was refused.
#include "platform/FbStatement.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct AdminRun {
    // -1 when the program did not exit normally, so a crash cannot pass for success.
    int exitCode;
    QByteArray err;
};

// The name goes through printf's %b, so that bytes that are no UTF-8 reach
// the program as they are.
AdminRun addUser(const QString& db, const QByteArray& name, const QByteArray& input)
{
    QProcess p;
    // In the script $0 is the program, $1 the database and $2 the name. exec replaces the shell,
    // so the exit code and the standard input are those of kelpo-admin itself.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("exec \"$0\" add-user \"$1\" --institute 1 --name \"$(printf '%b' \"$2\")\" "
                            "--roles Measuring"),
             qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/kelpo-admin"), db, QString::fromLatin1(name)});
    p.waitForStarted();
    p.write(input);
    // Ends the input, which a password without a line end needs in order to be complete.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
}

QStringList userNames(const QString& db)
{
    fb::Attachment att;
    att.attach({db, QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    // The fixed order lets two lists be compared directly.
    st.setSql(QStringLiteral("SELECT UM_0711_USERNAME FROM UM_0700_USERS ORDER BY 1"));
    st.execute();
    QStringList out;
    while (st.fetch())
        out << st.value(0).toString();
    return out;
}

TEST(KelpoAdminInput, RefusedNamesAndPasswordsLeaveTheUsersAlone)
{
    testsupport::TestDatabase db;
    // This run also shows that the command line works, so the refusals below come from the input,
    // and it creates the name that ALICE and Alice collide with.
    ASSERT_EQ(addUser(db.path(), "alice", "pw\r\n").exitCode, 0) << "one line end closes the line";
    const QStringList before = userNames(db.path());

    struct Case {
        QByteArray name;
        QByteArray input;
        const char* refusal;
    };
    // The lengths lie just past the limits: 256 bytes against 255, 101 characters against 100. In
    // the names, printf turns the octal escapes into single bytes: \0001 into 1, \0033 into 27
    // (escape) and \0377 into 255, which no UTF-8 text contains.
    const Case cases[] = {
        {"bob", "first\nsecond\n", "the password holds a line break"},
        {"bob", "first\rsecond", "the password holds a line break"},
        {"bob", QByteArray(256, 'p') + "\n", "the password is longer than 255 bytes"},
        {"bob", QByteArray(60000, 'p'), "the password is longer than 255 bytes"},
        {"bob", "p\xffw\n", "the password is not valid UTF-8"},
        {"bob", "p\tw\n", "the password holds a control character"},
        {"bob", "\n", "the password must not be empty"},
        {"ALICE", "pw\n", "user names must differ in more than blanks or case in the whole database"},
        {"Alice", "pw\n", "user names must differ in more than blanks or case in the whole database"},
        {"b\\0001ob", "pw\n", "the user name holds a control character"},
        {"b\\0033[2Job", "pw\n", "the user name holds a control character"},
        {"b\\0377ob", "pw\n", "the user name is not valid UTF-8"},
        {QByteArray(101, 'n'), "pw\n", "the user name is longer than 100 characters"},
    };
    for (const Case& c : cases) {
        const AdminRun r = addUser(db.path(), c.name, c.input);
        EXPECT_NE(r.exitCode, 0) << c.refusal;
        // Exactly one line end means one message and nothing after it.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.refusal)) << r.err.toStdString();
    }
    // Compared once after all cases, since nothing is removed between them: a user added by any
    // refused run would still show here.
    EXPECT_EQ(userNames(db.path()), before);
}

} // namespace
