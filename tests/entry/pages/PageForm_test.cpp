#include "entry/pages/PageForm.h"

#include <gtest/gtest.h>

namespace {

// "dd.MM hh:mm" of stored date-times: the stored form, its near misses and
// the other forms the parser takes give what the parsed date-time shows.
TEST(PageFormTest, ShortStamps)
{
    const std::pair<const char*, const char*> cases[] = {
        {"01.03.2025 06:05:09", "01.03 06:05"}, {" 31.12.2024 23:59:59 ", "31.12 23:59"},
        {"01.03.2025 06:05", "01.03 06:05"},    {"01.03.2025", "01.03 00:00"},
        {"31.02.2025 06:05:09", ""},            {"01.03.2025 24:05:09", ""},
        {"01.03.2025 6:05:09", "01.03 06:05"},  {"", ""},
        {"garbage", ""}};
    for (const auto& [in, out] : cases) {
        const QString text = QLatin1String(in);
        EXPECT_EQ(kelpo::shortStamp(text), QLatin1String(out)) << in;
        const QDateTime parsed = kelpo::parseStamp(text);
        EXPECT_EQ(kelpo::shortStamp(text), parsed.isValid() ? parsed.toString(QStringLiteral("dd.MM hh:mm")) : QString())
            << in;
    }
}

} // namespace
