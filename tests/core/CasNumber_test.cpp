// Reading the CAS number from what its masked edit shows.
#include "core/CasNumber.h"

#include <gtest/gtest.h>

namespace {

using kelpo::CasNumber;
using State = CasNumber::State;

struct Case {
    const char* shown;
    State state;
    const char* text;
};

TEST(CasNumberTest, ReadsTheGroupsOrReportsTheNumberIncomplete)
{
    const Case cases[] = {
        // Typed with the dashes, or read back from the database.
        {"13463__-67-7", State::Complete, "13463-67-7"},
        {"1234567-89-0", State::Complete, "1234567-89-0"},
        {"13463-67-7", State::Complete, "13463-67-7"},
        {"50_____-00-0", State::Complete, "50-00-0"},
        // Digits alone fill the groups from the right.
        {"1346367-7_-_", State::Complete, "13463-67-7"},
        {"50000__-__-_", State::Complete, "50-00-0"},
        {"1234567-8_-_", State::Complete, "12345-67-8"},
        {"13463677", State::Complete, "13463-67-7"},
        // Nothing typed.
        {"_______-__-_", State::Empty, ""},
        {"", State::Empty, ""},
        // A group left empty or short is never a number.
        {"5000___-__-_", State::Incomplete, ""},
        {"13463__-6_-7", State::Incomplete, ""},
        {"13463__-67-_", State::Incomplete, ""},
        {"13_63__-67-7", State::Incomplete, ""},
        {"_______-67-7", State::Incomplete, ""},
        {"1______-67-7", State::Incomplete, ""},
        {"12a45-67-7", State::Incomplete, ""},
        // Typed dashes stand between the groups.
        {"13463-6-7", State::Incomplete, ""},
        {"1346-367-7", State::Incomplete, ""},
    };
    for (const Case& c : cases) {
        const CasNumber got = kelpo::readCasNumber(QString::fromLatin1(c.shown));
        EXPECT_EQ(got.state, c.state) << c.shown;
        EXPECT_EQ(got.text, QString::fromLatin1(c.text)) << c.shown;
    }
}

} // namespace
