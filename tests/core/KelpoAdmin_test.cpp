// The administration's input checks, and names unique without regard to case.
#include "core/KelpoAdmin.h"

#include "platform/FbStatement.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kelpo::KelpoAdmin;

// "" when accepted, else the message.
std::string refusal(const std::function<void()>& check)
{
    try {
        check();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

TEST(KelpoAdminChecks, NamesAndPasswordsAreRefusedNotCut)
{
    struct Case {
        QString text;
        const char* name;       // message for a user name, "" = accepted
        const char* password;   // message for a password, "" = accepted
    };
    const QString nonUtf8 = QString::fromUtf8("b\xff" "ob");
    const Case cases[] = {
        {QStringLiteral("Müller Ä"), "", ""},
        {QString(100, QChar(0x00E9)), "", ""},   // 100 characters, 200 bytes
        {QString(128, QChar(0x00E9)), "the user name is longer than 100 characters",
         "the password is longer than 255 bytes"},   // 256 bytes
        {QString(101, QLatin1Char('a')), "the user name is longer than 100 characters", ""},
        {QString(256, QLatin1Char('a')), "the user name is longer than 100 characters",
         "the password is longer than 255 bytes"},
        {QStringLiteral("a\nb"), "the user name holds a line break", "the password holds a line break"},
        {QStringLiteral("a\rb"), "the user name holds a line break", "the password holds a line break"},
        {QStringLiteral("a\u2028b"), "the user name holds a line break", "the password holds a line break"},
        {QStringLiteral("a\tb"), "the user name holds a control character (U+0009)",
         "the password holds a control character (U+0009)"},
        {QStringLiteral("a\u0085b"), "the user name holds a line break", "the password holds a line break"},
        {QStringLiteral("a\u009bb"), "the user name holds a control character (U+009B)",
         "the password holds a control character (U+009B)"},
        {nonUtf8, "the user name is not valid UTF-8", "the password is not valid UTF-8"},
        {QString(QChar(0xD800)), "the user name is not valid UTF-8", "the password is not valid UTF-8"},
        {QStringLiteral("  "), "the user name must not be empty", ""},
        {QString(), "the user name must not be empty", "the password must not be empty"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal([&] { KelpoAdmin::validateUserName(c.text); }), c.name) << c.text.toStdString();
        EXPECT_EQ(refusal([&] { KelpoAdmin::validatePassword(c.text); }), c.password) << c.text.toStdString();
    }
    EXPECT_EQ(refusal([] { KelpoAdmin::decodeUtf8("p\xc3w", "the password"); }), "the password is not valid UTF-8");
    EXPECT_EQ(KelpoAdmin::decodeUtf8("p\xc3\xa4w", "the password"), QStringLiteral("päw"));
}

TEST(KelpoAdminChecks, UserNamesAreUniqueWithoutRegardToCase)
{
    testsupport::TestDatabase db;
    KelpoAdmin::addUser(db.path(), 1, QStringLiteral("Anna"), QStringLiteral("pw"), {});
    EXPECT_EQ(refusal([&] { KelpoAdmin::addUser(db.path(), 1, QStringLiteral("Anna"), QStringLiteral("pw"), {}); }),
              "a user Anna exists already");
    EXPECT_EQ(refusal([&] { KelpoAdmin::addUser(db.path(), 1, QStringLiteral("aNNA"), QStringLiteral("pw"), {}); }),
              "a user Anna exists already; user names must differ in more than case");
    EXPECT_EQ(refusal([&] { KelpoAdmin::addUser(db.path(), 1, QStringLiteral("b\x01"), QStringLiteral("pw"), {}); }),
              "the user name holds a control character (U+0001)");

    // The key holds also against writers that skip the check.
    fb::Attachment att;
    att.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0711_USERNAME, UM_0712_UPPERUSERNAME) "
                             "VALUES (999, 'ANNA', 'ANNA')"));
    EXPECT_THROW(st.execute(), fb::Error);
}

} // namespace
