/*
 * Shows and edits the premise of a measurement series: the series' link row together with the
 * master row it points to, above a grid of master rows to choose from. load() fills the code
 * lists, the form and the grid; leaving the number field or double-clicking a grid row takes over
 * another master row, and save() hands link and master to one call. The fields are the working
 * copy. readMaster_ and readMasterRow_ remember the master row they came from, shownForm_ the form
 * as loaded or saved, so a new way of filling the form has to keep these in step.
 */
#include "entry/pages/PremisesPage.h"

#include "controls/LineText.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TXEdit.h"
#include "core/KelpoSession.h"
#include "core/MasterRows.h"
#include "core/NDM.h"
#include "controls/TreeView.h"
#include "core/Uebersetzer.h"
#include "core/WMyStr_SQL.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "controls/FocusWatcher.h"
#include "core/PremiseMove.h"
#include "entry/PickerLaunch.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/GridLayout.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {

namespace {

// The country list sits under this field number beside the other code lists, but init_1000() reads
// it from the COUNTRY table and not through the code-list read the other fields use.
constexpr int kCountryField = 1108;

// Overload for plain string literals: named() of PageForm.h takes a QString, so a const char*
// argument matches this one better and the calls below need no wrapping.
template <class W>
W* named(W* w, const char* name, int tag = 0)
{
    w->setObjectName(QLatin1String(name));
    if (tag)
        w->setProperty("tag", tag);
    return w;
}

QString quoted(const QString& text)
{
    return SqlTextOrNull(text, false);
}

// Differs from quoted() only in the flag. save() uses this one for ids and the shift duration,
// quoted() for names, remarks and codes; which one a column gets is decided there, field by field.
QString asIs(const QString& text)
{
    return SqlTextOrNull(text, true);
}

} // namespace

