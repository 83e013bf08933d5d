#include "platform/DesktopServices.h"

#include "platform/Process.h"

#include <QDesktopServices>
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

bool openDocument(const QString& path)
{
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
