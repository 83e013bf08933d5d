#pragma once
// The messenger of the program's windows: the widget side of the message seam.
#include "platform/Messenger.h"

namespace kelpo {

// Widget-backed messenger: a QMessageBox per call, wide enough for its
// caption; the program's own box as it is.
class WidgetMessenger : public Messenger {
public:
    int ask(MsgIcon icon, const QString& caption, const QString& text,
            const QStringList& buttons, QWidget* parent = nullptr) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value,
                    QWidget* parent = nullptr) override;
    int askWith(QDialog& dialog, MsgIcon icon, const QString& caption, const QString& text,
                const QStringList& buttons) override;

    // The window the user works in: the active modal window or the active
    // window, else the last one active that is still shown (a box raised
    // while the focus moves finds no active window). Never `except`, a
    // popup or a hidden window; nullptr when there is none.
    static QWidget* workingWindow(const QWidget* except = nullptr);
    // Makes `box` a transient of the working window and places it over that
    // window, inside its screen's available area. Returns that window.
    static QWidget* placeOverWorkingWindow(QWidget& box);
    // Starts following window activation (called once by the application).
    static void trackWorkingWindow();
};

} // namespace kelpo
