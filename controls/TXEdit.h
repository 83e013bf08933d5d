#pragma once
// Single-line edit box for typed input: an input kind that filters the typed
// characters, a digit budget for decimal numbers, a check of pasted text and
// conversions of the text to and from integers and decimal numbers.
// Numbers are shown and typed with the process-wide decimal separator.
#include <QLineEdit>
#include <QPointer>

namespace kelpo {

class FocusWatcher;

class TXEdit : public QLineEdit {
    Q_OBJECT
public:
    enum TEing_art { vAll, vInteger, vReal, vAlpha };
    Q_ENUM(TEing_art)

private:
    Q_PROPERTY(TEing_art Eing_Art READ Eing_Art WRITE setEing_Art)
    Q_PROPERTY(int Nachkomma READ Nachkomma WRITE setNachkomma)
    Q_PROPERTY(bool EnableMinus READ EnableMinus WRITE setEnableMinus)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE setAutoSelect)
    Q_PROPERTY(QString text READ text WRITE setText USER true)
    Q_PROPERTY(int intwert READ intwert WRITE setIntwert)
    Q_PROPERTY(double realwert READ realwert WRITE setRealwert)

public:
    explicit TXEdit(QWidget* parent = nullptr);

    TEing_art Eing_Art() const { return eingArt_; }
    void setEing_Art(TEing_art v) { eingArt_ = v; }
    int Nachkomma() const { return nachkomma_; }
    // Takes effect only in a vReal box; the digits before the separator are
    // fixed from MaxLength now and not recomputed when MaxLength changes.
    void setNachkomma(int v);
    bool EnableMinus() const { return enableMinus_; }
    void setEnableMinus(bool v) { enableMinus_ = v; }
    // 0 means no limit.
    int MaxLength() const;
    void setMaxLength(int n);
    // Select the whole text when the focus comes in other than by a click.
    bool AutoSelect() const { return autoSelect_; }
    void setAutoSelect(bool v) { autoSelect_ = v; }

    // Replaces the text only when it differs (then textChanged/OnChange fire).
    void setText(const QString& t);

    // The text as integer; -2147483648 when it is empty or no integer.
    int intwert() const;
    void setIntwert(int v);
    // The text as number with the decimal separator; 0 when it is none.
    double realwert() const;
    void setRealwert(double x);

    int GetTextLen() const { return int(text().size()); }
    // Copies at most BufSize - 1 characters and a terminating zero; returns
    // the number of characters copied.
    int GetTextBuf(char16_t* Buffer, int BufSize) const;
    void SetTextBuf(const char16_t* Buffer);

    // The caret as the typing rules see it: the start of the selection when
    // there is one, else the cursor position.
    int caret() const;
    // Whether the text holds the decimal separator.
    bool hasSeparator() const;

    // Moves the focus to w once the key now being handled has been typed
    // (for OnKeyPress handlers that advance after the key lands).
    // A caret >= 0 is put into w (an edit box) after the focus has moved.
    void focusAfterKey(QWidget* w, int caretAfter = -1)
    {
        pendingFocus_ = w;
        pendingCaret_ = caretAfter;
    }
    // The next control of the window, as with Tab.
    void focusNextControl() { focusNextPrevChild(true); }

    // The paste check run for Ctrl+V: kind 1 integer, 2 decimal, 3 text.
    // A decimal box reads "." and "," of the clipboard text as its separator.
    bool CheckClipboard(int kind);
    // The refusals of a pasted text that is no number for the field named, or
    // has more digits than it takes.
    static QString noNumberMessage(const QString& field, const QString& pasted);
    static QString tooManyDigitsMessage(const QString& field, const QString& pasted, int before, int after);

    // Text forms of numbers as the box writes them, sep as decimal point:
    // "0.###############" and the fixed form with `decimals` decimals, both
    // from 15 significant digits, ties rounded away from zero.
    static QString formatPlain(double x, QChar sep);
    static QString formatFixed(double x, int decimals, QChar sep);
    static bool parseInteger(const QString& s, int* out);
    static bool parseReal(const QString& s, QChar sep, double* out);

signals:
    // Before the key filter; a handler may change the key or clear it (null QChar).
    void OnKeyPress(QChar& Key);
    // Before the key's normal handling; setting Key to 0 drops it.
    void OnKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void OnKeyUp(int& Key, Qt::KeyboardModifiers Shift);
    // A paste into a typed box (Ctrl+V, Shift+Insert, the menu), before its
    // check: a handler that takes or refuses the clipboard's text itself
    // sets Handled.
    void OnPaste(const QString& Text, bool& Handled);
    void OnChange();
    void OnEnter();
    // The focus moved to another control of the window.
    void OnExit();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool judgeKey(QChar key);
    // The clipboard's text as a paste into this box inserts it.
    QString pastedText() const;
    // The text after t replaced the selection or went in at the caret.
    QString withPaste(const QString& t) const;
    // Whether a number text keeps the digit budget that typing keeps.
    bool fitsBudget(const QString& n) const;
    // Ctrl+V, Shift+Insert and the menu's Paste of a typed box: the checked
    // text replaces the selection; a text that is no number is refused aloud.
    void pasteChecked();
    void finishKey();

    TEing_art eingArt_ = vAll;
    int nachkomma_ = 0;
    int vorkomma_ = 0;
    bool enableMinus_ = false;
    bool autoSelect_ = true;
    QPointer<QWidget> pendingFocus_;
    int pendingCaret_ = -1;
    FocusWatcher* watcher_ = nullptr;
};

} // namespace kelpo