// Builds the controls and wires them. The combos stay without items here; load() notices the empty
// country combo and fills them through init_1000().
PremisesPage::PremisesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                           QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);

    P_B_Lfd_Nr = named(new QFrame(this), "P_B_Lfd_Nr");
    auto* step = new QHBoxLayout(P_B_Lfd_Nr);
    step->setContentsMargins(0, 0, 0, 0);
    SB_B_L = named(new QToolButton(P_B_Lfd_Nr), "SB_B_L");
    SB_B_L->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    L_Betrieb_lfd = named(new QLabel(QStringLiteral("0"), P_B_Lfd_Nr), "L_Betrieb_lfd");
    SB_B_R = named(new QToolButton(P_B_Lfd_Nr), "SB_B_R");
    SB_B_R->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    step->addWidget(SB_B_L);
    step->addWidget(L_Betrieb_lfd);
    step->addWidget(SB_B_R);
    step->addStretch(1);
    // Hidden from the start: load() shows the step bar only for a series with two or more
    // premises.
    P_B_Lfd_Nr->hide();
    v->addWidget(P_B_Lfd_Nr);

    SB_1000 = named(new QScrollArea(this), "SB_1000");
    SB_1000->setWidgetResizable(true);
    SB_1000->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("P_1000"));
    auto* g = new QGridLayout(form);
    g->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // The helpers capture `row` by reference and place a pair in the current line without moving
    // on; the caller does ++row. Field column 0 takes grid columns 0 and 1, field column 1 takes 2
    // and 3.
    auto edit = [&](const char* labelName, const char* name, int tag, const QString& caption, int col) {
        auto* l = named(new QLabel(caption, form), labelName, tag);
        auto* e = named(new TXEdit(form), name, tag);
        g->addWidget(l, row, col * 2);
        g->addWidget(e, row, col * 2 + 1);
        return std::pair<QLabel*, TXEdit*>(l, e);
    };
    auto box = [&](const char* labelName, const char* name, int tag, const QString& caption, int col) {
        auto* l = named(new QLabel(caption, form), labelName, tag);
        auto* c = named(new TComboBox(form), name, tag);
        g->addWidget(l, row, col * 2);
        g->addWidget(c, row, col * 2 + 1);
        return std::pair<QLabel*, TComboBox*>(l, c);
    };
    // A memo has the line to itself: its label is in column 0 and the text spans columns 1 to 3,
    // so no second field fits beside it.
    auto memo = [&](const char* labelName, const char* name, int tag, const QString& caption) {
        auto* l = named(new QLabel(caption, form), labelName, tag);
        auto* m = named(new QPlainTextEdit(form), name, tag);
        m->setMaximumHeight(54);
        g->addWidget(l, row, 0, Qt::AlignTop);
        g->addWidget(m, row, 1, 1, 3);
        return std::pair<QLabel*, QPlainTextEdit*>(l, m);
    };

    // std::tie puts the returned label and field into the two members in one go, so the members'
    // types must match the helper's pair.
    std::tie(L_1002, XE_1002) = edit("L_1002", "XE_1002", 1002, QStringLiteral("Premise number"), 0);
    XE_1002->setEing_Art(TXEdit::vInteger);
    std::tie(L_1104, XE_1104) = edit("L_1104", "XE_1104", 1104, QStringLiteral("Premise"), 1);
    ++row;
    std::tie(L_1105, XE_1105) = edit("L_1105", "XE_1105", 1105, QStringLiteral("Short name"), 0);
    std::tie(L_1106, XE_1106) = edit("L_1106", "XE_1106", 1106, QStringLiteral("Department"), 1);
    ++row;
    std::tie(L_1107, XE_1107) = edit("L_1107", "XE_1107", 1107, QStringLiteral("Place"), 0);
    std::tie(L_1108, CB_1108) = box("L_1108", "CB_1108", 1108, QStringLiteral("Country"), 1);
    ++row;
    std::tie(L_1020, XE_1020) = edit("L_1020", "XE_1020", 1020, QStringLiteral("Employees"), 0);
    std::tie(L_1021, CB_1021) = box("L_1021", "CB_1021", 1021, QStringLiteral("Size class"), 1);
    ++row;
    std::tie(L_1050, XE_1050) = edit("L_1050", "XE_1050", 1050, QStringLiteral("Exposed workers"), 0);
    std::tie(L_1051, CB_1051) = box("L_1051", "CB_1051", 1051, QStringLiteral("Class"), 1);
    ++row;
    std::tie(L_1024, XE_1024) = edit("L_1024", "XE_1024", 1024, QStringLiteral("Shift duration"), 0);
    XE_1024->setEing_Art(TXEdit::vReal);
    std::tie(L_1025, XE_1025) = edit("L_1025", "XE_1025", 1025, QStringLiteral("Shifts"), 1);
    XE_1025->setEing_Art(TXEdit::vInteger);
    ++row;
    std::tie(L_1142, CB_1142) = box("L_1142", "CB_1142", 1142, QStringLiteral("Confidentiality"), 0);
    ++row;
    // Built by hand instead of with edit(), because the cell holds a small layout with the field
    // and the picker button side by side.
    L_1023 = named(new QLabel(QStringLiteral("Economic activity"), form), "L_1023", 1023);
    XE_1023 = named(new TXEdit(form), "XE_1023", 1023);
    SB_NACE = named(new QToolButton(form), "SB_NACE");
    SB_NACE->setText(QStringLiteral("..."));
    auto* nace = new QHBoxLayout;
    nace->addWidget(XE_1023);
    nace->addWidget(SB_NACE);
    g->addWidget(L_1023, row, 0);
    g->addLayout(nace, row, 1);
    ++row;
    // Shows the title belonging to the code in XE_1023. It is derived text: save() does not store
    // it and typedAnything() does not count it as input.
    M_1023 = named(new QPlainTextEdit(form), "M_1023", 1023);
    M_1023->setReadOnly(true);
    M_1023->setMaximumHeight(40);
    g->addWidget(M_1023, row++, 1, 1, 3);
    std::tie(L_1022, M_1022) = memo("L_1022", "M_1022", 1022, QStringLiteral("Scenario"));
    ++row;
    std::tie(L_1090, M_1090) = memo("L_1090", "M_1090", 1090, QStringLiteral("Remark"));
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // The fields keep their heights at the top; spare room stays below them.
    g->setRowStretch(g->rowCount(), 1);
    SB_1000->setWidget(form);
    v->addWidget(SB_1000, 3);

    L_G_1000 = named(new QLabel(QStringLiteral("Premises"), this), "L_G_1000");
    ASG_BAS_1100 = named(new TAlignStringGrid(this), "ASG_BAS_1100");
    ASG_BAS_1100->setRowCount(2);
    ASG_BAS_1100->setOptions(ASG_BAS_1100->Options() | TAlignStringGrid::goRowSelect);
    v->addWidget(L_G_1000);
    v->addWidget(ASG_BAS_1100, 2);
    // Label and grid appear together once fill_ASG_BAS_1100() has at least one row to show.
    L_G_1000->hide();
    ASG_BAS_1100->hide();
    // Enter in the master grid is swallowed.
    connect(ASG_BAS_1100, &TAlignStringGrid::OnKeyPress, this, [](QChar& key) {
        if (key == QLatin1Char('\r'))
            key = QChar();
    });
    connect(ASG_BAS_1100, &TAlignStringGrid::OnDblClick, this, [this] { ASG_BAS_1100DblClick(); });
    connect(SB_B_L, &QToolButton::clicked, this, [this] { SB_B_LClick(); });
    connect(SB_B_R, &QToolButton::clicked, this, [this] { SB_B_RClick(); });
    connect(SB_NACE, &QToolButton::clicked, this, [this] { SB_NACEClick(); });
    // Comes after the last control is built, because the rules below take the member pointers as
    // they are at this moment.
    bindFieldRules();
    // The columns the page's text fields store: their limits.
    nameColumns(this, {{"XE_1002", "ST_1002_PID"},
                       {"XE_1020", "ST_1020_PREMSIZE"},
                       {"M_1022", "ST_1022_DEP_SENARIO"},
                       {"XE_1023", "ST_1023_BRANCHCODE"},
                       {"XE_1024", "ST_1024_SHIFT_DURATION"},
                       {"XE_1025", "ST_1025_NO_SHIFT"},
                       {"XE_1050", "ST_1050_WORKERS_EXP"},
                       {"M_1090", "ST_1090_REM"},
                       {"XE_1104", "BAS_1104_PREMISE"},
                       {"XE_1105", "BAS_1105_SORTNAME"},
                       {"XE_1106", "BAS_1106_DEPARTMENT"},
                       {"XE_1107", "BAS_1107_PLACE"}});
}

