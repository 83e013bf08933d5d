/*
 * Keeps the program waiting behind a notice while an outside program works, and closes and reopens
 * the database connection around that time if needed. The constructor decides on the hand-over,
 * shows the notice and then releases the connection; the caller waits with pump or
 * waitWhileRunning and ends with takeBack. The flags handedOver_, wasConnected_ and takenBack_
 * make takeBack act once at most, and only for a connection that was open. The destructor calls it
 * too, so leaving early also reopens the database.
 */
#include "controls/DatabaseHandOver.h"

#include "core/DatabaseName.h"
#include "core/DbErrors.h"
#include "core/NDM.h"
#include "platform/FbError.h"
#include "platform/Messenger.h"
#include "platform/HostInfo.h"
#include "platform/Process.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QProgressDialog>

#include <algorithm>

namespace kelpo {

bool TDatabaseHandOver::programsAttachBeside()
{
    return NDM && serverAddressOf(NDM->IBDb1.params().database).isServer();
}

TDatabaseHandOver::TDatabaseHandOver(QWidget* parent, const QString& program, const QString& name)
    : program_(program)
{
    // NDM is tested again because programsAttachBeside also returns false without one, and then
    // there is no connection to hand over.
    handedOver_ = NDM && !programsAttachBeside();
    intro_ = handedOver_ ? QStringLiteral("%1 works on the database, which this program closes meanwhile.\n"
                                          "The program waits until %1 has ended; your windows and your edits "
                                          "are kept.")
                               .arg(program)
                         : QStringLiteral("The program waits until %1 has ended; your windows and your edits are "
                                          "kept.")
                               .arg(program);
    // A range of 0 to 0 makes the bar a busy indicator, as the length of the wait is not known.
    notice_ = new QProgressDialog(intro_, QString(), 0, 0, parent);
    notice_->setObjectName(name);
    notice_->setWindowTitle(program);
    // Wide enough that the title bar shows the program's whole name.
    notice_->setMinimumWidth(std::max(420, notice_->fontMetrics().horizontalAdvance(program) * 2 + 160));
    notice_->setWindowModality(Qt::ApplicationModal);
    notice_->setCancelButton(nullptr);
    notice_->setAutoClose(false);
    notice_->setAutoReset(false);
    notice_->setMinimumDuration(0);
    place();
    notice_->show();
    // Lets the notice appear before the connection is released, as control has not returned to the
    // event loop yet.
    QApplication::processEvents();
    if (handedOver_) {
        // Must be read before release, since takeBack reopens only what was open at this point.
        wasConnected_ = NDM->connected();
        NDM->release();
    }
}

TDatabaseHandOver::~TDatabaseHandOver()
{
    // takeBack handles fb::Error itself; other exceptions must stop here, because one leaving a
    // destructor would end the program.
    try {
        takeBack();
    } catch (...) {
    }
    // The pointer is a QPointer, so it is null if the parent window has already deleted the
    // dialog.
    delete notice_;
}

void TDatabaseHandOver::setState(const QString& text)
{
    if (!notice_)
        return;
    // Replaces the earlier state text, since it starts from intro_ each time; the new text may
    // need another size, hence place.
    notice_->setLabelText(intro_ + QStringLiteral("\n\n") + text);
    place();
}

void TDatabaseHandOver::place()
{
    // Wide enough for its text, and over the middle of the window it
    // belongs to (or of the screen), wholly on the screen.
    notice_->adjustSize();
    const QWidget* over = notice_->parentWidget() ? notice_->parentWidget()->window() : nullptr;
    const QScreen* screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QPoint at = (over && over->isVisible() ? over->frameGeometry() : area).center() - notice_->rect().center();
    if (area.isValid()) {
        // On an area from 0 to 1919 a notice 500 wide gets x of at most 1419. If it is wider than
        // the area, qMax lifts the upper bound to the left edge, so the bounds never cross.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - notice_->width())));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - notice_->height())));
    }
    notice_->move(at);
}

void TDatabaseHandOver::pump()
{
    // Escape would hide the notice and let the windows take input.
    if (notice_ && !notice_->isVisible())
        notice_->show();
    QApplication::processEvents();
}

void TDatabaseHandOver::waitWhileRunning(const QString& executableName, const QString& folder)
{
    // The test comes first, so this returns at once when no such process runs.
    while (isProgramRunning(executableName, folder.isEmpty() ? programFolder() : folder)) {
        pump();
        pumpMessagesFor(100);
    }
}

void TDatabaseHandOver::takeBack()
{
    if (takenBack_)
        return;
    // Set before the attempt, so that a call arriving while pump handles events, or the destructor
    // after Cancel, does not start a second one.
    takenBack_ = true;
    if (!handedOver_ || !wasConnected_)
        return;
    setState(QStringLiteral("%1 has ended. Opening the database again ...").arg(program_));
    pump();
    for (;;) {
        try {
            NDM->takeBack();
            return;
        } catch (const fb::Error& e) {
            const int answer = Messenger::instance().ask(
                MsgIcon::Error, QStringLiteral("Database"),
                QStringLiteral("After %1 the database could not be opened again. Your windows and your edits are "
                               "kept; Retry opens it again (with Cancel, the next action of any window tries "
                               "again).\r\r%2")
                    .arg(program_, databaseErrorText(e)),
                {QStringLiteral("Retry"), QStringLiteral("Cancel")}, notice_);
            // Answer 0 is Retry, the first button; any other answer gives up.
            if (answer != 0)
                return;
        }
    }
}

} // namespace kelpo
