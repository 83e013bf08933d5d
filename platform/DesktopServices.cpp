#include "platform/DesktopServices.h"

#include "platform/Messenger.h"
#include "platform/Process.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace kelpo {

namespace {

OpenDocumentHandler& handler()
{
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
    if (reportMissingDocument(path))
        return false;
    if (handler())
        return handler()(path);
    // Started by us rather than by Qt, so that the viewer does not inherit
    // our blocked termination signals.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return startProgram(opener, {path}, QString());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

OpenDocumentHandler setOpenDocumentHandler(OpenDocumentHandler h)
{
    OpenDocumentHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace kelpo