void PremisesPage::bindFieldRules()
{
    bindKeyRules(KeyRule::EnterMovesOn, XE_1002, XE_1104, XE_1105, XE_1106, XE_1107, XE_1020, XE_1050, XE_1023,
                 XE_1024, XE_1025);
    bindKeyRule(CB_1108, KeyRule::EnterMovesOn);
    bindKeyRules(KeyRule::EnterMovesOnBackspaceEmpties, CB_1021, CB_1051, CB_1142);
    onExit(XE_1002, [this] { XE_1002Exit(); });
    // The premise number takes digits only: a letter is refused aloud, not
    // dropped unseen.
    connect(XE_1002, &TXEdit::OnKeyPress, this, [this](QChar& key) {
        // Keys that print nothing, such as Backspace, pass through untouched. Of "12a" the two
        // digits are taken and the "a" is refused with the message.
        if (!key.isPrint() || key.isDigit())
            return;
        meldung(TXEdit::noNumberMessage(fieldCaption(XE_1002), QString(key)), 1, 0, 0, 3);
        // The key is passed by reference; making it the null character is what keeps it out of the
        // field.
        key = QChar();
    });
    onExit(XE_1020, [this] { XE_1020Exit(); });
    onExit(XE_1050, [this] { XE_1050Exit(); });
    onExit(XE_1023, [this] { XE_1023Exit(); });
    // `activated` comes only from a choice by the user. A signal that also fires on
    // setCurrentIndex() would let load() and clear() run the class checks and empty numbers just
    // filled in.
    connect(CB_1021, &QComboBox::activated, this, [this] { CB_1021Change(); });
    connect(CB_1051, &QComboBox::activated, this, [this] { CB_1051Change(); });
    // Here the signal that also follows changes by code is wanted, so that the tool tip matches
    // the shown text after loading too.
    connect(CB_1142, &QComboBox::currentTextChanged, this, [this](const QString& t) { CB_1142->setToolTip(t); });
    auto* area = new FocusWatcher(SB_1000);
    connect(area, &FocusWatcher::entered, this, [this] { services().Change(); });
}

// The typed number works as a lookup: a stored master row overwrites the fields of the form, while
// an unknown number leaves them, so that a new premise can be typed under it.
void PremisesPage::XE_1002Exit()
{
    if (!XE_1002->text().trimmed().isEmpty())
        zeige_1000();
}

// Proposes the size class from the number of employees. Without a number there is nothing to
// derive, and the combo is reset instead of keeping the class of the earlier number.
void PremisesPage::XE_1020Exit()
{
    if (XE_1020->text().isEmpty()) {
        reset_combo(CB_1021);
        return;
    }
    CB_1021->setCurrentIndex(classPosition(list(1021), XE_1020->text()));
}

void PremisesPage::XE_1050Exit()
{
    // Exposed workers are never more than the employees.
    if (numberBelow(XE_1020->text(), XE_1050->text()))
        clearLine(XE_1050);
    // Tested after the clearing above: a number just refused proposes no class, and the combo
    // keeps its choice.
    if (!XE_1050->text().isEmpty())
        CB_1051->setCurrentIndex(classPosition(list(1051), XE_1050->text()));
}

// A class chosen by hand wins over the typed number. The code of a class serves as its lower
// bound: under a class with code 50, a typed 20 is emptied and a typed 60 stays.
void PremisesPage::CB_1021Change()
{
    const QString bound = list(1021).codeAt(CB_1021->currentIndex());
    if (numberBelow(XE_1020->text(), bound))
        clearLine(XE_1020);
}

void PremisesPage::CB_1051Change()
{
    const QString bound = list(1051).codeAt(CB_1051->currentIndex());
    if (numberBelow(XE_1050->text(), bound))
        clearLine(XE_1050);
    // Caps the class of the exposed workers at the size class: with position 2 there and 4 here,
    // this becomes 2. It compares positions, so both lists must run in the same ascending order.
    if (CB_1021->currentIndex() < CB_1051->currentIndex())
        CB_1051->setCurrentIndex(CB_1021->currentIndex());
}

void PremisesPage::XE_1023Exit()
{
    // The title on any of the four levels, as the show finds it.
    applyTitleLookup(
        XE_1023, [this](const QString& t) { setMemoText(M_1023, t); }, &PremisesPage::naceTitle);
}

void PremisesPage::SB_NACEClick()
{
    showPicker(TreePicker::Nace, XE_1023, M_1023);
}

// Drops what was typed. A blank new record, or a page without a premise, is loaded again from the
// series; for a premise already shown, its master row is read anew.
void PremisesPage::cancel(QObject*)
{
    if (showsNew_) {
        load();
        return;
    }
    // Number 0 is what load() puts into the label for a series without a premise, so there is no
    // row to read back by its number.
    if (cycleNumber(L_Betrieb_lfd) != 0) {
        if (!XE_1002->text().trimmed().isEmpty())
            zeige_1000();
    } else {
        load();
    }
}

// Shows the n-th premise of the series. n counts from 1 and the list from 0, so premise 2 is entry
// 1; a number outside the list changes nothing.
void PremisesPage::showPremiseNumber(int n)
{
    const auto& premises = series().liste_Premise;
    if (n < 1 || n > int(premises.size()))
        return;
    L_Betrieb_lfd->setText(QString::number(n));
    series().indexPremise = n - 1;
    series().PremiseData = premises[n - 1];
    // Must be set before zeige_1000(), which takes the number to read from this field and not from
    // an argument.
    XE_1002->setText(premises[n - 1].ST_1002_PID.trimmed());
    zeige_1000();
}

void PremisesPage::SB_B_LClick()
{
    const int n = cycleNumber(L_Betrieb_lfd);
    if (n <= 1)
        return;
    showPremiseNumber(n - 1);
}

// Steps on, and past the last premise to a blank record. With two premises, 1 leads to 2 and 2 to
// an empty form numbered 3; a further click starts another empty form, still numbered 3.
void PremisesPage::SB_B_RClick()
{
    const int n = cycleNumber(L_Betrieb_lfd);
    const int m = int(series().liste_Premise.size());
    if (n < m) {
        showPremiseNumber(n + 1);
        return;
    }
    series().status = QLatin1Char('N');
    clear();
    showsNew_ = true;
    L_Betrieb_lfd->setText(QString::number(m + 1));
}

