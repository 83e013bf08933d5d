#pragma once
// The desktop's default handler for documents (xdg-open on Linux). Tests
// replace the handler so that nothing is ever started on the test machine.
#include <QString>

#include <functional>

namespace kelpo {

// Opens the document at `path` with the desktop's default handler; false when
// no handler took it. A missing file gives an error box that names it, at
// once: the default handler would report it only on its error output.
bool openDocument(const QString& path);
// The same; when no program took the document, `failure` says why in words
// that follow "could not be opened: " (empty when the missing document's box
// has said it).
bool openDocument(const QString& path, QString* failure);

// True after showing that box when the local document is missing.
bool reportMissingDocument(const QString& path);

using OpenDocumentHandler = std::function<bool(const QString& path)>;
// Installs the handler openDocument uses; an empty function restores the
// desktop's own. Returns the handler that was installed before.
OpenDocumentHandler setOpenDocumentHandler(OpenDocumentHandler handler);

} // namespace kelpo
