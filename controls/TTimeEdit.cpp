/*
 * Keeps a time typed into two boxes, or three with seconds switched on, as one date-time number. A
 * text change runs recompute, which rebuilds zeit_ and validTime_ from the boxes; setZeit, pastes
 * and typed keys reach the value that way too. The seconds box comes and goes with setSekunde, so
 * nedsekunde_ is null without it and shared code asks for it first. Leaving passes from the focus
 * watcher through leave and OnExit to zeitexit, with finishInput handed to leave_ as the step that
 * pads and takes the time. A mouse click also arms clickRun, which treats the next two digits as
 * fresh input.
 */
#include "controls/TTimeEdit.h"
#include <utility>
#include <QApplication>
#include <QKeyEvent>

#include "controls/DateTimeValue.h"
#include "controls/FieldCaption.h"
#include "controls/FocusWatcher.h"
#include "controls/PanelParts.h"
#include "controls/TXEdit.h"
#include "core/Uebersetzer.h"
#include "platform/Messenger.h"

#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace kelpo {

using namespace panelparts;

namespace {

// Message 122 of group 90000: names the field and the form a time takes.
constexpr int kInvalidTimeMessage = 122;

// Takes the panel type rather than a plain widget, because the message depends on the panel's
// language, separator and seconds.
void showInvalidTime(const TTimeEdit* panel)
{
    const QString caption = liste_uebersetzungen_90000.value(2).text;
    Messenger::instance().error(panel->invalidTimeText(), caption.isEmpty() ? QStringLiteral("Error") : caption);
}

} // namespace

TTimeEdit::TTimeEdit(QWidget* parent)
    : QFrame(parent)
    , zeit_(EmptyDateTime)
{
    setUpPanel(this);
    setLineWidth(1);
    // Made before any box is wired, since wirePart connects textChanged to a handler that
    // dereferences leave_.
    leave_ = std::make_unique<LeaveStep>(this, [this] { return finishInput(); }, [this] { showInvalidTime(this); });
    nedstunde_ = makePart(this, "edstunde", 2, true);
    lbstunde_ = makeLabel(this, QString(trenner_));
    nedminute_ = makePart(this, "edminute", 2, false);
    setFocusProxy(nedstunde_);
    wirePart(nedstunde_);
    wirePart(nedminute_);

    watcher_ = new FocusWatcher(this);
    connect(watcher_, &FocusWatcher::entered, this, &TTimeEdit::OnEnter);
    connect(watcher_, &FocusWatcher::exited, this, &TTimeEdit::leave);
    connect(this, &TTimeEdit::OnEnter, this, &TTimeEdit::zeitenter);
    connect(this, &TTimeEdit::OnExit, this, &TTimeEdit::zeitexit);
    connect(watcher_, &FocusWatcher::exited, this, [this] { deselectOthers(parts(), nullptr); });

    layoutFromFont();
}

TTimeEdit::~TTimeEdit() = default;

// Kept apart from the constructor because setSekunde wires a box that is made later. recompute is
// connected before the note to leave_, and Qt keeps that order, so zeit_ is current when leave_ is
// told.
void TTimeEdit::wirePart(TXEdit* part)
{
    connect(part, &QLineEdit::textChanged, this, &TTimeEdit::recompute);
    connect(part, &QLineEdit::textChanged, this, [this] { leave_->changed(); });
    connect(part, &TXEdit::OnEnter, this, [this, part] { deselectOthers(parts(), part); });
    connect(part, &TXEdit::OnKeyPress, this, [this, part](QChar& key) { partKeyPress(part, key); });
    connect(part, &TXEdit::OnKeyDown, this,
            [this, part](int& key, Qt::KeyboardModifiers m) { partKeyDown(part, key, m); });
    connect(part, &TXEdit::OnKeyUp, this,
            [this, part](int& key, Qt::KeyboardModifiers m) { partKeyUp(part, key, m); });
    connect(part, &TXEdit::OnPaste, this,
            [this, part](const QString& text, bool& handled) { partPaste(part, text, handled); });
    part->installEventFilter(this);
}

