/*
 * Makes the widgets of the entry pages, arranges them in grids and bars, and converts stored
 * values for display. Widgets belong to the parent or layout host handed in, so nothing here
 * deletes them. The translate functions load a text group into the global
 * liste_uebersetzungen_formular and then walk the controls, so each call replaces the group loaded
 * before. The code list readers overwrite the list that EntryServices holds for the field and
 * build the returned CodeList from it.
 */
#include "entry/pages/PageBuild.h"

#include "core/Meldung.h"
#include "core/NDM.h"
#include "core/TranslateControls.h"
#include "core/Uebersetzer.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"

#include "controls/TAlignStringGrid.h"
#include "controls/TTimeEdit.h"

#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <memory>

namespace kelpo {

QWidget* nameControl(QWidget* w, const char* name, int tag)
{
    w->setObjectName(QLatin1String(name));
    // A tag of 0 sets no property at all, so reading "tag" from such a widget gives an invalid
    // QVariant rather than a stored 0.
    if (tag)
        w->setProperty("tag", tag);
    return w;
}

QLabel* fieldLabel(QWidget* parent, const char* name, const QString& caption, int tag)
{
    auto* l = new QLabel(caption, parent);
    nameControl(l, name, tag);
    l->setWordWrap(true);
    return l;
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption, int tag)
{
    auto* b = new QToolButton(parent);
    nameControl(b, name, tag);
    b->setText(caption);
    b->setAutoRaise(true);
    return b;
}

// Labels sit in the even columns, fields in the odd ones; only the fields stretch. With 2 pairs,
// columns 1 and 3 share the spare width.
PairGrid::PairGrid(QWidget* host, int pairs) : grid_(new QGridLayout(host)), pairs_(pairs)
{
    for (int c = 0; c < pairs_; ++c)
        grid_->setColumnStretch(2 * c + 1, 1);
}

// A null label leaves its cell empty and the field stays in its own column. With 2 pairs per line,
// the third pair goes to row 1, columns 0 and 1.
void PairGrid::add(QWidget* label, QWidget* field)
{
    if (label)
        grid_->addWidget(label, row_, 2 * col_, Qt::AlignTop);
    grid_->addWidget(field, row_, 2 * col_ + 1);
    if (++col_ == pairs_) {
        col_ = 0;
        ++row_;
    }
}

void PairGrid::addWide(QWidget* w)
{
    // A line that is only partly filled is closed first, otherwise the wide widget would lie over
    // its pairs.
    if (col_) {
        col_ = 0;
        ++row_;
    }
    grid_->addWidget(w, row_++, 0, 1, 2 * pairs_);
}

// The stretch goes to row_ + 1 because row_ itself may hold an unfinished line. Call it last:
// pairs added later could land on the stretched row.
void PairGrid::finish()
{
    grid_->setRowStretch(row_ + 1, 1);
}

namespace {

TResultarray loadGroup(int group)
{
    // Without NDM the table is passed as null; without the global translator a temporary one does
    // the lookup.
    TIBTable* table = NDM ? &NDM->IBTable_label : nullptr;
    if (uebersetzer)
        return uebersetzer->ermittel_Liste(table, sprache_geladen, group);
    TUebersetzer own;
    return own.ermittel_Liste(table, sprache_geladen, group);
}

} // namespace

void translatePageGroup(QWidget* w, int group)
{
    liste_uebersetzungen_formular = loadGroup(group);
    translateControls(w, group);
}

void translatePanelGroup(QWidget* panel, int group)
{
    liste_uebersetzungen_formular = loadGroup(group);
    translatePanel(panel, group);
}

CodeList readCodeList(TSeriesState& series, EntryServices& services, int field)
{
    QStringList& kept = services.codeList(field);
    kept = series.basicDataTable->BS_SVZ_Bez_liste(field, 0, sprache_geladen);
    return CodeList(kept);
}

CodeList readUnits(TSeriesState& series, EntryServices& services, int field)
{
    QStringList& kept = services.codeList(field);
    kept = series.basicDataTable->getDimension(field, 0, sprache_geladen);
    return CodeList(kept);
}

int showMessage(const QString& text, int buttons, int caption, int button2Caption)
{
    std::unique_ptr<TF_meldung> local;
    TF_meldung* box = F_meldung;
    if (!box) {
        local = std::make_unique<TF_meldung>();
        box = local.get();
    }
    return box->meldung(text, buttons, 0, button2Caption, caption);
}

QString message(int n)
{
    return liste_uebersetzungen_90000.value(n).text;
}

QColor windowsColour(int value)
{
    // Red is the lowest byte: kProductColour 9605758 is 0x92927E and becomes red 126, green 146,
    // blue 146.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

QString shortStamp(const QString& dateTime)
{
    const QString t = dateTime.trimmed();
    // The whole text must match a pattern. "05.03.2020 14:07:09" becomes "05.03 14:07", and a date
    // alone becomes "05.03 00:00".
    for (const char* pattern : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy H:mm:ss", "dd.MM.yyyy"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(pattern));
        if (dt.isValid())
            return dt.toString(QStringLiteral("dd.MM hh:mm"));
    }
    return QString();
}

int labelNumber(const QLabel* label)
{
    bool ok = false;
    const int n = label ? label->text().trimmed().toInt(&ok) : 0;
    return ok ? n : 0;
}

QDateEdit* datePicker(QWidget* parent, const char* name, int tag)
{
    auto* d = control<QDateEdit>(parent, name, tag);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, int tag, bool readOnly, int height)
{
    auto* m = control<QPlainTextEdit>(parent, name, tag);
    m->setReadOnly(readOnly);
    m->setFixedHeight(height);
    return m;
}

void setUpTimeEdit(TTimeEdit* t, bool seconds)
{
    t->setSekunde(seconds);
    t->setTrenner(QLatin1Char(':'));
    t->setSprache(TTimeEdit::Englisch);
}

// Data rows emptied, one empty data row left.
void emptyGrid(TAlignStringGrid* grid)
{
    // Row 0 is the header and keeps its texts. The cells are emptied before the grid shrinks,
    // because row 1 survives and would otherwise keep its old contents.
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, r, QString());
    grid->setRowCount(2);
}

QWidget* scrolledPage(QWidget* page, QScrollArea*& scroll, const char* name)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll = control<QScrollArea>(page, name);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    return inner;
}

QWidget* buttonBar(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* bar = new QWidget(parent);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* b : widgets)
        h->addWidget(b);
    h->addStretch(1);
    return bar;
}

} // namespace kelpo
