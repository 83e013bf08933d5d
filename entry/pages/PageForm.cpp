#include "entry/pages/PageForm.h"

#include "controls/DateTimeValue.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "core/BasicDataTable.h"
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "core/TranslateControls.h"
#include "core/Uebersetzer.h"
#include "entry/ComboBox.h"
#include "entry/pages/EntryServices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QLabel>
#include <QPlainTextEdit>

namespace kelpo {

namespace {
constexpr int kLastRow = 999;
}

QLabel* makeLabel(QWidget* parent, const QString& name, int tag, const QString& caption)
{
    return named(new QLabel(caption, parent), name, tag);
}

TXEdit* makeEdit(QWidget* parent, const char* name, int tag, TXEdit::TEing_art kind)
{
    auto* e = named(new TXEdit(parent), QLatin1String(name), tag);
    e->setEing_Art(kind);
    return e;
}

QPlainTextEdit* makeMemo(QWidget* parent, const char* name, int tag, int height)
{
    auto* m = named(new QPlainTextEdit(parent), QLatin1String(name), tag);
    m->setFixedHeight(height);
    return m;
}

TComboBox* makeCombo(QWidget* parent, const char* name, int tag, bool editable)
{
    auto* c = named(new TComboBox(parent), QLatin1String(name), tag);
    c->setEditable(editable);
    return c;
}

TRadioGroup* makeRadio(QWidget* parent, const char* name, int tag)
{
    return named(new TRadioGroup(parent), QLatin1String(name), tag);
}

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int tag)
{
    auto* b = named(new QToolButton(parent), name, tag);
    b->setText(caption);
    b->setAutoRaise(true);
    return b;
}

QWidget* buttonBar(QWidget* parent, const QList<QWidget*>& items)
{
    auto* bar = new QWidget(parent);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : items) {
        w->setParent(bar);
        h->addWidget(w);
    }
    h->addStretch(1);
    return bar;
}

FieldGrid::FieldGrid(QWidget* host, int columns)
    : host_(host), grid_(new QGridLayout(host)), columns_(columns)
{
    grid_->setVerticalSpacing(2);
    for (int c = 0; c < columns; ++c)
        grid_->setColumnStretch(c, 1);
    // Room left over goes below the fields, not between them.
    grid_->setRowStretch(kLastRow, 1);
}

void FieldGrid::add(QLabel* label, QWidget* control, int span)
{
    if (col_ + span > columns_)
        newLine();
    if (label)
        grid_->addWidget(label, row_, col_, 1, span);
    grid_->addWidget(control, row_ + 1, col_, 1, span);
    col_ += span;
}

void FieldGrid::newLine()
{
    if (col_ == 0)
        return;
    row_ += 2;
    col_ = 0;
}

void FieldGrid::addWide(QWidget* w)
{
    newLine();
    grid_->addWidget(w, row_, 0, 1, columns_);
    ++row_;
}

void RadioCodes::setItems(const QStringList& items)
{
    group_->setItems(items);
}

void RadioCodes::setItemIndex(int index)
{
    group_->setItemIndex(index);
}

int RadioCodes::itemIndex() const
{
    return group_->ItemIndex();
}

void fillRadio(TRadioGroup* group, const CodeList& list, CodeListChoice choice)
{
    RadioCodes r(group);
    fillRadioGroup(r, list, choice);
}

CodeList loadFieldCodes(EntryServices& services, int field)
{
    TBasicDataTable table;
    QStringList& lines = services.codeList(field);
    lines = table.BS_SVZ_Bez_liste(field, 0, sprache_geladen);
    return CodeList(lines);
}

CodeList loadUnitCodes(EntryServices& services, int field)
{
    TBasicDataTable table;
    QStringList& lines = services.codeList(field);
    lines = table.getDimension(field, 0, sprache_geladen);
    return CodeList(lines);
}

CodeList fieldCodes(EntryServices& services, int field)
{
    return CodeList(services.codeList(field));
}

namespace {

void loadGroup(int group)
{
    if (!uebersetzer)
        uebersetzer = std::make_shared<TUebersetzer>();
    liste_uebersetzungen_formular = uebersetzer->ermittel_Liste(&NDM->IBTable_label, sprache_geladen, group);
}

} // namespace

void translateGroup(QWidget* w, int group)
{
    loadGroup(group);
    translateControls(w, group);
}

void translateGroupPanel(QWidget* panel, int group)
{
    loadGroup(group);
    translatePanel(panel, group);
}

QDateTime parseStamp(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* f : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

void setUpTime(TTimeEdit* edit, bool seconds)
{
    edit->setSekunde(seconds);
    edit->setTrenner(QLatin1Char(':'));
    edit->setSprache(TTimeEdit::Englisch);
}

void setTimeOf(TTimeEdit* edit, const QString& stamp)
{
    const QDateTime dt = parseStamp(stamp);
    edit->setZeit(dt.isValid() ? fromQTime(dt.time()) : EmptyDateTime);
}

void setDateOf(TDateEdit* edit, const QString& stamp)
{
    const QDateTime dt = parseStamp(stamp);
    if (dt.isValid())
        edit->setDatum(fromQDate(dt.date()));
}

bool needsInit(const QComboBox* combo)
{
    return combo->count() == 0 || (Session && Session->ini_neu);
}

} // namespace kelpo