// Built afresh on each call, so a list must not be kept across setSekunde, which deletes the
// seconds box.
QList<TXEdit*> TTimeEdit::parts() const
{
    QList<TXEdit*> out{nedstunde_, nedminute_};
    if (nedsekunde_)
        out << nedsekunde_;
    return out;
}

// With a colon as separator this gives hh:mm, or hh:mm:ss with seconds. Both the error text and
// the paste refusal quote it, so they follow the panel's settings.
QString TTimeEdit::form() const
{
    QString f = QStringLiteral("hh") + trenner_ + QStringLiteral("mm");
    if (sekunde_)
        f += trenner_ + QStringLiteral("ss");
    return f;
}

QString TTimeEdit::invalidTimeText() const
{
    QString text = liste_uebersetzungen_90000.value(kInvalidTimeMessage).text;
    if (text.isEmpty())
        text = sprache_ == Englisch
            ? QStringLiteral("\"%1\" holds no valid time. Please type it as %2 (hours 00 to 23), or empty all its "
                             "parts.")
            : QStringLiteral("\"%1\" enthält keine gültige Zeit. Bitte als %2 eingeben (Stunden 00 bis 23) oder "
                             "alle Teile leeren.");
    // Both values go in with a single arg call, so a %2 that happened to stand in the caption is
    // not taken for the second place.
    return text.arg(fieldCaption(this), form());
}

void TTimeEdit::recompute()
{
    validTime_ = false;
    const int h = nedstunde_->intwert();
    const int m = nedminute_->intwert();
    // Without a seconds box the time counts as being on the full minute.
    const int s = nedsekunde_ ? nedsekunde_->intwert() : 0;
    double v = EmptyDateTime;
    if (tryEncodeTime(h, m, s, 0, &v)) {
        zeit_ = v;
        validTime_ = true;
    } else {
        zeit_ = EmptyDateTime;
    }
}

// Filling a box runs recompute whenever its text changes, so zeit_ and validTime_ are rewritten
// along the way; the flag is therefore assigned after the texts.
void TTimeEdit::setZeit(double x)
{
    // Empties the boxes even when zeit_ is already EmptyDateTime, as it is while they hold an
    // unfinished time; the comparison below would otherwise return and leave those digits
    // standing.
    if (isEmptyDateTime(x)) {
        nedstunde_->setText(QString());
        nedminute_->setText(QString());
        if (nedsekunde_)
            nedsekunde_->setText(QString());
        validTime_ = true;
    }
    if (x == zeit_)
        return;
    zeit_ = x;
    if (isEmptyDateTime(x))
        return;
    int h = 0, m = 0, s = 0, ms = 0;
    if (tryDecodeTime(x, &h, &m, &s, &ms)) {
        nedstunde_->setText(twoDigits(h));
        nedminute_->setText(twoDigits(m));
        if (nedsekunde_)
            nedsekunde_->setText(twoDigits(s));
        validTime_ = true;
        return;
    }
    // A number that is no time must not stay behind as the value.
    showInvalidTime(this);
    nedstunde_->setText(QString());
    nedminute_->setText(QString());
    if (nedsekunde_)
        nedsekunde_->setText(QString());
    // Clearing boxes that were already empty emits no signal, so the refused number has to be
    // taken out of zeit_ here.
    zeit_ = EmptyDateTime;
    validTime_ = false;
}

