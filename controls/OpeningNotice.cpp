#include "controls/OpeningNotice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace kelpo {

OpeningNotice::OpeningNotice() : QLabel(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("P_opening"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setMargin(16);
    setWordWrap(false);
}

QString OpeningNotice::text(const QString& database)
{
    return QStringLiteral("Opening the database %1 …").arg(database);
}

void OpeningNotice::showFor(const QString& database)
{
    showText(text(database));
}

void OpeningNotice::showText(const QString& text)
{
    setText(text);
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    // The attach blocks the event loop: paint now. The window system may map
    // the window a little later; a short bounded wait is enough for that.
    // Socket notifiers wait for the event loop proper: the termination
    // signals arrive through one, and a quit before the loop runs is lost.
    const auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
    const QDeadlineTimer mapped(1000);
    QCoreApplication::processEvents(flags);
    while (windowHandle() && !windowHandle()->isExposed() && !mapped.hasExpired())
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents, 20);
    repaint();
    QCoreApplication::processEvents(flags);
}

} // namespace kelpo
