/*
 * Turns the configured viewer command into a program with an argument list and starts it for one
 * document. openPdfAt first deals with a missing document, then gives way to a replacement handler
 * if one is set, then tries the viewer, and last the desktop's opener. The command is looked up
 * again on each call.
 */
#include "platform/PdfViewer.h"

#include "platform/DesktopServices.h"
#include "platform/HostInfo.h"
#include "platform/IniFile.h"
#include "platform/Process.h"

#include <QProcess>

namespace kelpo {

namespace {

// Created at first use and shared by openPdfAt and setOpenPdfHandler; an empty function means no
// replacement.
OpenPdfHandler& handler()
{
    static OpenPdfHandler h;
    return h;
}

} // namespace

QString pdfViewerCommand()
{
    const QString fromEnv = qEnvironmentVariable("KELPO_PDF_VIEWER").trimmed();
    if (!fromEnv.isEmpty())
        return fromEnv;
    const IniFile ini(programFolder() + QStringLiteral("/kelpo.ini"));
    return ini.readString(QStringLiteral("KELPO"), QStringLiteral("PdfViewer")).trimmed();
}

QStringList pdfViewerArguments(const QString& command, const QString& path, const QString& destination)
{
    // Split before anything is filled in, so blanks and quotes in the path or destination are
    // never taken for separators.
    QStringList parts = QProcess::splitCommand(command);
    if (parts.isEmpty())
        return {};
    bool hasFile = false;
    // Starts at 1: the program name stays as written, and a "%f" in it does not count as the
    // document's place.
    for (int i = 1; i < parts.size(); ++i) {
        QString& a = parts[i];
        if (a.contains(QLatin1String("%f")))
            hasFile = true;
        // One pass over the argument, so a path holding "%d" stays as it is.
        QString out;
        for (int k = 0; k < a.size(); ++k) {
            if (a.at(k) == QLatin1Char('%') && k + 1 < a.size()) {
                const QChar c = a.at(k + 1);
                if (c == QLatin1Char('f')) {
                    out += path;
                    ++k;
                    continue;
                }
                if (c == QLatin1Char('d')) {
                    out += destination;
                    ++k;
                    continue;
                }
            }
            // A "%" before another character, or at the end, is copied: "%%f" gives "%" and then
            // the path.
            out += a.at(k);
        }
        a = out;
    }
    if (!hasFile)
        parts << path;
    return parts;
}

bool openPdfAt(const QString& path, const QString& destination)
{
    if (reportMissingDocument(path))
        return false;
    if (handler())
        return handler()(path, destination);
    const QStringList command = pdfViewerArguments(pdfViewerCommand(), path, destination);
    if (!command.isEmpty()) {
        // Success means only that the program started; a viewer that fails later does not bring up
        // the default handler.
        const QString program = command.first();
        if (startProgram(program, command.mid(1), QString()))
            return true;
    }
    return openDocument(path);
}

OpenPdfHandler setOpenPdfHandler(OpenPdfHandler h)
{
    OpenPdfHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace kelpo
