/*
 * Opens a document by the first route that applies: the installed handler, then xdg-open, then
 * Qt's desktop services. The route chosen decides the outcome, so a failed start of xdg-open does
 * not fall through to Qt. A missing local file ends the attempt before any route is tried.
 */
#include "platform/DesktopServices.h"

#include "platform/Messenger.h"
#include "platform/Process.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>

namespace kelpo {

namespace {

OpenDocumentHandler& handler()
{
    // Built at first use, so a handler can be installed even while other static objects are being
    // set up.
    static OpenDocumentHandler h;
    return h;
}

} // namespace

bool reportMissingDocument(const QString& path)
{
    // Web addresses go to the browser unchecked.
    if (path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    if (QFileInfo::exists(path))
        return false;
    Messenger::instance().error(QStringLiteral("The document %1 is missing.").arg(path));
    return true;
}

bool openDocument(const QString& path)
{
    return openDocument(path, nullptr);
}

bool openDocument(const QString& path, QString* failure)
{
    QString why;
    const bool opened = [&] {
        // Leaves the reason empty, which tells the caller that the user has already seen a box.
        if (reportMissingDocument(path))
            return false;
        if (handler()) {
            if (handler()(path))
                return true;
            why = QStringLiteral("no program of this computer took it");
            return false;
        }
        // Started by us rather than by Qt, so that the viewer does not inherit
        // our blocked termination signals.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (!opener.isEmpty()) {
            if (startProgram(opener, {path}, QString()))
                return true;
            // Read at once, because building the message below could overwrite errno.
            const int err = errno;
            why = QStringLiteral("the program that opens documents, %1, could not be started (%2)")
                      .arg(opener, QString::fromLocal8Bit(std::strerror(err)));
            return false;
        }
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            return true;
        why = QStringLiteral("this computer has no program that opens documents (xdg-open is not installed)");
        return false;
    }();
    if (failure)
        *failure = why;
    return opened;
}

OpenDocumentHandler setOpenDocumentHandler(OpenDocumentHandler h)
{
    // The moved-from function has an unspecified state, so the next line must assign it before
    // anyone calls it.
    OpenDocumentHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace kelpo