void TTimeEdit::setSekunde(bool on)
{
    if (on == sekunde_)
        return;
    sekunde_ = on;
    if (on) {
        lbminute_ = makeLabel(this, QString(trenner_));
        lbminute_->setFont(font());
        nedsekunde_ = makePart(this, "edsekunde", 2, false);
        nedsekunde_->setFont(font());
        wirePart(nedsekunde_);
        // A time already shown stays complete: 12:30 becomes 12:30:00. An empty panel gets no
        // zeros, so it still counts as empty.
        if (!nedstunde_->text().isEmpty())
            nedsekunde_->setText(QStringLiteral("00"));
        // Needed although the 00 above runs it as well: with no hour typed, no text changes and
        // nothing else would bring the value in line with the new box.
        recompute();
    } else {
        delete lbminute_;
        lbminute_ = nullptr;
        TXEdit* gone = nedsekunde_;
        // The member is cleared before the box is deleted, so that whatever runs during the
        // deletion, such as a focus change, finds a panel without seconds instead of a
        // half-destroyed box.
        nedsekunde_ = nullptr;
        delete gone;
        // Drops the seconds from the value: 12:30:45 becomes 12:30:00.
        recompute();
    }
    layoutFromFont();
}

void TTimeEdit::setTrenner(QChar c)
{
    if (c == trenner_)
        return;
    trenner_ = c;
    lbstunde_->setText(QString(c));
    if (lbminute_)
        lbminute_->setText(QString(c));
    // The new character may be wider or narrower, which shifts the boxes behind it.
    layoutFromFont();
}

// The focus moves to the hour whichever box it came into. eventFilter has stored the reason by
// then, from the FocusIn of that box.
void TTimeEdit::zeitenter()
{
    // A click into a panel that shows a value leaves the caret where it
    // landed, as in any field.
    if (enterReason_ == Qt::MouseFocusReason && !allEmpty(parts()))
        return;
    nedstunde_->setFocus();
}

bool TTimeEdit::finishInput()
{
    validTime_ = false;
    // Fills up one box: a single 5 becomes 05, and an empty box becomes 00 if the one before it
    // holds something. Two digits are left as they are.
    auto pad = [](TXEdit* part, const TXEdit* before) {
        if (part->text().size() >= 2)
            return;
        if (part->text().isEmpty() && !before->text().isEmpty())
            part->setText(QStringLiteral("00"));
        int v = 0;
        if (part->text().size() == 1 && TXEdit::parseInteger(part->text(), &v))
            part->setText(twoDigits(v));
    };
    // Minutes before seconds, because each box looks at its neighbour to the left: a lone hour 12
    // first gives minutes 00, and only then do the seconds become 00.
    pad(nedminute_, nedstunde_);
    if (nedsekunde_)
        pad(nedsekunde_, nedminute_);

    const int s = nedsekunde_ ? nedsekunde_->intwert() : 0;
    double v = EmptyDateTime;
    if (tryEncodeTime(nedstunde_->intwert(), nedminute_->intwert(), s, 0, &v)) {
        zeit_ = v;
        validTime_ = true;
        return true;
    }
    // No input at all is an accepted end: it returns true, while validTime_ stays false.
    if (allEmpty(parts())) {
        zeit_ = EmptyDateTime;
        return true;
    }
    return false;
}

void TTimeEdit::reportInvalid()
{
    leave_->reportNow();
}

void TTimeEdit::leave()
{
    if (leave_->leaving())
        emit OnExit();
}

// The last step has to be markLeft, because padding or emptying the boxes counts as a change for
// leave_.
void TTimeEdit::forgetInput()
{
    if (!finishInput())
        setZeit(EmptyDateTime);
    markLeft();
}

void TTimeEdit::markLeft()
{
    leave_->forget();
}

void TTimeEdit::zeitexit()
{
    leave_->exit();
}