// Takes the chosen master row over into the form. The order matters: the question first, then the
// write that moves the locations, and the fields last, so that a "no" or a failed write leaves the
// form as it was.
void PremisesPage::ASG_BAS_1100DblClick()
{
    const int r = ASG_BAS_1100->Row();
    // Row 0 is the header.
    if (r < 1 || r >= ASG_BAS_1100->RowCount())
        return;
    const QString pid = ASG_BAS_1100->Cells(0, r).trimmed();
    if (pid.isEmpty())
        return;
    // The question is asked only when another number already stands in the field; an empty field
    // or the same premise needs no confirmation.
    const QString shown = XE_1002->text().trimmed();
    if (!shown.isEmpty() && shown != pid && meldung(message(51), 2, 0, 15, 3) != 1)
        return;
    // The locations and their measures move at once, a write of the series
    // like a save; a failure stops the choice.
    bool moved = false;
    // Two results have to agree: writeSeries() reports on the write as a whole, `moved` on the
    // move inside it. `moved` starts as false, so a callback that never ran counts as a failure.
    if (!services().writeSeries([&] { moved = movePremise(series().messserieNr, pid, series().liste_locations); }) ||
        !moved)
        return;

    auto cell = [&](int c) { return ASG_BAS_1100->Cells(c, r); };
    readMaster_ = pid;
    // Reset before the search: if the list holds no row with this number, the row of the premise
    // shown before must not remain as the base save() compares with.
    readMasterRow_.reset();
    for (const TPremiseData_BAS& m : series().liste_Premise_BAS)
        if (m.BAS_1102_PID.trimmed() == pid)
            readMasterRow_ = m;
    XE_1002->setText(pid);
    // The column numbers are those of the list written in fill_ASG_BAS_1100(). A column inserted
    // or moved there shifts the fields here without any compile error. Columns 1 and 13 have no
    // field on the page.
    XE_1104->setText(cell(2));
    XE_1105->setText(cell(3));
    XE_1106->setText(cell(4));
    XE_1107->setText(cell(5));
    // The grid already holds the title looked up for the code, so no query is needed here; the
    // code itself comes from column 16.
    setMemoText(M_1023, cell(6));
    XE_1020->setText(cell(7));
    selectCode(CB_1021, list(1021), cell(8));
    setMemoText(M_1022, cell(9));
    selectCode(CB_1108, list(kCountryField), cell(10));
    XE_1024->setText(cell(11));
    XE_1025->setText(cell(12));
    selectCode(CB_1142, list(1142), cell(14));
    setMemoText(M_1090, cell(15));
    XE_1023->setText(cell(16).trimmed());
    XE_1050->setText(cell(17));
    selectCode(CB_1051, list(1051), cell(18));

    // shownForm_ keeps the state from before the choice on purpose of the comparison in save(): a
    // form that now differs from it gets written.
    L_Betrieb_lfd->setText(QStringLiteral("1"));
    showsNew_ = false;
    services().showPremise(XE_1104->text());
    series().treemaker->addPremiseChilds(*services().navigationTree().model());
}

// Finds the title of a code in the loaded language. A code may belong to any of four levels, each
// with its own column, so the same value is bound four times. An empty code returns at once
// without a query.
QString PremisesPage::naceTitle(const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return {};
    TBasicDataTable bdt;
    return bdt.BAS_Bez(QStringLiteral("SELECT NAC_TITEL FROM NACE2 WHERE NAC_LANG = :LANG AND "
                                      "(NAC_CODECLASS = :C1 OR NAC_CODEGROUP = :C2 OR NAC_CODEDIV = :C3 "
                                      "OR NAC_CODESEC = :C4)"),
                       {{QStringLiteral("LANG"), sprache_geladen},
                        {QStringLiteral("C1"), c},
                        {QStringLiteral("C2"), c},
                        {QStringLiteral("C3"), c},
                        {QStringLiteral("C4"), c}});
}

void PremisesPage::newRecord(QObject*)
{
    series().status = QLatin1Char('N');
    // Besides emptying the fields, clear() forgets the master row read, so save() treats the
    // number typed next as a new premise and not as an edit of the last one.
    clear();
    showsNew_ = true;
    L_Betrieb_lfd->setText(QStringLiteral("1"));
}

// Reads the code lists in the loaded language and fills the combos from them. Called by load()
// before anything is selected, since selecting a code needs the lists in place.
void PremisesPage::init_1000()
{
    translateGroup(SB_1000->widget(), 1000);
    TBasicDataTable& bdt = *series().basicDataTable;
    for (int field : {1021, 1051, 1142})
        services().codeList(field) = bdt.BS_SVZ_Bez_liste(field, 0, sprache_geladen);
    fillCombo(CB_1021, list(1021), CodeListChoice::Default);
    fillCombo(CB_1051, list(1051), CodeListChoice::Default);
    fillCombo(CB_1142, list(1142), CodeListChoice::Default);
    // A reference, so the read below lands directly in the window's own list.
    QStringList& countries = services().codeList(kCountryField);
    countries = bdt.BAS_Bez_liste(
        QStringLiteral("SELECT C_NAME, C_NUMBER FROM COUNTRY WHERE C_LANG = :LANG ORDER BY C_NAME"),
        {{QStringLiteral("LANG"), sprache_geladen}});
    // If the read brings no countries, the combo stays empty; load() takes that as "not
    // initialised" and tries again on its next run.
    if (CodeList(countries).count() > 0) {
        fillCombo(CB_1108, CodeList(countries), CodeListChoice::None);
        selectCode(CB_1108, CodeList(countries), QString::number(series().COUNTRY));
    }
}

