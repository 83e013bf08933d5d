// A partner's exchange file put in the place of the file a window read,
// copied over it or moved there: the window's copy back never writes its
// working copy over it.
#include "tests/exchange/SharedExchangeFile.h"

namespace {

using namespace xtest::shared;
using xtest::Site;

TEST_F(SharedExchangeFileTest, ACopyBackNeverWritesOverAPartnersFilePutInItsPlace)
{
    const Case cases[] = {
        {"a partner's file copied over it (same inode), then an export", true, false, true,
         [](const Files& f) {
             writeInPlace(f.a.exchangeFile(), xtest::fileBytes(f.partner.exchangeFile()));
             return xtest::fileBytes(f.a.exchangeFile());
         }},
        {"a partner's file moved in its place, then a delete", false, false, true,
         [](const Files& f) {
             const QString moved = f.a.home() + QStringLiteral("/KelpoExchange/partner.fdb");
             Site::copy(f.partner.exchangeFile(), moved);
             EXPECT_EQ(::rename(QFile::encodeName(moved).constData(), QFile::encodeName(f.a.exchangeFile()).constData()),
                       0);
             return xtest::fileBytes(f.a.exchangeFile());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runCase(c);
    }
}

} // namespace