void TTimeEdit::partKeyPress(TXEdit* part, QChar& key)
{
    const char16_t k = key.unicode();
    if (k == 13) {
        key = QChar();
        part->focusNextControl();
        return;
    }
    if (k == 1) {
        selectWhole(parts());
        key = QChar();
        return;
    }
    // Copy and paste go on to the box (a paste to the panel's own check).
    if (k == 3 || k == 22)
        return;
    const bool digit = isDigitKey(k);
    // Only digits, the dot and Backspace get past this point. The dot is the key for the next box
    // whatever character trenner_ shows.
    if (!digit && k != '.' && k != 8) {
        key = QChar();
        return;
    }
    // Asked before anything else looks at the key: on the second digit of a run it has retyped
    // both digits itself, and nothing is left to do.
    if (clickRun(part, key))
        return;
    beforeTyping(parts(), part, k);
    // Backspace moves to the part before only from an empty caret position;
    // over a selection it erases it.
    const bool backAtStart = k == 8 && !part->hasSelectedText();
    const int caret = part->caret();
    const QString t = part->text();
    const QChar first = t.isEmpty() ? QChar() : t.at(0);
    // The hour as it stands before this key goes in. After 24 the minute and second branches below
    // use it to replace digits with 0.
    const bool hour24 = nedstunde_->text() == QLatin1String("24");

    if (part == nedstunde_) {
        if (caret == 0) {
            // There is no box before the hour, so Backspace at its start is dropped, and so is a
            // dot with nothing typed before it.
            if (k == '.' || backAtStart) {
                // Dropped by setting it to a null QChar; a key left unchanged goes on to the box.
                key = QChar();
            } else if (isDigitKey(k, '3', '9')) {
                // No hour starts with 3 to 9: a 7 gets its zero, lands behind it as 07, and the
                // focus goes on to the minutes. 0, 1 and 2 wait for a second digit.
                nedstunde_->setText(QStringLiteral("0"));
                nedstunde_->setCursorPosition(1);
                nedstunde_->focusAfterKey(nedminute_);
            }
        } else if (caret == 1) {
            if (k == '.') {
                if (t.size() == 1)
                    nedstunde_->setText(QStringLiteral("0") + t);
                nedstunde_->focusAfterKey(nedminute_);
            } else if (digit && (first == QLatin1Char('0') || first == QLatin1Char('1'))) {
                nedstunde_->focusAfterKey(nedminute_);
            } else if (first == QLatin1Char('2')) {
                // After a 2 the hours run up to 24; 5 to 9 are dropped and the focus stays.
                if (isDigitKey(k, '0', '4'))
                    nedstunde_->focusAfterKey(nedminute_);
                else if (isDigitKey(k, '5', '9'))
                    key = QChar();
            }
        }
    } else if (part == nedminute_) {
        if (caret == 0) {
            if (backAtStart) {
                // The caret goes behind the last digit of the hour, so the next Backspace erases
                // that digit.
                nedminute_->focusAfterKey(nedstunde_, int(nedstunde_->text().size()));
            } else if (k == '.') {
                key = QChar();
            } else if (isDigitKey(k, '6', '9')) {
                // 6 to 9 cannot start a minute, so 7 becomes 07. Without a seconds box this is the
                // last part and the focus stays.
                nedminute_->setText(QStringLiteral("0"));
                nedminute_->setCursorPosition(1);
                if (nedsekunde_)
                    nedminute_->focusAfterKey(nedsekunde_);
            } else if (digit && hour24) {
                key = QLatin1Char('0');
            }
        } else if (caret == 1) {
            if (nedsekunde_ && k == '.') {
                if (t.size() == 1)
                    nedminute_->setText(QStringLiteral("0") + t);
                nedminute_->focusAfterKey(nedsekunde_);
            } else if (digit) {
                // After hour 24 the second minute digit goes in as 0, whichever digit was pressed.
                if (hour24)
                    key = QLatin1Char('0');
                if (nedsekunde_)
                    nedminute_->focusAfterKey(nedsekunde_);
            }
        }
    } else if (part == nedsekunde_) {
        if (caret == 0) {
            if (backAtStart) {
                nedsekunde_->focusAfterKey(nedminute_, int(nedminute_->text().size()));
            } else if (k == '.') {
                key = QChar();
            } else if (isDigitKey(k, '6', '9')) {
                nedsekunde_->setText(QStringLiteral("0"));
                nedsekunde_->setCursorPosition(1);
            } else if (digit && hour24) {
                key = QLatin1Char('0');
            }
        } else if (caret == 1 && digit && hour24) {
            key = QLatin1Char('0');
        }
    }
}

