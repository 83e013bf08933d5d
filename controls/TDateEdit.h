#pragma once
// Date panel: day, month and year typed into three integer boxes. The value is
// a date-time number (see DateTimeValue.h); EmptyDateTime stands for no date.
// While the user types, years below 50 count as 20xx; when the panel is left,
// a year of one or two digits is completed to 19xx from 30 up, else 20xx.
#include <QFrame>

#include <memory>

class QLabel;
class QMouseEvent;

namespace kelpo {

class FocusWatcher;
class TXEdit;
namespace panelparts {
class LeaveStep;
}

class TDateEdit : public QFrame {
    Q_OBJECT
    Q_PROPERTY(double Datum READ Datum WRITE setDatum)
    Q_PROPERTY(bool ValidDate READ ValidDate)

public:
    explicit TDateEdit(QWidget* parent = nullptr);
    ~TDateEdit() override;

    double Datum() const { return datum_; }
    void setDatum(double x);
    bool ValidDate() const { return validDate_; }

    // What leaving the panel does to the parts, without a word: a short
    // year completed, the date taken. False when the parts hold no date and
    // are not all empty (an unfinished or impossible date).
    bool finishInput();
    // The refusal of what the parts hold, naming the field and the form a
    // date takes; it replaces the one that leaving the panel has pending.
    void reportInvalid();
    // Leaving the panel as the focus leaving it does (a command that
    // commits while the focus is here): OnExit runs unless the panel was
    // left since its last change.
    void leave();
    // The window dropped the input: an unfinished date is emptied, no
    // refusal is pending, and the panel counts as left.
    void forgetInput();
    // The panel counts as left as it is now (a message has named it):
    // leaving it unchanged says nothing.
    void markLeft();

    TXEdit* edtag() const { return nedtag_; }
    TXEdit* edmonat() const { return nedmonat_; }
    TXEdit* edjahr() const { return nedjahr_; }

    QSize sizeHint() const override { return minimumSize(); }

public slots:
    // The panel's own enter and exit handling; OnEnter and OnExit are
    // connected to them. A window that wants its own exit handling
    // disconnects datumexit from OnExit (and may call it itself).
    void datumenter();
    void datumexit();
    // Lays the parts out from the text extents in the owning window's font.
    void datumresize();

signals:
    // The focus came into the panel from another control of the window.
    void OnEnter();
    // The focus left the panel for another control of the window.
    void OnExit();

protected:
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QList<TXEdit*> parts() const;
    void recompute();
    void partKeyPress(TXEdit* part, QChar& key);
    void partKeyDown(TXEdit* part, int& key, Qt::KeyboardModifiers mods);
    void partKeyUp(TXEdit* part, int& key, Qt::KeyboardModifiers mods);
    void partPaste(TXEdit* part, const QString& text, bool& handled);
    void layoutParts(int shortWidth, int longWidth, int rightPad);
    void layoutFromFont();

    TXEdit* nedtag_ = nullptr;
    TXEdit* nedmonat_ = nullptr;
    TXEdit* nedjahr_ = nullptr;
    QLabel* lbtag_ = nullptr;
    QLabel* lbmonat_ = nullptr;
    double datum_;
    bool validDate_ = false;
    Qt::FocusReason enterReason_ = Qt::OtherFocusReason;
    std::unique_ptr<panelparts::LeaveStep> leave_;
    FocusWatcher* watcher_ = nullptr;
};

} // namespace kelpo