// Empties the form down to its presets: the country of the series and the default classes. It
// leaves showsNew_ and shownForm_ alone; the callers set what applies to them.
void PremisesPage::clear()
{
    // Both go together: a leftover row would let save() take a newly typed premise for a change of
    // the earlier one.
    readMaster_.clear();
    readMasterRow_.reset();
    for (TXEdit* e : {XE_1002, XE_1104, XE_1105, XE_1106, XE_1107, XE_1020, XE_1050, XE_1023, XE_1024, XE_1025})
        clearLine(e);
    for (QPlainTextEdit* m : {M_1022, M_1023, M_1090})
        clearMemo(m);
    selectCode(CB_1108, list(kCountryField), QString::number(series().COUNTRY));
    selectDefault(CB_1021, list(1021));
    selectDefault(CB_1051, list(1051));
    selectDefault(CB_1142, list(1142));
}

// Tells an untouched blank page from a half-filled one. save() needs this when number or name is
// missing, to let the first go quietly and refuse the second.
bool PremisesPage::typedAnything() const
{
    for (const TXEdit* e : {XE_1002, XE_1104, XE_1105, XE_1106, XE_1107, XE_1020, XE_1050, XE_1023, XE_1024, XE_1025})
        if (!e->text().trimmed().isEmpty())
            return true;
    for (const QPlainTextEdit* m : {M_1022, M_1090})
        if (!m->toPlainText().trimmed().isEmpty())
            return true;
    // The preset country and the proposed classes are no answer of the user.
    const QString country = codeByText(CB_1108, list(kCountryField));
    // A country counts only when it differs from the preset: with COUNTRY 7, code "7" or no code
    // is untouched and "8" is input. The classes are compared with the default positions that
    // clear() sets.
    return (!country.isEmpty() && country != QString::number(series().COUNTRY)) ||
           CB_1021->currentIndex() != list(1021).defaultPosition() ||
           CB_1051->currentIndex() != list(1051).defaultPosition() ||
           CB_1142->currentIndex() != list(1142).defaultPosition();
}

// Names the required fields that are empty by their label texts, so the message follows the loaded
// language; with both empty it lists two quoted captions separated by a comma.
QString PremisesPage::missingFieldsText() const
{
    QStringList empty;
    for (const auto& [label, edit] : {std::pair{L_1002, XE_1002}, std::pair{L_1104, XE_1104}})
        if (edit->text().trimmed().isEmpty())
            empty << QLatin1Char('"') + label->text() + QLatin1Char('"');
    // The English sentence stands in when the message has no text, so the refusal is never shown
    // blank.
    QString text = message(kEmptyFieldsNamed);
    if (text.isEmpty())
        text = QStringLiteral("Please fill in %1. Nothing was saved; what you typed is kept.");
    text = text.arg(empty.join(QStringLiteral(", ")));
    // The way out: the premise as stored (or none) again.
    const QString cancel = QLatin1Char('"') + services().cancelCaption() + QLatin1Char('"');
    // The two-argument arg() fills both places in one pass, so a premise name that itself contains
    // "%2" is not filled in again.
    return text + (services().shownPremise().isEmpty()
                       ? QStringLiteral("\n\nTo leave the page without a premise, click %1 in the toolbar.").arg(cancel)
                       : QStringLiteral("\n\nTo keep the premise \"%1\" and drop what you typed, click %2 in the "
                                        "toolbar.")
                             .arg(services().shownPremise(), cancel));
}

// Ties the form's contents to the master row they came from: "12/read" when the row of premise 12
// was read, "12" when just its number is known, and no entry when neither is.
QHash<QString, QString> PremisesPage::partIdentities() const
{
    if (readMaster_.isEmpty() && !readMasterRow_)
        return {};
    return {{SB_1000->objectName(), readMaster_ + (readMasterRow_ ? QStringLiteral("/read") : QString())}};
}

// Puts a master row on the form and records it as the one read, which save() later hands over as
// the expected stored state. The number field is left to the callers, who have it filled already.
void PremisesPage::showMaster(const TPremiseData_BAS& m)
{
    readMaster_ = m.BAS_1102_PID.trimmed();
    readMasterRow_ = m;
    XE_1104->setText(m.BAS_1104_PREMISE);
    XE_1106->setText(m.BAS_1106_DEPARTMENT);
    XE_1105->setText(m.BAS_1105_SORTNAME);
    XE_1107->setText(m.BAS_1107_PLACE);
    selectCode(CB_1108, list(kCountryField), m.BAS_1108_COUNTRY);
    XE_1020->setText(m.BAS_1120_PREMSIZE);
    selectCode(CB_1021, list(1021), m.BAS_1121_SIZECODE);
    setMemoText(M_1022, m.BAS_1122_DEP_SENARIO);
    XE_1023->setText(m.BAS_1123_BRANCHCODE.trimmed());
    setMemoText(M_1023, naceTitle(m.BAS_1123_BRANCHCODE));
    XE_1024->setText(m.BAS_1124_SHIFT_DURATION);
    XE_1025->setText(m.BAS_1125_NO_SHIFT);
    selectCode(CB_1142, list(1142), m.BAS_1142_ID_SECRET);
    // Set directly as well, because currentTextChanged does not fire when the selection ends on
    // the text already shown.
    CB_1142->setToolTip(CB_1142->currentText());
    XE_1050->setText(m.BAS_1150_WORKERS_EXP);
    selectCode(CB_1051, list(1051), m.BAS_1151_WORKERS_EXPCODE);
    setMemoText(M_1090, m.BAS_1190_REM);
}

