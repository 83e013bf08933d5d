#pragma once
// A small window that says which database is being opened, shown and
// painted before the attach: an attach that waits on the engine's lock
// (another program holding it) then has a word on the screen.
#include <QLabel>

namespace kelpo {

class OpeningNotice : public QLabel {
    Q_OBJECT
public:
    OpeningNotice();
    // "Opening the database NAME …", painted before this returns.
    void showFor(const QString& database);
    static QString text(const QString& database);
};

} // namespace kelpo
