#pragma once
// Code lists on the controls of the entry pages. A code list is line 0 with
// the 0-based position of the default entry ("-1" for none) and then one
// "text=code" line per entry; entry i is item i of the control.
//
// Three kinds of control take a list: a plain combo (the texts), an object
// combo (the texts, each item carrying its code as item data) and a radio
// group (the texts as items). Fill with the default chosen or with none;
// choose by code; read the code back by the shown text, by the position or by
// the item data. An empty code means "nothing chosen" or "not in the list".
#include <QString>
#include <QStringList>
#include <QVariantList>

class QComboBox;

namespace kelpo {

// The part of a radio group the binding needs; the page adapts its group.
class CodeListRadio {
public:
    virtual ~CodeListRadio() = default;
    virtual void setItems(const QStringList& items) = 0;
    virtual void setItemIndex(int index) = 0; // -1: nothing chosen
    virtual int itemIndex() const = 0;
};

class TRadioGroup;

// The radio group of the control library as a CodeListRadio.
class RadioGroupAdapter : public CodeListRadio {
public:
    explicit RadioGroupAdapter(TRadioGroup* group) : group_(group) {}
    void setItems(const QStringList& items) override;
    void setItemIndex(int index) override;
    int itemIndex() const override;

private:
    TRadioGroup* group_;
};

enum class CodeListChoice { Default, None };

// One code list, read once into texts and codes.
class CodeList {
public:
    CodeList() = default;
    explicit CodeList(const QStringList& lines);

    const QStringList& lines() const { return lines_; }
    int count() const { return int(texts_.size()); }
    bool isEmpty() const { return texts_.isEmpty(); }
    const QStringList& texts() const { return texts_; }

    // The header's position when it names an entry, else -1 (also for a
    // list without header, as a failed read gives).
    int defaultPosition() const;
    // Position of the first entry with that code / text; -1 when none.
    int positionOfCode(const QString& code) const;
    int positionOfText(const QString& text) const;
    // The entry at a position; empty outside the list.
    QString codeAt(int position) const;
    QString textAt(int position) const;
    QString codeOfText(const QString& text) const { return codeAt(positionOfText(text)); }
    QString textOfCode(const QString& code) const { return textAt(positionOfCode(code)); }

private:
    QStringList lines_;
    QStringList texts_;
    QStringList codes_;
};

// The combo's items become these texts, each with its item data
// (Qt::UserRole; `data` empty: none), as a clear and an add of every item
// would leave them: the first item chosen, the same signals given. Items the
// combo holds already, with the same data, are kept rather than made anew.
void setComboItems(QComboBox* combo, const QStringList& texts, const QVariantList& data = {});

// The combo's items are replaced by the list's texts; Default selects the
// header's entry, None leaves no item chosen.
void fillCombo(QComboBox* combo, const CodeList& list, CodeListChoice choice);
// The same, each item carrying its code as item data (Qt::UserRole).
void fillObjectCombo(QComboBox* combo, const CodeList& list, CodeListChoice choice);
void fillRadioGroup(CodeListRadio& group, const CodeList& list, CodeListChoice choice);

// Chooses the item of the code; an unknown or empty code chooses none.
void selectCode(QComboBox* combo, const CodeList& list, const QString& code);
void selectCode(CodeListRadio& group, const CodeList& list, const QString& code);
// Chooses the default entry (none when the list has none).
void selectDefault(QComboBox* combo, const CodeList& list);
void selectDefault(CodeListRadio& group, const CodeList& list);

// The chosen code: of the entry whose text equals the combo's text, of the
// entry at the chosen position, or the chosen item's data. Empty when none.
QString codeByText(const QComboBox* combo, const CodeList& list);
QString codeByPosition(const QComboBox* combo, const CodeList& list);
QString codeByItemData(const QComboBox* combo);
QString codeByPosition(const CodeListRadio& group, const CodeList& list);

// A stored code that the combo's list does not hold shows no choice, but it
// is no choice the user removed: the combo keeps it until its choice changes
// or it is emptied (dropKept, reset_combo). Call after showing the stored
// code; an empty code, or a code the combo shows, keeps nothing.
void keepUnlisted(QComboBox* combo, const QString& code);
void dropKept(QComboBox* combo);
// The kept code; empty when none is kept.
QString keptCode(const QComboBox* combo);
// What the combo stores: the chosen entry's code (`chosen`) when an item is
// chosen, else the kept code (empty: none).
QString chosenOrKept(const QComboBox* combo, const QString& chosen);

} // namespace kelpo