// Reads the series' premises and fills the page anew. The code lists come first because clear()
// selects presets from them, and clear() comes before the filling so that no value of an earlier
// series remains.
void PremisesPage::load()
{
    TSeriesState& s = series();
    if (CB_1108->count() == 0 || (Session && Session->ini_neu))
        init_1000();
    clear();
    s.liste_Premise = s.measurement->getPremise(s.messserieNr.toInt());
    // Every master row once: the series' own and the master grid's.
    TListe_Premise_BAS masters = s.measurement->getPremise_BAS(0);
    s.indexPremise = 0;
    P_B_Lfd_Nr->setVisible(s.liste_Premise.size() >= 2);
    TreeModel& tree = *services().navigationTree().model();
    if (s.liste_Premise.empty()) {
        L_Betrieb_lfd->setText(QStringLiteral("0"));
        s.treemaker->removePremiseChilds(tree);
    } else {
        // Only the first link is put on the form; further ones are reached with the step buttons.
        const TPremiseData& link = s.liste_Premise.front();
        s.PremiseData = link;
        L_Betrieb_lfd->setText(QStringLiteral("1"));
        XE_1002->setText(link.ST_1002_PID);
        s.treemaker->addPremiseChilds(tree);
        // Compared as numbers and not as text, so that "0012" in the link still finds master row
        // "12".
        const qlonglong pid = link.ST_1002_PID.trimmed().toLongLong();
        // The series' master row from the master grid's read: no number
        // is no master row.
        s.liste_Premise_BAS.clear();
        if (pid != 0)
            for (const TPremiseData_BAS& m : masters)
                if (m.BAS_1102_PID.trimmed().toLongLong() == pid) {
                    s.liste_Premise_BAS.push_back(m);
                    break;
                }
        if (!s.liste_Premise_BAS.empty()) {
            showMaster(s.liste_Premise_BAS.front());
            services().showPremise(s.liste_Premise_BAS.front().BAS_1104_PREMISE);
        } else if (!XE_1002->text().trimmed().isEmpty()) {
            // Without a master row the copies kept in the link fill the form. Premise name,
            // department and place have no value there and stay empty, and readMaster_ stays
            // empty, so save() does not take this for a master row read.
            XE_1020->setText(link.ST_1020_PREMSIZE);
            selectCode(CB_1021, list(1021), link.ST_1021_SIZECODE);
            setMemoText(M_1022, link.ST_1022_DEP_SENARIO);
            XE_1023->setText(link.ST_1023_BRANCHCODE.trimmed());
            setMemoText(M_1023, naceTitle(link.ST_1023_BRANCHCODE));
            XE_1024->setText(link.ST_1024_SHIFT_DURATION);
            XE_1025->setText(link.ST_1025_NO_SHIFT);
            XE_1050->setText(link.ST_1050_WORKERS_EXP);
            selectCode(CB_1051, list(1051), link.ST_1051_WORKERS_EXPCODE);
            setMemoText(M_1090, link.ST_1090_REM);
        }
    }
    // Has to come after the filling above: it replaces liste_Premise_BAS, which until here holds
    // the series' own row, with the rows of the grid.
    fill_ASG_BAS_1100(std::move(masters));
    // Taken when the form is complete. A field filled after this line would look like input, and
    // save() would write an untouched premise.
    shownForm_ = formState(this);
    showsNew_ = false;
}

// Fills the form from the master row whose number stands in XE_1002. An unknown number leaves the
// fields as they are.
void PremisesPage::zeige_1000()
{
    TSeriesState& s = series();
    const int pid = XE_1002->text().trimmed().toInt();
    // An empty or unreadable number also becomes 0, and getPremise_BAS(0) would read the whole
    // master list, whose first row would then be shown as the premise.
    if (pid == 0)
        return;
    s.liste_Premise_BAS = s.measurement->getPremise_BAS(pid);
    if (s.liste_Premise_BAS.empty())
        return;
    showMaster(s.liste_Premise_BAS.front());
    services().showPremise(XE_1104->text());
    markShownPremise();
}

GridLayout PremisesPage::masterGridLayout() const
{
    GridLayout layout;
    // One entry for each of the 19 cells a grid row gets, 0 to 18. The four columns with a share
    // divide the width completely: 0.15 + 0.3 + 0.2 + 0.35 = 1.
    layout.columns.assign(19, GridColumn::id());
    layout.columns[0] = GridColumn::share(0.15, L_1002);
    layout.columns[2] = GridColumn::share(0.3, L_1104);
    layout.columns[5] = GridColumn::share(0.2, L_1107);
    layout.columns[6] = GridColumn::share(0.35, L_1023);
    const int h = qMax(XE_1002->sizeHint().height(), 20);
    layout.defaultRowHeight = h;
    layout.headerRowHeight = h;
    return layout;
}

void PremisesPage::showEvent(QShowEvent* event)
{
    EntryPage::showEvent(event);
    // Filled while the page was hidden (opening a series): widths of the shown grid.
    if (!ASG_BAS_1100->isHidden()) {
        masterGridLayout().apply(*ASG_BAS_1100);
        // Column 6 holds the activity title. Its line heights depend on the column width, so they
        // are fitted after the layout is applied.
        fitLineHeights(*ASG_BAS_1100, 6);
    }
}

// For callers without the rows at hand, such as save(); load() passes in the list it has already
// read and spares the second read.
void PremisesPage::fill_ASG_BAS_1100()
{
    fill_ASG_BAS_1100(series().measurement->getPremise_BAS(0));
}

