#pragma once
// A small window that says which database is being opened, shown and
// painted before the attach: an attach that waits on the engine's lock
// (another program holding it) then has a word on the screen, and so
// does a repair the attach runs.
#include <QLabel>

namespace kelpo {

class OpeningNotice : public QLabel {
    Q_OBJECT
public:
    OpeningNotice();
    // "Opening the database NAME …", painted before this returns.
    void showFor(const QString& database);
    // Any other word on what the opening does, painted the same way.
    void showText(const QString& text);
    static QString text(const QString& database);
};

} // namespace kelpo
