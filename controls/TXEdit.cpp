/*
 * Filters what may be typed or pasted into a line edit according to its input kind, and converts
 * the text to and from numbers. A key passes the OnKeyDown handlers, becomes a character, passes
 * the OnKeyPress handlers, and is then judged before QLineEdit inserts it. Pastes into a typed box
 * skip that judge and are checked as the whole text they would leave behind. The digit limits set
 * by setNachkomma are shared by typing and pasting, so both paths must keep counting digits the
 * same way. Formatting works on 15 decimal digits held as a string, and parsing accepts just
 * digits, a sign and the separator.
 */
#include "controls/TXEdit.h"

#include "controls/FieldCaption.h"
#include "controls/FocusWatcher.h"
#include "controls/KeyChar.h"
#include "platform/FormatSettings.h"
#include "platform/Messenger.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace kelpo {

namespace {

constexpr int kNoLimit = 32767; // QLineEdit's own "no limit"
// Doubles as a legal value: the text "-2147483648" parses, so intwert gives the same result for it
// as for an empty box.
constexpr int kNoInteger = std::numeric_limits<int>::min();

QChar separator()
{
    return formatSettings().decimalSeparator;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiAlnum(QChar c)
{
    return isDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// |x| as 15 significant decimal digits and the power of ten of the first one.
void significantDigits(double x, std::string* digits, int* exp10)
{
    // x must be finite, which the two formatters check first. For 12.5 the buffer holds
    // "1.25000000000000e+01", giving the digits "125000000000000" and the exponent 1; the
    // character at index 1 is the point and is skipped.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    const std::string s(buf);
    digits->clear();
    digits->push_back(s[0]);
    digits->append(s.substr(2, 14));
    *exp10 = std::stoi(s.substr(s.find('e') + 1));
}

// Fixed-point text with `decimals` decimals (no separator when 0).
std::string fixedDigits(double x, int decimals)
{
    std::string d;
    int e = 0;
    significantDigits(x, &d, &e);
    // Number of leading digits that survive the rounding. For 2.675 with 2 decimals it is 0 + 1 +
    // 2 = 3, the next digit is '5', and the result is "2.68". Rounding the decimal digits rather
    // than the binary value is what makes such ties go up.
    const int keep = e + 1 + decimals;
    // The first digit lies more than one place behind the last decimal, so it can't round up:
    // 0.0004 with 2 decimals gives -1 and becomes zero.
    if (keep < 0) {
        d = "0";
        e = 0;
    } else if (keep < int(d.size())) {
        const bool up = d[size_t(keep)] >= '5';
        d.resize(size_t(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d[size_t(i)] == '9') {
                d[size_t(i)] = '0';
                --i;
            }
            // The carry ran through all the nines, so the number gains a digit and its exponent
            // grows: 9.996 with 2 decimals goes from "999" to "000" to "1000" and ends as "10.00".
            // With keep at 0 the same branch turns 0.006 into "0.01".
            if (i >= 0)
                ++d[size_t(i)];
            else {
                d.insert(d.begin(), '1');
                ++e;
            }
        }
        // Happens when no digit was kept and nothing was rounded up, as with 0.004 at 2 decimals.
        if (d.empty()) {
            d = "0";
            e = 0;
        }
    }
    std::string intPart, fracPart;
    const int intDigits = e + 1;
    // Values below 1 have no integer digits; the zeros between the point and the first digit are
    // put back here. 0.05 has the exponent -2, so one zero precedes the 5.
    if (intDigits <= 0) {
        intPart = "0";
        fracPart = std::string(size_t(-intDigits), '0') + d;
    } else {
        if (int(d.size()) <= intDigits) {
            intPart = d + std::string(size_t(intDigits - int(d.size())), '0');
        } else {
            intPart = d.substr(0, size_t(intDigits));
            fracPart = d.substr(size_t(intDigits));
        }
    }
    if (int(fracPart.size()) < decimals)
        fracPart.append(size_t(decimals - int(fracPart.size())), '0');
    fracPart.resize(size_t(decimals));
    std::string out = intPart;
    if (decimals > 0)
        out += "." + fracPart;
    // A small negative number that rounds to zero gets no sign, so "-0.00" is not produced.
    const bool zero = out.find_first_not_of("0.") == std::string::npos;
    if (x < 0 && !zero)
        out.insert(out.begin(), '-');
    return out;
}

QString withSeparator(const std::string& s, QChar sep)
{
    QString q = QString::fromLatin1(s.c_str());
    q.replace(QLatin1Char('.'), sep);
    return q;
}

} // namespace

TXEdit::TXEdit(QWidget* parent)
    : QLineEdit(parent)
    , watcher_(new FocusWatcher(this))
{
    // textChanged fires for changes made by the program as well as for typing, so OnChange
    // handlers also run after setText and setRealwert.
    connect(this, &QLineEdit::textChanged, this, &TXEdit::OnChange);
    connect(watcher_, &FocusWatcher::entered, this, &TXEdit::OnEnter);
    connect(watcher_, &FocusWatcher::exited, this, &TXEdit::OnExit);
}

int TXEdit::MaxLength() const
{
    const int n = maxLength();
    return n >= kNoLimit ? 0 : n;
}

void TXEdit::setMaxLength(int n)
{
    QLineEdit::setMaxLength(n <= 0 ? kNoLimit : n);
}

void TXEdit::setNachkomma(int v)
{
    if (eingArt_ != vReal || v == nachkomma_)
        return;
    // One place is set aside for the separator and at least one for a leading digit. With a
    // MaxLength of 10 and v = 2, 7 places remain before the separator. Set the input kind and a
    // length limit first: an unlimited box reports 0 here, and even v = 0 would exceed the bound.
    if (v > MaxLength() - 2) {
        Messenger::instance().warning(QStringLiteral("Anzahl Nachkommastellen ist zu groß\n"
                                                     "für die maximale Eingabelänge"));
        return;
    }
    nachkomma_ = v;
    vorkomma_ = MaxLength() - v - 1;
}

void TXEdit::setText(const QString& t)
{
    // QLineEdit::setText would drop the selection and the undo history even for equal text.
    if (t == text())
        return;
    QLineEdit::setText(t);
}

int TXEdit::intwert() const
{
    int v = 0;
    return parseInteger(text(), &v) ? v : kNoInteger;
}

void TXEdit::setIntwert(int v)
{
    setText(QString::number(v));
}

double TXEdit::realwert() const
{
    double v = 0.0;
    return parseReal(text(), separator(), &v) ? v : 0.0;
}

void TXEdit::setRealwert(double x)
{
    const QChar sep = separator();
    QString t = formatPlain(x, sep);
    if (nachkomma_ > 0) {
        // p is the index of the first decimal. 12.345 with 2 decimals has p = 3 and length 6, so 3
        // < 4 and it is rounded to "12.35"; 12.5 has 3 < 2, which fails, and stays "12.5" without
        // padding.
        const int p = int(t.indexOf(sep)) + 1;
        if (p < t.size() - nachkomma_)
            t = formatFixed(x, nachkomma_, sep);
    }
    setText(t);
}

int TXEdit::GetTextBuf(char16_t* Buffer, int BufSize) const
{
    if (!Buffer || BufSize <= 0)
        return 0;
    const QString t = text();
    const int n = std::min(int(t.size()), BufSize - 1);
    for (int i = 0; i < n; ++i)
        Buffer[i] = t.at(i).unicode();
    Buffer[n] = 0;
    return n;
}

void TXEdit::SetTextBuf(const char16_t* Buffer)
{
    QLineEdit::setText(Buffer ? QString::fromUtf16(Buffer) : QString());
}

int TXEdit::caret() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

bool TXEdit::hasSeparator() const
{
    return text().contains(separator());
}

QString TXEdit::pastedText() const
{
    const QClipboard* cb = QGuiApplication::clipboard();
    const QMimeData* md = cb ? cb->mimeData() : nullptr;
    if (!md || !md->hasText())
        return {};
    QString t = cb->text();
    // A number copied from anywhere may use either decimal separator.
    if (eingArt_ == vReal) {
        const QChar sep = separator();
        // Grouped numbers are not understood: "1.234,56" ends up with two separators, which
        // parseReal refuses.
        for (QChar& c : t)
            if (c == QLatin1Char(',') || c == QLatin1Char('.'))
                c = sep;
    }
    return t;
}

QString TXEdit::withPaste(const QString& t) const
{
    QString n = text();
    if (hasSelectedText())
        return n.left(selectionStart()) + t + n.mid(selectionStart() + selectedText().size());
    n.insert(cursorPosition(), t);
    return n;
}

bool TXEdit::fitsBudget(const QString& n) const
{
    if (nachkomma_ <= 0)
        return true;
    // Everything before the separator counts, so a minus sign uses up one of the leading places,
    // as it does when typing.
    const int s = int(n.indexOf(separator()));
    if (s < 0)
        return n.size() <= vorkomma_;
    return s <= vorkomma_ && n.size() - s - 1 <= nachkomma_;
}

bool TXEdit::CheckClipboard(int kind)
{
    const QClipboard* cb = QGuiApplication::clipboard();
    const QMimeData* md = cb ? cb->mimeData() : nullptr;
    if (!md || !md->hasText())
        return false;
    const QString t = pastedText();
    const QString n = withPaste(t);
    // Kinds 1 and 2 judge the complete resulting text, because a harmless piece can spoil a number
    // depending on where it lands. Kind 3 looks at the pasted characters alone.
    switch (kind) {
    case 1: {
        int v = 0;
        if (!parseInteger(n, &v))
            return false;
        return !n.contains(QLatin1Char('-')) || enableMinus_;
    }
    case 2: {
        double v = 0.0;
        const QChar sep = separator();
        if (!parseReal(n, sep, &v))
            return false;
        return fitsBudget(n) && (!n.contains(QLatin1Char('-')) || enableMinus_);
    }
    case 3: {
        if (t.isEmpty())
            return false;
        for (QChar c : t)
            if (!isAsciiAlnum(c))
                return false;
        return true;
    }
    default:
        return false;
    }
}

// The key filter of the input kinds; true when the key may be typed. Ctrl+V
// never comes here: pasteChecked judges it.
bool TXEdit::judgeKey(QChar key)
{
    const char16_t k = key.unicode();
    // Ctrl+A selects the whole text, as in every line edit.
    if (k == 1)
        return true;
    switch (eingArt_) {
    case vAll:
        return true;
    case vInteger:
        // 3 and 8 are the control characters of Ctrl+C and Backspace. Other control characters are
        // refused in the typed kinds, except Ctrl+A above.
        if (k == 3 || k == 8 || isDigit(key))
            return true;
        // A minus may only become the first character. A selection starting at 0 will be replaced,
        // so a minus already standing there does no harm.
        if (k == '-')
            return enableMinus_ && caret() == 0
                && (hasSelectedText() || !text().startsWith(QLatin1Char('-')));
        return false;
    case vAlpha:
        if (k == 3 || k == 8 || isAsciiAlnum(key))
            return true;
        return false;
    case vReal:
        break;
    }

    const QChar sep = separator();
    if (k == 3 || k == 8)
        return true;
    if (key == sep) {
        // A second separator is allowed only when the key replaces the first one.
        if (hasSeparator())
            return selectedText().contains(sep);
        if (caret() == 0) {
            // Put a leading zero before the separator.
            setText(QStringLiteral("0") + text());
            // setText leaves the cursor at the end. Putting it behind the zero lets the separator,
            // typed later by keyPressEvent, turn "5" into "0,5". Judging a key can therefore
            // change the text.
            setCursorPosition(1);
        }
        return true;
    }
    if (k == '-')
        return enableMinus_ && caret() == 0
            && (hasSelectedText() || !text().startsWith(QLatin1Char('-')));
    if (isDigit(key)) {
        if (nachkomma_ <= 0 || hasSelectedText())
            return true;
        const QString t = text();
        // p is the position just after the separator, or 0 without one. It decides which limit
        // applies: in "12,3" a caret below 3 is checked against the leading places, otherwise
        // against the decimals.
        const int p = int(t.indexOf(sep)) + 1;
        if (p > 0) {
            if (caret() < p)
                return p - 1 < vorkomma_;
            return t.size() - p < nachkomma_;
        }
        return t.size() < vorkomma_;
    }
    return false;
}

void TXEdit::keyPressEvent(QKeyEvent* e)
{
    // Discards a focus request left over from outside this key, which would otherwise be carried
    // out now. Each way out below calls finishKey, so a request made by a handler during this key
    // is honoured even if the key is refused.
    pendingFocus_.clear();
    int key = e->key();
    // The handlers get a copy. Setting it to 0 drops the key; any other change has no effect, as
    // the original event is what gets passed on.
    emit OnKeyDown(key, e->modifiers());
    if (key == 0) {
        e->accept();
        finishKey();
        return;
    }
    // Shift+Insert pastes as Ctrl+V does, through the paste check.
    const bool pasteKey = eingArt_ != vAll && e->matches(QKeySequence::Paste);
    const QChar typed = pasteKey ? QChar(char16_t(22)) : keyChar(e);
    // Keys that yield no character bypass OnKeyPress and the filter.
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(e);
        finishKey();
        return;
    }
    QChar ch = typed;
    emit OnKeyPress(ch);
    if (ch.isNull()) {
        e->accept();
        finishKey();
        return;
    }
    // Both "." and "," are the decimal separator of a number box.
    if (eingArt_ == vReal && (ch == QLatin1Char(',') || ch == QLatin1Char('.')))
        ch = separator();
    if (ch.unicode() == 22 && eingArt_ != vAll) {
        e->accept();
        pasteChecked();
        finishKey();
        return;
    }
    if (!judgeKey(ch)) {
        // A refused Enter or Escape still reaches the window (default buttons).
        if (ch.unicode() == 13 || ch.unicode() == 27)
            e->ignore();
        else
            e->accept();
        finishKey();
        return;
    }
    if (ch == typed) {
        QLineEdit::keyPressEvent(e);
    } else {
        // The event still carries the old character, so a replaced one needs an event of its own,
        // whose accepted state is copied back.
        QKeyEvent changed = keyEventFor(ch);
        QLineEdit::keyPressEvent(&changed);
        e->setAccepted(changed.isAccepted());
    }
    finishKey();
}

void TXEdit::pasteChecked()
{
    if (const QClipboard* cb = QGuiApplication::clipboard()) {
        // The handlers see the raw clipboard text, before its separators are converted.
        bool handled = false;
        emit OnPaste(cb->text(), handled);
        if (handled)
            return;
    }
    const int kind = eingArt_ == vInteger ? 1 : eingArt_ == vReal ? 2 : 3;
    if (CheckClipboard(kind)) {
        insert(pastedText());
        return;
    }
    // Only a vReal box explains a refusal; vInteger and vAlpha boxes keep their text silently.
    const QString t = pastedText();
    if (eingArt_ != vReal || t.isEmpty())
        return;
    const QString n = withPaste(t);
    const QString pasted = QGuiApplication::clipboard()->text();
    double v = 0.0;
    // CheckClipboard has already failed, so if the text is a permitted number after all, the digit
    // limits must be the cause.
    const bool number = parseReal(n, separator(), &v) && (!n.contains(QLatin1Char('-')) || enableMinus_);
    Messenger::instance().warning(number ? tooManyDigitsMessage(fieldCaption(this), pasted, vorkomma_, nachkomma_)
                                         : noNumberMessage(fieldCaption(this), pasted));
}

QString TXEdit::noNumberMessage(const QString& field, const QString& pasted)
{
    // One arg() call fills all places in a single pass, so a "%1" inside the pasted text is not
    // replaced. Long clipboard text is cut to 80 characters.
    return QStringLiteral("\"%1\" does not take \"%2\": it takes a number. The field keeps what it showed.")
        .arg(field, pasted.left(80));
}

QString TXEdit::tooManyDigitsMessage(const QString& field, const QString& pasted, int before, int after)
{
    return QStringLiteral("\"%1\" takes at most %3 digits before and %4 after the decimal separator; \"%2\" has "
                          "more. The field keeps what it showed.")
        .arg(field, pasted.left(80), QString::number(before), QString::number(after));
}

void TXEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    // The menu's Paste goes through the same check as Ctrl+V.
    if (eingArt_ != vAll)
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QLineEdit::tr("&Paste"))) {
                a->setObjectName(QStringLiteral("edit-paste"));
                // Without this the menu's built-in paste would still run and insert the text
                // unchecked.
                disconnect(a, &QAction::triggered, nullptr, nullptr);
                connect(a, &QAction::triggered, this, &TXEdit::pasteChecked);
            }
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void TXEdit::finishKey()
{
    if (pendingFocus_) {
        // The request is copied and cleared before the focus moves, since handlers that run on the
        // move may place a new one. The caret is set last because gaining focus can select the
        // whole text of a TXEdit, and setCursorPosition removes that selection.
        QWidget* w = pendingFocus_;
        const int caretAfter = pendingCaret_;
        pendingFocus_.clear();
        pendingCaret_ = -1;
        w->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && caretAfter >= 0)
            edit->setCursorPosition(caretAfter);
    }
}

