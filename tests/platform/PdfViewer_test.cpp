// The help viewer: the command split into an argument list, placeholders
// filled per argument, a real start without a shell, and the fallback to
// the default handler.
#include "platform/DesktopServices.h"
#include "platform/PdfViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Checks how a configured viewer command becomes an argument list and what opening a document then
// starts. The first test calls pdfViewerArguments alone; the other two write small shell scripts
// into a temporary folder, name them through environment variables and read back the file each
// script leaves. A script writes under a .tmp name and renames it at the end, so a result file
// that exists is complete. Environment and document handler belong to the whole process, so each
// step depends on what the steps before it have set.
TEST(PdfViewer, ArgumentsKeepAPathWithBlanksWhole)
{
    const QString doc = QStringLiteral("/opt/my kelpo/Help/KELPO_HELP.pdf");
    struct Case {
        const char* command;
        QStringList expected;
    };
    // The command is split before the placeholders are filled, so the blank in doc makes no new
    // argument. Without %f the document goes last: the quoted command has %d only and yields four
    // arguments, doc being the fourth. An empty command gives an empty list.
    const Case cases[] = {
        {"evince --named-dest=%d %f", {"evince", "--named-dest=Field3015", doc}},
        {"okular %f#%d", {"okular", doc + "#Field3015"}},
        {"viewer", {"viewer", doc}},
        {"\"/usr/local/my viewer/bin/pdf\" -a %d", {"/usr/local/my viewer/bin/pdf", "-a", "Field3015", doc}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelpo::pdfViewerArguments(QString::fromLatin1(c.command), doc, QStringLiteral("Field3015")),
                  c.expected)
            << c.command;
    // A destination or path holding a placeholder is not expanded again.
    EXPECT_EQ(kelpo::pdfViewerArguments(QStringLiteral("v %f %d"), QStringLiteral("/a/%d.pdf"), QStringLiteral("%f")),
              (QStringList{"v", "/a/%d.pdf", "%f"}));
}

TEST(PdfViewer, StartsTheViewerWithoutAShell)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/args.txt");
    const QString viewer = dir.path() + QStringLiteral("/viewer.sh");
    {
        // The inner block closes the script before it is started; Linux refuses to execute a file
        // that is still open for writing.
        QFile f(viewer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$KELPO_VIEWER_OUT.tmp\"\n"
                "mv \"$KELPO_VIEWER_OUT.tmp\" \"$KELPO_VIEWER_OUT\"\n");
    }
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script inherits this variable and learns from it where to write, so its argument list
    // holds nothing but what the viewer command gave.
    qputenv("KELPO_VIEWER_OUT", out.toUtf8());
    qputenv("KELPO_PDF_VIEWER", (viewer + QStringLiteral(" --named-dest=%d %f")).toUtf8());
    QStringList opened;
    // The handler holds a reference to the local list, so it has to be taken out again before the
    // test returns.
    kelpo::setOpenDocumentHandler([&](const QString& p) {
        opened << p;
        return true;
    });

    // Blanks and shell characters in the folder stay part of one argument.
    const QString doc = dir.path() + QStringLiteral("/my kelpo; echo x/Help/KELPO_HELP.pdf");
    QDir().mkpath(QFileInfo(doc).path());
    QFile(doc).open(QIODevice::WriteOnly);
    EXPECT_TRUE(kelpo::openPdfAt(doc, QStringLiteral("Field3015")));
    QElapsedTimer t;
    t.start();
    // The script may still be running when openPdfAt returns, hence the wait of up to ten seconds
    // for its file.
    while (!QFile::exists(out) && t.elapsed() < 10000)
        QThread::msleep(20);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the viewer did not run";
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"--named-dest=Field3015", doc}));
    // A viewer that started is enough: the document must not be opened a second time by the
    // default handler.
    EXPECT_TRUE(opened.isEmpty());

    // A viewer that cannot start hands the document to the default handler.
    qputenv("KELPO_PDF_VIEWER", QByteArrayLiteral("/no/such/viewer %f"));
    EXPECT_TRUE(kelpo::openPdfAt(doc, QStringLiteral("Field1")));
    EXPECT_EQ(opened, QStringList{doc});

    // No viewer configured: the default handler as well.
    qunsetenv("KELPO_PDF_VIEWER");
    const QByteArray oldHome = qgetenv("KELPO_HOME");
    qputenv("KELPO_HOME", dir.path().toUtf8());
    opened.clear();
    EXPECT_TRUE(kelpo::openPdfAt(doc, QStringLiteral("Field1")));
    EXPECT_EQ(opened, QStringList{doc});
    qputenv("KELPO_HOME", oldHome);
    kelpo::setOpenDocumentHandler({});
    qunsetenv("KELPO_VIEWER_OUT");
}

// The viewer and the desktop's document opener (and the browser it starts)
// have no use for the administrator password: it stays with us.
TEST(PdfViewer, TheViewerAndTheDocumentOpenerGetNoAdministratorPassword)
{
    QTemporaryDir dir;
    // Returns the path of the record, not of the script: for "viewer" it writes the script viewer
    // and gives back viewer.env, which appears once the script has run.
    auto standIn = [&](const QString& name) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nenv > '%1.tmp'; mv '%1.tmp' '%1.env'\n").arg(path).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path + QStringLiteral(".env");
    };
    const QString viewerEnv = standIn(QStringLiteral("viewer"));
    const QString openerEnv = standIn(QStringLiteral("xdg-open"));
    const QByteArray oldPath = qgetenv("PATH"), oldPassword = qgetenv("KELPO_ADMIN_PASSWORD");
    qputenv("PATH", dir.path().toUtf8() + ':' + oldPath);
    qputenv("KELPO_ADMIN_PASSWORD", "s3cret-probe");
    const QString doc = dir.path() + QStringLiteral("/Kelpo_Help.pdf");
    QFile(doc).open(QIODevice::WriteOnly);
    auto recorded = [](const QString& file) {
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(file) && t.elapsed() < 60000)
            QThread::msleep(20);
        QFile f(file);
        // The text for a missing record holds no PATH=, so a program that did not start fails the
        // check below instead of passing as one without the password.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<not started>");
    };

    qputenv("KELPO_PDF_VIEWER", (dir.path() + QStringLiteral("/viewer %f")).toUtf8());
    EXPECT_TRUE(kelpo::openPdfAt(doc, QStringLiteral("Field1")));
    const QString viewer = recorded(viewerEnv);
    EXPECT_TRUE(viewer.contains(QStringLiteral("PATH="))) << viewer.toStdString();
    EXPECT_FALSE(viewer.contains(QStringLiteral("s3cret-probe")));

    qunsetenv("KELPO_PDF_VIEWER");
    EXPECT_TRUE(kelpo::openDocument(doc));
    const QString opener = recorded(openerEnv);
    EXPECT_TRUE(opener.contains(QStringLiteral("PATH="))) << opener.toStdString();
    EXPECT_FALSE(opener.contains(QStringLiteral("s3cret-probe")));

    qputenv("PATH", oldPath);
    // A null value means the variable was not set at all, which differs from set but empty, so it
    // is removed rather than written back.
    if (oldPassword.isNull())
        qunsetenv("KELPO_ADMIN_PASSWORD");
    else
        qputenv("KELPO_ADMIN_PASSWORD", oldPassword);
}

} // namespace
