/*
 * Keeps a date typed into three boxes as one date-time number. A text change in a box runs
 * recompute, which rebuilds datum_ and validDate_ from the three texts, so typing, pasting and
 * setDatum share one path to the value. The key and paste handlers pad, refuse or redirect input
 * and move the focus between the boxes. The way out runs from the focus watcher through leave and
 * OnExit to datumexit, while finishInput, handed to leave_ as a callback, completes the year and
 * takes the date.
 */
#include "controls/TDateEdit.h"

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

namespace kelpo {

using namespace panelparts;

namespace {

// Message 121 of group 90000: names the field and the form a date takes.
constexpr int kInvalidDateMessage = 121;

// In the user's language when the texts are loaded.
QString invalidDateText(const QWidget* panel)
{
    // A text from the list needs a %1, which the last line replaces with the field's caption.
    // While the entry is empty, the English sentence below stands in for it.
    QString text = liste_uebersetzungen_90000.value(kInvalidDateMessage).text;
    if (text.isEmpty())
        text = QStringLiteral("\"%1\" holds no valid date. Please type it as dd.mm.yyyy (day, month, year), or "
                              "empty all three parts.");
    return text.arg(fieldCaption(panel));
}

void showInvalidDate(const QWidget* panel)
{
    const QString caption = liste_uebersetzungen_90000.value(2).text;
    Messenger::instance().error(invalidDateText(panel), caption.isEmpty() ? QStringLiteral("Error") : caption);
}

} // namespace

// The order matters: leave_ exists before the boxes are connected, because their textChanged
// handler dereferences it, and the layout comes last because it measures and places all five
// children.
TDateEdit::TDateEdit(QWidget* parent)
    : QFrame(parent)
    , datum_(EmptyDateTime)
{
    setUpPanel(this);
    leave_ = std::make_unique<LeaveStep>(this, [this] { return finishInput(); }, [this] { showInvalidDate(this); });
    nedtag_ = makePart(this, "edtag", 2, true);
    lbtag_ = makeLabel(this, QStringLiteral("."));
    nedmonat_ = makePart(this, "edmonat", 2, false);
    lbmonat_ = makeLabel(this, QStringLiteral("."));
    nedjahr_ = makePart(this, "ed_jahr", 4, false);
    // Setting the focus on the panel itself lands in the day box.
    setFocusProxy(nedtag_);

    for (TXEdit* part : {nedtag_, nedmonat_, nedjahr_}) {
        // Qt runs slots in the order they were connected, so datum_ is already up to date when
        // leave_ hears of the change.
        connect(part, &QLineEdit::textChanged, this, &TDateEdit::recompute);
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

    watcher_ = new FocusWatcher(this);
    // The watcher's signals are passed on as OnEnter and OnExit instead of calling the handlers
    // directly, which is what lets a window disconnect datumexit and put its own handling in its
    // place.
    connect(watcher_, &FocusWatcher::entered, this, &TDateEdit::OnEnter);
    connect(watcher_, &FocusWatcher::exited, this, &TDateEdit::leave);
    connect(this, &TDateEdit::OnEnter, this, &TDateEdit::datumenter);
    connect(this, &TDateEdit::OnExit, this, &TDateEdit::datumexit);
    connect(watcher_, &FocusWatcher::exited, this, [this] { deselectOthers(parts(), nullptr); });

    layoutFromFont();
}

TDateEdit::~TDateEdit() = default;

// Left to right as on screen; the shared panel helpers are given the boxes in this order.
QList<TXEdit*> TDateEdit::parts() const
{
    return {nedtag_, nedmonat_, nedjahr_};
}

// Runs on every text change, so it has to cope with half-typed dates: whatever does not encode
// leaves datum_ at EmptyDateTime and validDate_ false, without a message.
void TDateEdit::recompute()
{
    validDate_ = false;
    int y = nedjahr_->intwert();
    const int m = nedmonat_->intwert();
    const int d = nedtag_->intwert();
    // The two steps cannot both apply: 49 becomes 2049 and is then out of reach of the second
    // test, while 50 skips the first and becomes 1950. A negative number passes both unchanged.
    if (y >= 0 && y < 50)
        y += 2000;
    if (y >= 0 && y < 100)
        y += 1900;
    // Three digits are a year still being typed.
    if (nedjahr_->text().size() == 3)
        y = -1;
    double v = EmptyDateTime;
    if (tryEncodeDate(y, m, d, &v)) {
        datum_ = v;
        validDate_ = true;
    } else {
        datum_ = EmptyDateTime;
    }
}

// A setText that changes a box runs recompute at once, so datum_ and validDate_ are rewritten
// while the boxes are filled one after the other. The flags assigned after the texts are therefore
// the ones that last.
void TDateEdit::setDatum(double x)
{
    // The boxes are emptied before the comparison with datum_. A lone 12 in the day box already
    // leaves datum_ at EmptyDateTime, so comparing first would return early and leave the 12
    // standing.
    if (isEmptyDateTime(x)) {
        nedtag_->setText(QString());
        nedmonat_->setText(QString());
        nedjahr_->setText(QString());
        validDate_ = false;
    }
    if (x == datum_)
        return;
    datum_ = x;
    if (isEmptyDateTime(x))
        return;
    int y = 0, m = 0, d = 0;
    if (tryDecodeDate(x, &y, &m, &d)) {
        nedtag_->setText(twoDigits(d));
        nedmonat_->setText(twoDigits(m));
        nedjahr_->setText(QString::number(y));
        // Set by hand because setText with an unchanged text emits no signal, and then recompute
        // does not run.
        validDate_ = true;
        return;
    }
    // A number that is no date must not stay behind as the value.
    showInvalidDate(this);
    nedtag_->setText(QString());
    nedmonat_->setText(QString());
    nedjahr_->setText(QString());
    // If the boxes were empty before, clearing them emits nothing and datum_ would still hold the
    // refused number assigned above.
    datum_ = EmptyDateTime;
    validDate_ = false;
}

// Whichever box the focus came into, typing starts at the day. The reason tested here was stored
// by eventFilter when the box received its FocusIn.
void TDateEdit::datumenter()
{
    // A click into a panel that shows a value leaves the caret where it
    // landed, as in any field.
    if (enterReason_ == Qt::MouseFocusReason && !allEmpty(parts()))
        return;
    nedtag_->setFocus();
}

// May change the year box, which runs recompute on the way; the checks below then read the boxes
// again, so the result rests on the completed year. All boxes empty is a proper end too: it
// returns true with validDate_ still false.
bool TDateEdit::finishInput()
{
    validDate_ = false;
    const QString yearText = nedjahr_->text();
    int y = 0;
    // A typed 5 becomes 2005, 29 becomes 2029 and 30 becomes 1930. This limit differs from the one
    // in recompute, so 35 counts as 2035 while typing and as 1935 once the panel is left.
    if (yearText.size() < 3 && TXEdit::parseInteger(yearText, &y) && y >= 0)
        nedjahr_->setText((y >= 30 ? QStringLiteral("19") : QStringLiteral("20")) + twoDigits(y));

    // A year of three digits is unfinished, not the year 202.
    double v = EmptyDateTime;
    if (nedjahr_->text().size() != 3
        && tryEncodeDate(nedjahr_->intwert(), nedmonat_->intwert(), nedtag_->intwert(), &v)) {
        datum_ = v;
        validDate_ = true;
        return true;
    }
    if (allEmpty(parts())) {
        datum_ = EmptyDateTime;
        return true;
    }
    return false;
}

void TDateEdit::reportInvalid()
{
    leave_->reportNow();
}

void TDateEdit::leave()
{
    if (leave_->leaving())
        emit OnExit();
}

// markLeft has to come last: finishInput and setDatum may change the boxes, and each such change
// is reported to leave_ as new input.
void TDateEdit::forgetInput()
{
    if (!finishInput())
        setDatum(EmptyDateTime);
    markLeft();
}

void TDateEdit::markLeft()
{
    leave_->forget();
}

void TDateEdit::datumexit()
{
    leave_->exit();
}

// The key comes by reference: a handler that sets it to a null QChar withholds it from the box,
// one that leaves it alone lets the box insert it.
void TDateEdit::partKeyPress(TXEdit* part, QChar& key)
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
    // Caret, text and selection are read only after this call, so that they show the boxes as it
    // leaves them.
    beforeTyping(parts(), part, k);
    // Backspace moves to the part before only from an empty caret position;
    // over a selection it erases it.
    const bool backAtStart = k == 8 && !part->hasSelectedText();
    const int caret = part->caret();
    const QString t = part->text();
    const QChar first = t.isEmpty() ? QChar() : t.at(0);
    const bool isSep = k == '.' || k == '/';

    if (part == nedtag_) {
        // No day starts with 4 to 9, so a typed 4 gets its zero first and, still being in key,
        // lands behind it as 04. The digits 0 to 3 wait for a second one.
        if (caret == 0 && isDigitKey(k, '4', '9')) {
            nedtag_->setText(QStringLiteral("0"));
            nedtag_->setCursorPosition(1);
            nedtag_->focusAfterKey(nedmonat_);
        } else if (caret == 1) {
            // A separator closes a single digit early: 3 and then a dot gives 03.
            if (isSep) {
                if (t.size() == 1)
                    nedtag_->setText(QStringLiteral("0") + t);
                nedtag_->focusAfterKey(nedmonat_);
            } else if (first == QLatin1Char('0')) {
                // Refuses 00. Backspace is kept out of the jump, as it erases the zero and the
                // user stays here.
                if (k == '0')
                    key = QChar();
                else if (k != 8)
                    nedtag_->focusAfterKey(nedmonat_);
            } else if (first == QLatin1Char('1') || first == QLatin1Char('2')) {
                if (isDigitKey(k))
                    nedtag_->focusAfterKey(nedmonat_);
            } else if (first == QLatin1Char('3')) {
                // After a 3 only 30 and 31 can be days; 2 to 9 are dropped and the focus stays for
                // another try.
                if (isDigitKey(k, '0', '1'))
                    nedtag_->focusAfterKey(nedmonat_);
                else if (isDigitKey(k, '2', '9'))
                    key = QChar();
            }
        }
    } else if (part == nedmonat_) {
        if (caret == 0) {
            if (backAtStart) {
                nedmonat_->focusAfterKey(nedtag_, 2);
            } else if (isSep) {
                key = QChar();
            } else if (isDigitKey(k, '2', '9')) {
                // Same padding as for the day, from 2 upwards: 7 becomes 07, while 1 waits because
                // 10, 11 and 12 are still possible.
                nedmonat_->setText(QStringLiteral("0"));
                nedmonat_->setCursorPosition(1);
                nedmonat_->focusAfterKey(nedjahr_);
            }
        } else if (caret == 1) {
            if (isSep) {
                if (t.size() == 1)
                    nedmonat_->setText(QStringLiteral("0") + t);
                nedmonat_->focusAfterKey(nedjahr_);
            } else if (first == QLatin1Char('0')) {
                if (k == '0')
                    key = QChar();
                else if (k != 8)
                    nedmonat_->focusAfterKey(nedjahr_);
            } else if (first == QLatin1Char('1')) {
                // Backspace needs the empty branch: without it the last else would swallow the key
                // and the 1 could not be erased.
                if (k == 8)
                    ;
                else if (isDigitKey(k, '0', '2'))
                    nedmonat_->focusAfterKey(nedjahr_);
                else
                    key = QChar();
            }
        }
    } else if (part == nedjahr_) {
        if (caret == 0 && backAtStart)
            nedjahr_->focusAfterKey(nedmonat_, int(nedmonat_->text().size()));
    }
}

// A text that fits the box is left to the box. Anything else is marked handled, whether it fills
// all three boxes or is refused, so the box does not insert it as well.
void TDateEdit::partPaste(TXEdit* part, const QString& text, bool& handled)
{
    if (fitsPart(part, text.trimmed()))
        return;
    handled = true;
    int y = 0, m = 0, d = 0;
    double v = EmptyDateTime;
    // The boxes are touched only once the whole date has proved encodable, so a refused paste
    // changes nothing. While they are filled, 31 over 15.02.2023 is briefly no date; the recompute
    // after the last change settles it.
    if (pastedDate(text, &y, &m, &d) && tryEncodeDate(y, m, d, &v)) {
        nedtag_->setText(twoDigits(d));
        nedmonat_->setText(twoDigits(m));
        nedjahr_->setText(QString::number(y));
        nedjahr_->setFocus();
        nedjahr_->deselect();
        nedjahr_->end(false);
        return;
    }
    Messenger::instance().warning(pasteRefusal(
        fieldCaption(this), text,
        QStringLiteral("a date as dd.mm.yyyy (day, month, year), yyyy-mm-dd, or dd/mm/yyyy with a day above 12")));
}

void TDateEdit::partKeyDown(TXEdit* part, int& key, Qt::KeyboardModifiers mods)
{
    if (homeOrEnd(parts(), key, mods))
        return;
    // Delete is announced to the helper as Backspace, code 8. With Ctrl it is left for partKeyUp,
    // which empties the whole panel.
    if (key == Qt::Key_Delete && !(mods & Qt::ControlModifier))
        beforeTyping(parts(), part, 8);
    else if (key == Qt::Key_Right && part->caret() == 2 && !part->hasSelectedText()) {
        // Setting key to 0 uses the arrow up, so it does not also move a caret. The year has no
        // box after it and keeps the key.
        if (part == nedtag_) {
            nedmonat_->setFocus();
            key = 0;
        } else if (part == nedmonat_) {
            nedjahr_->setFocus();
            key = 0;
        }
    } else if (key == Qt::Key_Left && part->caret() == 0) {
        if (part == nedmonat_) {
            nedtag_->setFocus();
            key = 0;
        } else if (part == nedjahr_) {
            nedmonat_->setFocus();
            key = 0;
        }
    }
}

void TDateEdit::partKeyUp(TXEdit* part, int& key, Qt::KeyboardModifiers mods)
{
    if (key != Qt::Key_Delete || !(mods & Qt::ControlModifier))
        return;
    setDatum(EmptyDateTime);
    if (part != nedtag_)
        nedtag_->setFocus();
}

// Places the parts from left to right, x being the next free edge. With boxes of 16 and 30,
// separators of 4 and a rightPad of 6, x runs 3, 19, 24, 40, 45, 75 and the panel becomes 81 wide.
// The minimum size is also what sizeHint returns.
void TDateEdit::layoutParts(int shortWidth, int longWidth, int rightPad)
{
    const int partHeight = nedtag_->fontMetrics().height() + 2;
    const int top = 3;
    int x = 3;
    auto place = [&](QWidget* w, int width) {
        w->setGeometry(x, top, width, partHeight);
        x += width;
    };
    place(nedtag_, shortWidth);
    lbtag_->adjustSize();
    place(lbtag_, lbtag_->width());
    x += 1;
    place(nedmonat_, shortWidth);
    lbmonat_->adjustSize();
    place(lbmonat_, lbmonat_->width());
    x += 1;
    place(nedjahr_, longWidth);
    const QSize size(x + rightPad, partHeight + 2 * top);
    setMinimumSize(size);
    resize(size);
}

void TDateEdit::layoutFromFont()
{
    const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("9999"));
    layoutParts(w / 2 + 2, w + 2, 6);
}