void PremisesPage::fill_ASG_BAS_1100(TListe_Premise_BAS masters)
{
    TSeriesState& s = series();
    // Other institutes' premises only when they are public (0 or less).
    TListe_Premise_BAS shown;
    for (TPremiseData_BAS& m : masters) {
        bool own = m.BAS_1103_IID.trimmed().toInt() == s.institut;
        bool ok = false;
        const int secret = m.BAS_1142_ID_SECRET.trimmed().toInt(&ok);
        // The value must be a readable number to open a row to others. For institute 5, a row of
        // institute 8 is listed with 0 or -1 but not with 1 or an empty value; a row of institute
        // 5 is listed in any case.
        if (own || (ok && secret <= 0))
            shown.push_back(std::move(m));
    }
    // Copied, as `shown` is still needed below. From here on the list matches the grid, and a
    // double click searches it for the chosen row.
    s.liste_Premise_BAS = shown;
    if (shown.empty()) {
        ASG_BAS_1100->hide();
        L_G_1000->hide();
        return;
    }
    // A grid shown anew is measured again: hidden, it had no width of its own.
    const bool wasHidden = ASG_BAS_1100->isHidden();
    L_G_1000->show();
    ASG_BAS_1100->show();
    if (wasHidden) {
        // Makes the layout hand out its sizes now; otherwise the shares below would be worked out
        // from the width the grid had while hidden.
        if (QLayout* l = this->layout())
            l->activate();
        masterGridLayout().apply(*ASG_BAS_1100);
    } else {
        masterGridLayout().applyIfChanged(*ASG_BAS_1100);
    }

    const CodeList sizes = list(1021);
    fitGridRows(ASG_BAS_1100, int(shown.size()));
    int r = 1;
    for (const TPremiseData_BAS& m : shown) {
        // The order of these cells is a contract with ASG_BAS_1100DblClick() and
        // masterGridLayout(), which address them by number. Title and code of the activity are
        // both kept, in 6 and 16.
        const QStringList cells{m.BAS_1102_PID,       m.BAS_1103_IID,
                                m.BAS_1104_PREMISE,   m.BAS_1105_SORTNAME,
                                m.BAS_1106_DEPARTMENT, m.BAS_1107_PLACE,
                                naceTitle(m.BAS_1123_BRANCHCODE), m.BAS_1120_PREMSIZE,
                                m.BAS_1121_SIZECODE,  m.BAS_1122_DEP_SENARIO,
                                m.BAS_1108_COUNTRY,   m.BAS_1124_SHIFT_DURATION,
                                m.BAS_1125_NO_SHIFT,  m.BAS_1140_USED,
                                m.BAS_1142_ID_SECRET, m.BAS_1190_REM,
                                m.BAS_1123_BRANCHCODE.trimmed(), m.BAS_1150_WORKERS_EXP,
                                m.BAS_1151_WORKERS_EXPCODE};
        ASG_BAS_1100->setRows(r++, cells);
    }
    // Row 1 is the fallback; markShownPremise() moves the selection on when the shown premise is
    // in the list.
    ASG_BAS_1100->setRow(1);
    markShownPremise();
    fitLineHeights(*ASG_BAS_1100, 6);
}

// Selects the grid row of the number in the form. Without a match, for instance for a premise
// hidden from this institute, the selection stays where it is.
void PremisesPage::markShownPremise()
{
    const QString pid = XE_1002->text().trimmed();
    if (pid.isEmpty())
        return;
    for (int r = 1; r < ASG_BAS_1100->RowCount(); ++r)
        if (ASG_BAS_1100->Cells(0, r).trimmed() == pid) {
            ASG_BAS_1100->setRow(r);
            return;
        }
}

