#pragma once
// An outside program that works on the main database (the exchange, export,
// protocol and client programs, the R evaluation script).
//
// With the embedded database the program needs the file for itself: the
// shared connection is closed (what no window finished is rolled back, never
// committed) and the whole program waits behind an application-modal notice
// that names the program, every window and its edits kept, until it has
// ended. Then the connection comes back before any window takes input; a
// failed reopen is shown and retried, and one the user gives up on is tried
// again by the next action of any window. On a server the other program
// attaches beside this one: the connection stays open.
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace kelpo {

class TDatabaseHandOver {
public:
    // True when the database is on a server, where other programs attach
    // beside this one and nothing needs to be handed over.
    static bool programsAttachBeside();

    // Closes the connection when it must be handed over, and shows the
    // notice (object name `name`) over every window of the program.
    TDatabaseHandOver(QWidget* parent, const QString& program, const QString& name);
    ~TDatabaseHandOver();   // takes the connection back if not done yet
    TDatabaseHandOver(const TDatabaseHandOver&) = delete;
    TDatabaseHandOver& operator=(const TDatabaseHandOver&) = delete;

    bool handedOver() const { return handedOver_; }
    // The notice's last lines (what is happening now).
    void setState(const QString& text);
    // Lets the windows paint and keeps the notice on screen.
    void pump();
    // Waits while a process of this executable name runs (a program that
    // was started before, or that handed its work on to another copy) from
    // `folder` (the program folder when empty).
    void waitWhileRunning(const QString& executableName, const QString& folder = QString());
    // Opens the connection again if it was open before the hand-over.
    void takeBack();

private:
    void place();

    QString program_;
    QString intro_;
    QPointer<QProgressDialog> notice_;
    bool handedOver_ = false;
    bool wasConnected_ = false;
    bool takenBack_ = false;
};

} // namespace kelpo