// Holds until the panel's next font change, which lays the parts out again through layoutFromFont.
void TDateEdit::datumresize()
{
    const QWidget* owner = window() ? window() : this;
    const QFontMetrics fm(owner->font());
    layoutParts(fm.horizontalAdvance(QStringLiteral("99")) + 1,
                fm.horizontalAdvance(QStringLiteral("9999")) + 1, 8);
}

void TDateEdit::changeEvent(QEvent* e)
{
    QFrame::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // The fonts go first, because layoutParts takes its height from the day box and its
        // separator widths from the labels.
        for (QWidget* w : {static_cast<QWidget*>(nedtag_), static_cast<QWidget*>(nedmonat_),
                           static_cast<QWidget*>(nedjahr_), static_cast<QWidget*>(lbtag_),
                           static_cast<QWidget*>(lbmonat_)})
            w->setFont(font());
        layoutFromFont();
    }
}

bool TDateEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        enterReason_ = static_cast<QFocusEvent*>(e)->reason();
    } else if (e->type() == QEvent::MouseButtonPress && watched != nedtag_ && allEmpty(parts())) {
        // An empty date starts at the day, wherever the click lands.
        nedtag_->setFocus(Qt::MouseFocusReason);
        nedtag_->setCursorPosition(0);
        // Ends the press here; otherwise the clicked box would go on to handle it and place its
        // own caret.
        return true;
    }
    return QFrame::eventFilter(watched, e);
}

void TDateEdit::mousePressEvent(QMouseEvent* e)
{
    // A click on a separator or the border takes the focus into the field
    // too, behind the part before it, so that what is typed next lands there.
    // The press ends here: a scroll box around that took the focus on it
    // would leave the field with no control for the keys.
    if (e->button() != Qt::LeftButton) {
        // The base handler ignores the event, so other buttons travel on to the parent widget.
        QFrame::mousePressEvent(e);
        return;
    }
    clickBesideParts(parts(), e->position().toPoint());
    e->accept();
}

} // namespace kelpo