// Checks first and writes last: required fields, changes, text lengths, then the stored master
// row. The refusals leave the form as typed and the database untouched; one outcome, a master row
// changed elsewhere, leaves by an exception and not by a return value.
TabSave PremisesPage::save(QObject*)
{
    TSeriesState& s = series();
    if (XE_1002->text().trimmed().isEmpty() || XE_1104->text().trimmed().isEmpty()) {
        // A page nobody has filled, in a series without a premise, may be left without a
        // complaint.
        if (services().shownPremise().isEmpty() && !typedAnything())
            return TabSave::Nothing;
        // Refused with the empty fields named; what was typed stays shown.
        meldung(missingFieldsText(), 1, 0, 0, 3);
        (XE_1002->text().trimmed().isEmpty() ? XE_1002 : XE_1104)->setFocus();
        return TabSave::Failed;
    }
    // The premise as it was loaded or last saved: nothing to write.
    if (shownForm_ && formState(this) == *shownForm_)
        return TabSave::Unchanged;
    // A text longer than its column is refused naming the field and stays,
    // on this and every later leaving command until it is shortened.
    if (refusesTooLongTextsIn(SB_1000->widget()))
        return TabSave::Failed;
    // The codes are stored, not the captions shown in the combos, which change with the language.
    const QString size = codeByText(CB_1021, list(1021));
    const QString workers = codeByText(CB_1051, list(1051));

    // Holds the plain values as typed. The fields of PremiseData below get their converted forms
    // for the write, so the two must not be mixed up when the list is updated later.
    TPremiseData shown;
    shown.ST_1001_MID = s.messserieNr;
    shown.ST_1002_PID = XE_1002->text().trimmed();
    shown.ST_1003_PREMRUN = QStringLiteral("1");
    shown.ST_1020_PREMSIZE = XE_1020->text();
    shown.ST_1021_SIZECODE = size;
    shown.ST_1022_DEP_SENARIO = M_1022->toPlainText();
    shown.ST_1023_BRANCHCODE = XE_1023->text();
    shown.ST_1024_SHIFT_DURATION = XE_1024->text();
    shown.ST_1025_NO_SHIFT = XE_1025->text();
    shown.ST_1050_WORKERS_EXP = XE_1050->text();
    shown.ST_1051_WORKERS_EXPCODE = workers;
    shown.ST_1090_REM = M_1090->toPlainText();

    TPremiseData& d = s.PremiseData;
    d.ST_1001_MID = asIs(shown.ST_1001_MID);
    d.ST_1002_PID = asIs(shown.ST_1002_PID);
    d.ST_1003_PREMRUN = shown.ST_1003_PREMRUN;
    d.ST_1020_PREMSIZE = quoted(shown.ST_1020_PREMSIZE);
    d.ST_1021_SIZECODE = quoted(size);
    d.ST_1022_DEP_SENARIO = quoted(shown.ST_1022_DEP_SENARIO);
    d.ST_1023_BRANCHCODE = quoted(shown.ST_1023_BRANCHCODE);
    d.ST_1024_SHIFT_DURATION = asIs(shown.ST_1024_SHIFT_DURATION);
    d.ST_1025_NO_SHIFT = asIs(shown.ST_1025_NO_SHIFT);
    d.ST_1050_WORKERS_EXP = quoted(shown.ST_1050_WORKERS_EXP);
    d.ST_1051_WORKERS_EXPCODE = quoted(workers);
    d.ST_1090_REM = quoted(shown.ST_1090_REM);
    // A master row of another institute is theirs: it is used, never changed.
    const TListe_Premise_BAS stored = s.measurement->getPremise_BAS(shown.ST_1002_PID.toInt());
    // A failed read must not pass for "no such row", because the number would then be treated as
    // free.
    if (s.measurement->lastReadFailed())
        return TabSave::Failed;
    // A number without a stored row is not foreign: its master row is created as the own
    // institute's.
    const bool foreign = !stored.empty() && stored.front().BAS_1103_IID.trimmed().toInt() != s.institut;
    // A number typed as a new premise that is stored meanwhile (another
    // workstation) is theirs too: never overwritten with what was typed here.
    const auto refuseTaken = [&] {
        meldung(L_1002->text() + QLatin1Char(' ') + shown.ST_1002_PID + QLatin1Char(' ') + message(11) +
                    QStringLiteral(" Leave the number field to show that premise, or type another number. Nothing "
                                   "was saved; what you typed is kept."),
                1, 0, 0, 3);
        XE_1002->setFocus();
        return TabSave::Failed;
    };
    // If the form was read from 12 and now says 15 while 15 is stored, it is refused; if 15 is not
    // stored, it goes on as a new premise.
    if (!foreign && !stored.empty() && shown.ST_1002_PID != readMaster_)
        return refuseTaken();
    TPremiseData_BAS& b = s.PremiseData_BAS;
    if (!foreign) {
        b.BAS_1102_PID = asIs(shown.ST_1002_PID);
        b.BAS_1103_IID = asIs(QString::number(s.institut));
        b.BAS_1104_PREMISE = quoted(XE_1104->text());
        b.BAS_1105_SORTNAME = quoted(XE_1105->text());
        b.BAS_1106_DEPARTMENT = quoted(XE_1106->text());
        b.BAS_1107_PLACE = quoted(XE_1107->text());
        b.BAS_1108_COUNTRY = quoted(codeByText(CB_1108, list(kCountryField)));
        b.BAS_1120_PREMSIZE = quoted(XE_1020->text());
        b.BAS_1121_SIZECODE = quoted(size);
        b.BAS_1122_DEP_SENARIO = quoted(M_1022->toPlainText());
        b.BAS_1123_BRANCHCODE = quoted(XE_1023->text());
        b.BAS_1124_SHIFT_DURATION = asIs(XE_1024->text());
        b.BAS_1125_NO_SHIFT = quoted(XE_1025->text());
        // Records the id of the logged-in user, or 0 without a session.
        b.BAS_1140_USED = asIs(QString::number(Session ? Session->userid : 0));
        b.BAS_1142_ID_SECRET = quoted(codeByText(CB_1142, list(1142)));
        b.BAS_1150_WORKERS_EXP = quoted(XE_1050->text());
        b.BAS_1151_WORKERS_EXPCODE = quoted(workers);
        b.BAS_1190_REM = quoted(M_1090->toPlainText());
    }
    // The link and the master row in one transaction; a premise this window
    // did not read as a master row is inserted only, never updated, and a
    // master row read is written only over what was read.
    const bool read = shown.ST_1002_PID == readMaster_ && readMasterRow_;
    TPremiseData_BAS storedMaster;
    // A null master leaves a foreign row out of the write, so just the link is saved. A null
    // expected row says that none was read.
    switch (s.measurement->savePremiseWithMaster(d, foreign ? nullptr : &b, read ? &*readMasterRow_ : nullptr,
                                                 &storedMaster)) {
    case IMeasurement::PremiseSaved::Failed:
        return TabSave::Failed;
    // The same refusal as before the write: another workstation can store the number between the
    // check above and this call.
    case IMeasurement::PremiseSaved::Taken:
        return refuseTaken();
    case IMeasurement::PremiseSaved::ChangedElsewhere:
        // Ends the action as refused; the window says it and offers the
        // series as stored with the input put back.
        throw MasterRowChanged{QStringLiteral("the premise \"%1\" (%2)")
                                   .arg(read ? readMasterRow_->BAS_1104_PREMISE : XE_1104->text(), shown.ST_1002_PID)};
    case IMeasurement::PremiseSaved::Saved:
        break;
    }
    // The row as now stored becomes the base of the next save. With the old one, this window's own
    // change would then look like a change made elsewhere.
    if (!storedMaster.BAS_1102_PID.isEmpty())
        readMasterRow_ = storedMaster;
    // The list keeps the row as it is shown, not its literals.
    s.liste_Premise.assign(1, shown);
    readMaster_ = shown.ST_1002_PID;
    // Reads the master rows again, so that the grid shows the values just saved and selects their
    // row.
    fill_ASG_BAS_1100();
    s.treemaker->addPremiseChilds(*services().navigationTree().model());
    services().showPremise(XE_1104->text());
    // The saved form is the new reference: a further save without input returns Unchanged.
    shownForm_ = formState(this);
    showsNew_ = false;
    return TabSave::Saved;
}

} // namespace kelpo