void TXEdit::keyReleaseEvent(QKeyEvent* e)
{
    int key = e->key();
    emit OnKeyUp(key, e->modifiers());
    if (key == 0) {
        e->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(e);
}

void TXEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (autoSelect_ && e->reason() != Qt::MouseFocusReason)
        selectAll();
}

QString TXEdit::formatPlain(double x, QChar sep)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    std::string s = fixedDigits(x, 15);
    const size_t dot = s.find('.');
    if (dot != std::string::npos) {
        // Trailing zeros go, and the point with them if no decimals are left: 12.5 gives "12.5"
        // and 3 gives "3".
        size_t end = s.find_last_not_of('0');
        if (end == dot)
            --end;
        s.resize(end + 1);
    }
    if (s == "-0")
        s = "0";
    return withSeparator(s, sep);
}

QString TXEdit::formatFixed(double x, int decimals, QChar sep)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return withSeparator(fixedDigits(x, std::max(decimals, 0)), sep);
}

bool TXEdit::parseInteger(const QString& s, int* out)
{
    if (s.isEmpty())
        return false;
    int i = 0;
    bool neg = false;
    if (s.at(0) == QLatin1Char('-') || s.at(0) == QLatin1Char('+')) {
        neg = s.at(0) == QLatin1Char('-');
        i = 1;
    }
    if (i >= s.size())
        return false;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s.at(i)))
            return false;
        v = v * 10 + (s.at(i).unicode() - '0');
        // Stops before v can overflow, but lets 2147483648 through, since it is valid after a
        // minus. The range check after the loop refuses it without one.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (neg)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *out = int(v);
    return true;
}

bool TXEdit::parseReal(const QString& s, QChar sep, double* out)
{
    // Rebuilds the number with a point so that the C locale can convert it whatever separator the
    // box uses. Exponents and spaces are refused, and out stays untouched on failure.
    std::string plain;
    int i = 0;
    if (!s.isEmpty() && (s.at(0) == QLatin1Char('-') || s.at(0) == QLatin1Char('+'))) {
        if (s.at(0) == QLatin1Char('-'))
            plain.push_back('-');
        i = 1;
    }
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isDigit(c)) {
            digits = true;
            plain.push_back(char(c.unicode()));
        } else if (c == sep && !point) {
            point = true;
            plain.push_back('.');
        } else {
            return false;
        }
    }
    // One digit on either side of the separator is enough, so ",5" goes on while "-" or "," alone
    // fails.
    if (!digits)
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(QString::fromLatin1(plain.c_str()), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

} // namespace kelpo
