#pragma once
// A PDF document opened at a named destination (the help documents). The
// viewer is a command of the installation: the environment variable
// KELPO_PDF_VIEWER, else the key PdfViewer of section KELPO in kelpo.ini of
// the program folder. It is split into a program and its arguments by the
// usual quoting rules and started with an argument list, never through a
// shell, so a document path with blanks stays one argument. In each
// argument "%f" stands for the document and "%d" for the destination; a
// command without "%f" gets the document as its last argument. Examples:
//   evince --named-dest=%d %f
//   okular %f#%d
// Without a viewer command, or when it cannot be started, the document goes
// to the desktop's default handler (without the destination).
#include <QString>
#include <QStringList>

#include <functional>

namespace kelpo {

// False when neither the viewer nor the default handler took the document;
// a missing document gives the box of openDocument.
bool openPdfAt(const QString& path, const QString& destination);

// The viewer command as configured now; empty when there is none.
QString pdfViewerCommand();

// The program (first element) and the arguments of a viewer command for one
// document and destination; empty when the command is empty.
QStringList pdfViewerArguments(const QString& command, const QString& path, const QString& destination);

// Tests replace what openPdfAt does; an empty function restores the viewer.
using OpenPdfHandler = std::function<bool(const QString& path, const QString& destination)>;
OpenPdfHandler setOpenPdfHandler(OpenPdfHandler handler);

} // namespace kelpo
