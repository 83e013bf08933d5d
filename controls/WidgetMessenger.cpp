/*
 * Shows message boxes, text prompts and ready-made dialogs over the window the user is working in.
 * Unless a caller names a parent, a window to sit over is sought in turn among the active modal
 * window, the active window and a process-wide list of windows that recently had the focus. That
 * list is filled by a focus signal, so trackWorkingWindow has to run after the application object
 * exists; before that the search rests on the first two sources alone.
 */
#include "controls/WidgetMessenger.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QWindow>

#include <algorithm>

namespace kelpo {

namespace {

// The windows last active, most recent first.
QList<QPointer<QWidget>>& recentWindows()
{
    // QPointer entries turn null when their window is destroyed, so the list may outlive the
    // windows it names.
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Accepts null, so callers can pass the result of an active-window query or a QPointer unchecked.
bool canCarryBox(const QWidget* w, const QWidget* except)
{
    if (!w || w == except || !w->isVisible())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

// The signal delivers a QWindow, while boxes are placed over widgets, so the top-level widget
// owning that handle is looked up.
void remember(QWindow* window)
{
    if (!window)
        return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() != window)
            continue;
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            return;
        auto& list = recentWindows();
        // Removing the window before prepending it keeps it in the list once, at the front. The
        // next line drops entries of destroyed windows.
        list.removeAll(QPointer<QWidget>(w));
        list.removeAll(QPointer<QWidget>());
        list.prepend(w);
        while (list.size() > 16)
            list.removeLast();
        return;
    }
}
} // namespace

QWidget* WidgetMessenger::workingWindow(const QWidget* except)
{
    // The modal window goes first because it blocks input to the windows behind it.
    if (QWidget* modal = QApplication::activeModalWidget(); canCarryBox(modal, except))
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && canCarryBox(active->window(), except))
        return active->window();
    for (const QPointer<QWidget>& w : recentWindows())
        if (canCarryBox(w.data(), except))
            return w.data();
    return nullptr;
}

QWidget* WidgetMessenger::placeOverWorkingWindow(QWidget& box)
{
    QWidget* over = workingWindow(&box);
    // Forces the native window into being; without it windowHandle() could be null and the
    // transient parent would not be set.
    box.winId();
    // Always set, also to none: a transient parent left from an earlier box
    // would bring that window (the start window) up with this one.
    if (QWindow* handle = box.windowHandle())
        handle->setTransientParent(over ? over->windowHandle() : nullptr);
    QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The size must be settled before frameGeometry() is read, or the centring would use a
        // stale one.
        box.adjustSize();
        const QRect area = screen->availableGeometry();
        QRect g(QPoint(), box.frameGeometry().size());
        g.moveCenter(over ? over->frameGeometry().center() : area.center());
        g.moveRight(std::min(g.right(), area.right()));
        g.moveBottom(std::min(g.bottom(), area.bottom()));
        // Left and top are clamped last so that they win for an oversized box: 1200 wide on an
        // area from 0 to 999, moveRight leaves the left edge at -200 and this brings it back to 0.
        g.moveLeft(std::max(g.left(), area.left()));
        g.moveTop(std::max(g.top(), area.top()));
        box.move(g.topLeft());
    }
    return over;
}

void WidgetMessenger::trackWorkingWindow()
{
    static bool tracking = false;
    // Leaving without qApp does not set the flag, so a later call can still connect.
    if (tracking || !qApp)
        return;
    tracking = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* w) { remember(w); });
    // A window that already has the focus sends no signal, so it is recorded here.
    remember(QGuiApplication::focusWindow());
}

int WidgetMessenger::ask(MsgIcon icon, const QString& caption, const QString& text,
                         const QStringList& buttons, QWidget* parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setWindowModality(Qt::ApplicationModal);
    // The program's texts break lines with carriage returns.
    QString shown = text;
    // Pairs are replaced first; otherwise "\r\n" would end up as two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    switch (icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
    }
    QList<QAbstractButton*> made;
    for (const QString& b : buttons)
        made << box.addButton(b, QMessageBox::AcceptRole);
    if (made.isEmpty())
        made << box.addButton(QMessageBox::Ok);
    // The box sizes itself by its text; a short text would cut the caption.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width = box.fontMetrics().horizontalAdvance(caption) + 160;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    // Without a window of this program to sit over (a refusal at start-up)
    // the box comes in front of every other program's window.
    if (!parent && !placeOverWorkingWindow(box))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    // The answer is the position in `buttons`, 0 for the fallback Ok button, and -1 when no button
    // was clicked.
    return int(made.indexOf(box.clickedButton()));
}

bool WidgetMessenger::inputQuery(const QString& caption, const QString& prompt, QString& value,
                                 QWidget* parent)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent ? parent : workingWindow(), caption, prompt, QLineEdit::Normal,
                                                 value, &ok);
    // A cancelled prompt leaves the caller's value untouched.
    if (ok)
        value = answer;
    return ok;
}

int WidgetMessenger::askWith(QDialog& dialog, MsgIcon, const QString&, const QString&, const QStringList&)
{
    placeOverWorkingWindow(dialog);
    const int result = dialog.exec();
    // Dialog codes count from 1 and answers from 0: 1 gives 0, 3 gives 2, and a rejected dialog's
    // 0 gives -1.
    return result >= 1 ? result - 1 : -1;
}

} // namespace kelpo