// Lets a user click into the middle of a full box and simply type a new value. eventFilter notes
// the clicked box; the first digit is remembered and typed as usual, and the second has both typed
// again from the start of that box. In 12:30, a click between 1 and 2 followed by 0 and 8 gives
// the hour 08. Any key that is no digit ends the run.
bool TTimeEdit::clickRun(TXEdit* part, QChar& key)
{
    TXEdit* from = clickedPart_;
    if (!from || !isDigitKey(key.unicode())) {
        clickedPart_ = nullptr;
        return false;
    }
    if (runFirst_.isNull()) {
        // Only a caret inside a full part starts a run; elsewhere the keys
        // type as always.
        const int caret = part->cursorPosition();
        // With two places the only caret inside a full box is 1. A different box here means that
        // the focus has moved since the click.
        if (part != from || part->hasSelectedText() || part->text().size() < part->maxLength() || caret <= 0 ||
            caret >= part->text().size()) {
            clickedPart_ = nullptr;
            return false;
        }
        runFirst_ = key;
        return false;
    }
    // The second digit: both typed again from the clicked part's start.
    const QChar first = std::exchange(runFirst_, QChar());
    // Cleared before the digits are sent, because each of them comes back through partKeyPress
    // into this method and must count as ordinary typing there.
    clickedPart_ = nullptr;
    from->setFocus();
    from->setText(QString());
    auto typeKey = [](QWidget* w, QChar c) {
        if (!w)
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    };
    typeKey(from, first);
    // Goes to whatever has the focus now, since the first digit may have moved it: 7 fills the
    // hour as 07 and the next digit belongs to the minutes.
    typeKey(QApplication::focusWidget(), key);
    // The digit has been sent already; leaving it in key would insert it twice.
    key = QChar();
    return true;
}

void TTimeEdit::partPaste(TXEdit* part, const QString& text, bool& handled)
{
    if (fitsPart(part, text.trimmed()))
        return;
    handled = true;
    int h = 0, m = 0, sec = 0;
    double v = EmptyDateTime;
    // Seconds that the panel cannot show are refused, not dropped.
    if (pastedTime(text, trenner_, &h, &m, &sec) && (nedsekunde_ || sec <= 0)
        && tryEncodeTime(h, m, std::max(sec, 0), 0, &v)) {
        nedstunde_->setText(twoDigits(h));
        nedminute_->setText(twoDigits(m));
        TXEdit* last = nedminute_;
        if (nedsekunde_) {
            nedsekunde_->setText(twoDigits(std::max(sec, 0)));
            last = nedsekunde_;
        }
        // The caret is set after the focus, so it ends behind the last digit with nothing
        // selected, whatever gaining the focus does to the box.
        last->setFocus();
        last->deselect();
        last->end(false);
        return;
    }
    Messenger::instance().warning(
        pasteRefusal(fieldCaption(this), text, QStringLiteral("a time as %1").arg(form())));
}

void TTimeEdit::partKeyDown(TXEdit* part, int& key, Qt::KeyboardModifiers mods)
{
    if (homeOrEnd(parts(), key, mods))
        return;
    // Plain Delete is announced to the helper as Backspace; Ctrl+Delete waits for partKeyUp, which
    // empties the panel.
    if (key == Qt::Key_Delete && !(mods & Qt::ControlModifier))
        beforeTyping(parts(), part, 8);
    else if (key == Qt::Key_Right && part->caret() == 2) {
        if (part == nedstunde_) {
            nedminute_->setFocus();
            // The arrow is used up by the change of box and does not move a caret as well.
            key = 0;
        } else if (part == nedminute_ && nedsekunde_) {
            nedsekunde_->setFocus();
            key = 0;
        }
    } else if (key == Qt::Key_Left && part->caret() == 0) {
        if (part == nedminute_) {
            nedstunde_->setFocus();
            key = 0;
        } else if (part == nedsekunde_) {
            nedminute_->setFocus();
            key = 0;
        }
    }
}

