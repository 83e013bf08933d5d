// An exchange file changed while a window's Export runs: a file of the same
// size and header page put in place with the old modification time is
// refused by name like any other change; new permissions or a new access
// time are no change, and the window's copies back write.
#include "tests/exchange/SharedExchangeFile.h"

namespace {

using namespace xtest::shared;
using xtest::message;
using xtest::Site;

TEST_F(SharedExchangeFileTest, AChangeDuringAnExportIsRefusedUnlessOnlyPermissionsOrAccessTimeMoved)
{
    const Case cases[] = {
        {"during an export, a partner's file of the same size copied over it with the old modification time", true,
         true, true,
         [](const Files& f) {
             const timespec old = modifiedOf(f.a.exchangeFile());
             const QByteArray partner = xtest::fileBytes(f.sameSize);
             const QByteArray mine = xtest::fileBytes(f.a.exchangeFile());
             // Nothing but the change time tells them apart.
             EXPECT_EQ(partner.size(), mine.size());
             EXPECT_EQ(partner.left(exchange::kExchangePageSize), mine.left(exchange::kExchangePageSize));
             writeInPlace(f.a.exchangeFile(), partner);
             setModified(f.a.exchangeFile(), old);
             return partner;
         }},
        {"during an export, new permissions (chmod)", true, true, false,
         [](const Files& f) {
             EXPECT_EQ(::chmod(QFile::encodeName(f.a.exchangeFile()).constData(), 0640), 0);
             return QByteArray();
         }},
        {"during an export, a new access time (touch -a)", true, true, false,
         [](const Files& f) {
             const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
             EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(f.a.exchangeFile()).constData(), times, 0), 0);
             return QByteArray();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runCase(c);
    }
}

} // namespace
