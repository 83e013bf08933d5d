#include "platform/DesktopServices.h"

#include <QDesktopServices>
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
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

OpenDocumentHandler setOpenDocumentHandler(OpenDocumentHandler h)
{
    OpenDocumentHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace kelpo