void TTimeEdit::partKeyUp(TXEdit* part, int& key, Qt::KeyboardModifiers mods)
{
    if (key != Qt::Key_Delete || !(mods & Qt::ControlModifier))
        return;
    // Empties the boxes even if they hold only part of a time, since setZeit clears them before it
    // compares values.
    setZeit(EmptyDateTime);
    if (part != nedstunde_)
        nedstunde_->setFocus();
}

// With parts of 16, separators of 4 and a rightPad of 6, x runs 2, 18, 22, 38 and the panel is 44
// wide; seconds take it to 58 and 64.
void TTimeEdit::layoutParts(int partWidth, int rightPad)
{
    const int partHeight = nedstunde_->fontMetrics().height() + 2;
    const int top = 3;
    int x = 2;
    auto place = [&](QWidget* w, int width) {
        w->setGeometry(x, top, width, partHeight);
        x += width;
    };
    place(nedstunde_, partWidth);
    lbstunde_->adjustSize();
    place(lbstunde_, lbstunde_->width());
    place(nedminute_, partWidth);
    // One test covers label and box, as setSekunde makes and removes them together.
    if (nedsekunde_) {
        lbminute_->adjustSize();
        place(lbminute_, lbminute_->width());
        place(nedsekunde_, partWidth);
    }
    const QSize size(x + rightPad, partHeight + 2 * top);
    setMinimumSize(size);
    resize(size);
}

void TTimeEdit::layoutFromFont()
{
    const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("99"));
    layoutParts(w + 2, 6);
}

// A later setSekunde, setTrenner or font change lays the panel out through layoutFromFont again
// and replaces these widths.
void TTimeEdit::zeitresize()
{
    const QWidget* owner = window() ? window() : this;
    layoutParts(QFontMetrics(owner->font()).horizontalAdvance(QStringLiteral("99")) + 1, 8);
}

void TTimeEdit::changeEvent(QEvent* e)
{
    QFrame::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Going through the children reaches the seconds box and its separator when they exist;
        // children that are no widgets are passed over.
        for (QObject* o : children())
            if (auto* w = qobject_cast<QWidget*>(o))
                w->setFont(font());
        layoutFromFont();
    }
}

bool TTimeEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        enterReason_ = static_cast<QFocusEvent*>(e)->reason();
    } else if (e->type() == QEvent::MouseButtonPress) {
        // Each press starts clickRun anew. In an empty panel the focus then goes to the hour, and
        // a run noted for another box ends at the first digit because the boxes differ.
        clickedPart_ = qobject_cast<TXEdit*>(watched);
        runFirst_ = QChar();
    }
    if (e->type() == QEvent::MouseButtonPress && watched != nedstunde_ && allEmpty(parts())) {
        // An empty time starts at the hour, wherever the click lands.
        nedstunde_->setFocus(Qt::MouseFocusReason);
        nedstunde_->setCursorPosition(0);
        return true;
    }
    return QFrame::eventFilter(watched, e);
}

void TTimeEdit::mousePressEvent(QMouseEvent* e)
{
    // A click on a separator or the border takes the focus into the field
    // too, behind the part before it, so that what is typed next lands there.
    // The press ends here: a scroll box around that took the focus on it
    // would leave the field with no control for the keys.
    if (e->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(e);
        return;
    }
    clickBesideParts(parts(), e->position().toPoint());
    e->accept();
}

} // namespace kelpo
