#pragma once
// Time panel: hour, minute and optionally second typed into integer boxes.
// The value is the time of day as a fraction of a day; EmptyDateTime stands
// for no time.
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

class TTimeEdit : public QFrame {
    Q_OBJECT
public:
    enum TSprache { Deutsch, Englisch };
    Q_ENUM(TSprache)

private:
    Q_PROPERTY(double Zeit READ Zeit WRITE setZeit)
    Q_PROPERTY(bool ValidTime READ ValidTime)
    Q_PROPERTY(bool Sekunde READ Sekunde WRITE setSekunde)
    Q_PROPERTY(QChar Trenner READ Trenner WRITE setTrenner)
    Q_PROPERTY(TSprache Sprache READ Sprache WRITE setSprache)

public:
    explicit TTimeEdit(QWidget* parent = nullptr);
    ~TTimeEdit() override;

    double Zeit() const { return zeit_; }
    void setZeit(double x);
    bool ValidTime() const { return validTime_; }

    // What leaving the panel does to the parts, without a word: an empty or
    // one-digit minute (second) padded, the time taken. False when the
    // parts hold no time of day and are not all empty.
    bool finishInput();
    // The refusal of what the parts hold, naming the field and the form a
    // time takes; it replaces the one that leaving the panel has pending.
    void reportInvalid();
    // Leaving the panel as the focus leaving it does (a command that
    // commits while the focus is here): OnExit runs unless the panel was
    // left since its last change.
    void leave();
    // The window dropped the input: an unfinished time is emptied, no
    // refusal is pending, and the panel counts as left.
    void forgetInput();
    // The panel counts as left as it is now (a message has named it):
    // leaving it unchanged says nothing.
    void markLeft();
    // That refusal's text, in the loaded language.
    QString invalidTimeText() const;
    bool Sekunde() const { return sekunde_; }
    void setSekunde(bool on);
    QChar Trenner() const { return trenner_; }
    void setTrenner(QChar c);
    TSprache Sprache() const { return sprache_; }
    void setSprache(TSprache s) { sprache_ = s; }

    TXEdit* edstunde() const { return nedstunde_; }
    TXEdit* edminute() const { return nedminute_; }
    TXEdit* edsekunde() const { return nedsekunde_; } // null while Sekunde is off

    QSize sizeHint() const override { return minimumSize(); }

public slots:
    // The panel's own enter and exit handling; OnEnter and OnExit are
    // connected to them. A window that wants its own exit handling
    // disconnects zeitexit from OnExit and calls it itself first.
    void zeitenter();
    void zeitexit();
    void zeitresize();

signals:
    void OnEnter();
    void OnExit();

protected:
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QList<TXEdit*> parts() const;
    void recompute();
    void wirePart(TXEdit* part);
    void partKeyPress(TXEdit* part, QChar& key);
    void partKeyDown(TXEdit* part, int& key, Qt::KeyboardModifiers mods);
    void partKeyUp(TXEdit* part, int& key, Qt::KeyboardModifiers mods);
    void partPaste(TXEdit* part, const QString& text, bool& handled);
    // "hh:mm" (with seconds "hh:mm:ss") in the panel's separator.
    QString form() const;
    void layoutParts(int partWidth, int rightPad);
    void layoutFromFont();

    TXEdit* nedstunde_ = nullptr;
    TXEdit* nedminute_ = nullptr;
    TXEdit* nedsekunde_ = nullptr;
    QLabel* lbstunde_ = nullptr;
    QLabel* lbminute_ = nullptr;
    double zeit_;
    bool validTime_ = true;
    bool sekunde_ = false;
    TSprache sprache_ = Deutsch;
    QChar trenner_ = QLatin1Char('.');
    Qt::FocusReason enterReason_ = Qt::OtherFocusReason;
    // Digits typed after a click into the middle of a full part: the first
    // one overwrites at the caret; a second one makes the run a whole value
    // typed from that part's start.
    TXEdit* clickedPart_ = nullptr;
    QChar runFirst_;
    bool clickRun(TXEdit* part, QChar& key);
    std::unique_ptr<panelparts::LeaveStep> leave_;
    FocusWatcher* watcher_ = nullptr;
};

} // namespace kelpo
