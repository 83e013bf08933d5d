// Exchange files with forged headers: each is refused by name before the
// engine opens it.
#include "tests/exchange/ExchangeFileSafety.h"

namespace {

using namespace xtest::safety;
using xtest::message;
using xtest::rows;
using xtest::Site;

// The bytes of a file changed in place, its size cut or kept.
void forge(const QString& file, const std::function<void(QByteArray&)>& change)
{
    // The whole file is changed in memory and written back over a truncated one, so a change may
    // shorten or lengthen it. A failed ASSERT leaves only this function, not the test that called
    // it.
    QByteArray bytes = xtest::fileBytes(file);
    change(bytes);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void put16(QByteArray& b, int at, int value)
{
    // The value is cut to 16 bits and stored in the machine's own byte order, which u16 reads
    // back. Both bytes, at and at + 1, must lie inside the array.
    const quint16 v = quint16(value);
    std::memcpy(b.data() + at, &v, sizeof v);
}

int u16(const QByteArray& b, int at)
{
    quint16 v = 0;
    std::memcpy(&v, b.constData() + at, sizeof v);
    return v;
}

// Headers forged on the program's own template, as a file from another site
// may come: each is refused by name before the engine opens it (at the
// window's start, from the template, and chosen by its button), no run
// starts, and no file changes.
TEST_F(ExchangeFileSafetyTest, AForgedHeaderIsRefusedByNameBeforeTheEngineOpensIt)
{
    using exchange::Refusal;
    const QString backup = site.home() + QStringLiteral("/backup.fdb");
    const QString delta = site.home() + QStringLiteral("/exchange.delta");
    const QByteArray backupName = QFile::encodeName(backup);
    // The forged page sizes below count on the template having 8192 at offset 16; with another
    // size the cases would no longer test what their names say.
    ASSERT_EQ(u16(xtest::fileBytes(xtest::exchangeTemplate()), 16), 8192);
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        Refusal refusal;
        // The path the message must end with, or empty where the refusal names no other file.
        QString named;
    };
    // An entry is a type byte, a length byte and the bytes themselves, so entry(11, "forged") is 8
    // bytes long. The inner brackets matter: two chars added first would give a number, not text.
    // The length has to fit into one byte.
    const auto entry = [](int type, const QByteArray& bytes) { return char(type) + (char(bytes.size()) + bytes); };
    const Case cases[] = {
        {"a continuation entry after the recorded end, naming a copy of the main database",
         [&](const QString& file) {
             forge(file, [&](QByteArray& b) {
                 const QByteArray e = entry(2, backupName) + entry(3, QByteArray(4, '\x40')) + '\0';
                 // Offset 66 holds where the entries end. It is read but not moved, so the new
                 // entries lie beyond the recorded end. As many bytes are replaced as are put in,
                 // which keeps the size of the file.
                 b.replace(u16(b, 66), e.size(), e);
             });
         },
         Refusal::Continuation, backup},
        {"an entry the program does not know",
         [&](const QString& file) {
             forge(file, [&](QByteArray& b) {
                 const int end = u16(b, 66);
                 const QByteArray e = entry(11, "forged") + '\0';
                 b.replace(end, e.size(), e);
                 // Here the recorded end moves along: 2 bytes of type and length plus 6 of
                 // "forged" make 8. The closing zero then stands at the new end and is not
                 // counted.
                 put16(b, 66, end + 8);
             });
         },
         Refusal::Damaged, QString()},
        {"a difference file",
         [&](const QString& file) {
             // The statement only records the name in the database; the engine makes the
             // difference file when a backup begins. That is why the test can expect at the end
             // that no such file exists.
             xtest::ddl(file, QStringLiteral("ALTER DATABASE ADD DIFFERENCE FILE '%1'").arg(delta));
         },
         Refusal::Difference, delta},
        {"a page size of 4096", [](const QString& file) { forge(file, [](QByteArray& b) { put16(b, 16, 4096); }); },
         Refusal::Damaged, QString()},
        {"a page size of 16384", [](const QString& file) { forge(file, [](QByteArray& b) { put16(b, 16, 16384); }); },
         Refusal::Damaged, QString()},
        {"a file cut 5,000 bytes short of its last page",
         [](const QString& file) { forge(file, [](QByteArray& b) { b.chop(5000); }); }, Refusal::Damaged, QString()},
        // Whole pages and an inventory after the header: the engine trusts it
        // and waits on the file without end.
        {"a page size of 16384 in whole pages, with a page inventory after the header",
         [](const QString& file) {
             forge(file, [](QByteArray& b) {
                 put16(b, 16, 16384);
                 // Fills up to whole pages of 16384: a file of 24576 bytes leaves a remainder of
                 // 8192 and gets 8192 zeros. The outer remainder keeps a file that already fits
                 // from growing by a full page.
                 b.append(QByteArray((16384 - b.size() % 16384) % 16384, '\0'));
                 // Offset 16384 is the first byte of the second page under the forged size, where
                 // the page's type stands.
                 b[16384] = 2;
             });
         },
         Refusal::PageSize, QString()},
    };
    // An engine that waits on a file ends the test program rather than hold it.
    const xtest::Deadline deadline(300000, "a forged header opened by the engine");
    enum class Way { Start, Template, Chosen };
    const QString chosenFile = site.home() + QStringLiteral("/KelpoExchange/chosen.fdb");
    for (const Case& c : cases)
        for (const Way way : {Way::Start, Way::Template, Way::Chosen}) {
            SCOPED_TRACE(std::string(c.name) + (way == Way::Start ? " at the start" : way == Way::Template ? " in the template" : " chosen"));
            Site::copy(xtest::exchangeTemplate(), site.templateFile());
            QFile::remove(site.exchangeFile());
            QFile::remove(chosenFile);
            if (way != Way::Template)
                exchangeFileWithSeries();
            const QString file = way == Way::Start ? site.exchangeFile() : way == Way::Template ? site.templateFile()
                                                                                               : chosenFile;
            // The copy is made while the exchange file is still good, and only the copy is forged.
            // The window can therefore start ready and meets the forged header through its button
            // alone.
            if (way == Way::Chosen)
                Site::copy(site.exchangeFile(), chosenFile);
            c.make(file);
            // A working copy of the main database lies at the path the continuation names, so an
            // engine that followed the name would find a real database there.
            Site::copy(site.db, backup);
            QMap<QString, QByteArray> bytes;
            // Read after the forging, so the later comparison is with the forged state and shows
            // that the window changed nothing.
            for (const QString& p : {backup, site.exchangeFile(), site.templateFile(), chosenFile})
                bytes[p] = xtest::fileBytes(p);
            const QString before = mainState(site);
            msgs.clear();

            TClientForm& f = start(site);
            if (way == Way::Chosen) {
                ASSERT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
                // Set before the click, which asks it for the file.
                f.chooseFile = [&](const QString&) { return chosenFile; };
                f.BitBtn4Click();
            }
            tryEveryRun(f);
            QString text = refusedMessage(file, c.refusal);
            if (!c.named.isEmpty())
                text += QLatin1Char('\r') + c.named;
            // The whole list is compared, so the refusal must appear exactly once, however many
            // runs were tried after it.
            EXPECT_EQ(shownTexts(), QStringList{text}) << shownTexts().join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(f.exchangeReady());
            EXPECT_FALSE(QFile::exists(site.workingCopy())) << "no copy is left for the engine";
            stop();
            for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
                EXPECT_TRUE(xtest::fileBytes(it.key()) == it.value()) << it.key().toStdString() << " is as it was";
            EXPECT_FALSE(QFile::exists(delta));
            EXPECT_EQ(mainState(site), before);
        }
    Site::copy(xtest::exchangeTemplate(), site.templateFile());
}

} // namespace
