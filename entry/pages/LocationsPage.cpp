/*
 * Builds the entry form for locations and hands its widgets to a record cycle, which moves values
 * between the form and the rows of series().liste_locations. Loading reads that list, fills the
 * grid and shows one location; a commit runs the cycle's callbacks, which set the parent ids and
 * refill the grid; saving writes the list when its image differs from the stored one. The number
 * in L_2000_lfdNr, counted from 1 with 0 for a location not yet in the list, ties form, list and
 * grid line together. Attachments hang on the id of the location shown.
 */
#include "entry/pages/LocationsPage.h"

#include "controls/LineText.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "core/ConcentrationCalc.h"
#include "core/RowValues.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "controls/FocusWatcher.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/FileAttachments.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelpo {

// Creates the widgets from top to bottom and wires them afterwards. The order matters: setUpCycle
// and bindFieldRules take the widget pointers as they are at that moment, so every field, both
// attachment sets and the grid have to exist before they run. nameColumns refers to the fields by
// their object names, so a renamed widget has to be renamed there too.
LocationsPage::LocationsPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                             QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);

    L_2000_lfdNr = makeLabel(this, QStringLiteral("L_2000_lfdNr"), QStringLiteral("0"));
    SB_New_2000 = makeButton(this, QStringLiteral("SB_New_2000"), QStringLiteral("New"), 80052);
    SB_OK_2000 = makeButton(this, QStringLiteral("SB_OK_2000"), QStringLiteral("OK"), 80053);
    SB_left_2000 = makeButton(this, QStringLiteral("SB_left_2000"), QStringLiteral("<"));
    SB_Right_2000 = makeButton(this, QStringLiteral("SB_Right_2000"), QStringLiteral(">"));
    SB_copy_clipboard_2000 = makeButton(this, QStringLiteral("SB_copy_clipboard_2000"), QStringLiteral("Copy"));
    SB_paste_clipboard_2000 = makeButton(this, QStringLiteral("SB_paste_clipboard_2000"), QStringLiteral("Paste"));
    SB_paste_clipboard_2000->setEnabled(false);
    L_2003 = makeLabel(this, QStringLiteral("L_2003"), QString());
    // The location's id is kept in this hidden pair: zeigeExtra and the commit write it,
    // clear_2000 empties it, and the user has no way to type into it.
    L_2003->hide();
    XE_2003 = makeEdit(this, "XE_2003", 0);
    XE_2003->hide();
    v->addWidget(buttonBar(this, {L_2000_lfdNr, SB_left_2000, SB_Right_2000, SB_New_2000, SB_OK_2000,
                                  SB_copy_clipboard_2000, SB_paste_clipboard_2000, L_2003, XE_2003}));

    auto* fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("SB_2000"));
    SB_2000 = fields;
    FieldGrid g(fields, 4);
    L_2005 = makeLabel(fields, QStringLiteral("L_2005"), QStringLiteral("Location"), 2005);
    XE_2005 = makeEdit(fields, "XE_2005", 2005);
    g.add(L_2005, XE_2005, 2);
    L_2004 = makeLabel(fields, QStringLiteral("L_2004"), QStringLiteral("Kind of location"), 2004);
    CB_2004 = makeCombo(fields, "CB_2004", 2004);
    g.add(L_2004, CB_2004, 2);
    L_2006 = makeLabel(fields, QStringLiteral("L_2006"), QStringLiteral("Sampling location"), 2006);
    M_2006 = makeMemo(fields, "M_2006", 2006);
    g.add(L_2006, M_2006, 2);
    L_2007 = makeLabel(fields, QStringLiteral("L_2007"), QStringLiteral("Description"), 2007);
    M_2007 = makeMemo(fields, "M_2007", 2007);
    g.add(L_2007, M_2007, 2);
    L_2015 = makeLabel(fields, QStringLiteral("L_2015"), QStringLiteral("Length (m)"), 2015);
    XE_2015 = makeEdit(fields, "XE_2015", 2015, TXEdit::vReal);
    g.add(L_2015, XE_2015);
    L_2016 = makeLabel(fields, QStringLiteral("L_2016"), QStringLiteral("Width (m)"), 2016);
    XE_2016 = makeEdit(fields, "XE_2016", 2016, TXEdit::vReal);
    g.add(L_2016, XE_2016);
    L_2017 = makeLabel(fields, QStringLiteral("L_2017"), QStringLiteral("Height (m)"), 2017);
    XE_2017 = makeEdit(fields, "XE_2017", 2017, TXEdit::vReal);
    g.add(L_2017, XE_2017);
    L_2020 = makeLabel(fields, QStringLiteral("L_2020"), QStringLiteral("Room volume (m3)"), 2020);
    // This combo has to be editable: calc_volume_2000 writes a number into it that need not be one
    // of its list entries, and Qt ignores setEditText on a combo that is not editable.
    CB_2020 = makeCombo(fields, "CB_2020", 2020, true);
    g.add(L_2020, CB_2020);
    L_2030 = makeLabel(fields, QStringLiteral("L_2030"), QStringLiteral("Workers"), 2030);
    XE_2030 = makeEdit(fields, "XE_2030", 2030, TXEdit::vInteger);
    g.add(L_2030, XE_2030);
    L_2031 = makeLabel(fields, QStringLiteral("L_2031"), QStringLiteral("Workers inside"), 2031);
    XE_2031 = makeEdit(fields, "XE_2031", 2031, TXEdit::vInteger);
    g.add(L_2031, XE_2031);
    L_2040 = makeLabel(fields, QStringLiteral("L_2040"), QStringLiteral("Housekeeping"), 2040);
    CB_2040 = makeCombo(fields, "CB_2040", 2040);
    g.add(L_2040, CB_2040, 2);
    L_2050 = makeLabel(fields, QStringLiteral("L_2050"), QStringLiteral("Remark"), 2050);
    M_2050 = makeMemo(fields, "M_2050", 2050);
    g.add(L_2050, M_2050, 4);
    v->addWidget(fields);

    // Pictures and documents of the location, each list with its preview.
    AttachmentControls lb, lg;
    auto* files = new QWidget(this);
    auto* fh = new QHBoxLayout(files);
    fh->setContentsMargins(0, 0, 0, 0);
    fh->addWidget(buildAttachmentSet(this,
                                     {"L_2010", 2010, "Pictures", "SB_2010", "LB_2010", "P_2010", "xe_2010",
                                      "M_2010", "RG_2540_LB", "SB_2010_"},
                                     nullptr, lb));
    fh->addWidget(buildAttachmentSet(this,
                                     {"L_2011", 2011, "Documents", "SB_2011", "LB_2011", "P_2011", "XE_2011",
                                      "M_2011", "RG_2540_LG", "SB_2011_"},
                                     nullptr, lg));
    // The members are what clear_2000, setUpCycle and bindAttachments work with, so the controls
    // built into the two local sets are copied out one by one.
    L_2010 = lb.label;
    LB_2010 = lb.list;
    SB_2010 = lb.add;
    P_2010 = lb.preview;
    xe_2010 = lb.shortName;
    M_2010 = lb.remark;
    RG_2540_LB = lb.secrecy;
    SB_2010_1 = lb.save;
    SB_2010_2 = lb.remove;
    SB_2010_3 = lb.close;
    SB_2010_4 = lb.open;
    L_2011 = lg.label;
    LB_2011 = lg.list;
    SB_2011 = lg.add;
    P_2011 = lg.preview;
    XE_2011 = lg.shortName;
    M_2011 = lg.remark;
    RG_2540_LG = lg.secrecy;
    SB_2011_1 = lg.save;
    SB_2011_2 = lg.remove;
    SB_2011_3 = lg.close;
    SB_2011_4 = lg.open;
    v->addWidget(files);
    // Reads the members assigned just above; before that they hold no usable pointers.
    bindAttachments();

    L_G_2000 = makeLabel(this, QStringLiteral("L_G_2000"), QStringLiteral("Locations"));
    L_2000_ID_Text = makeLabel(this, QStringLiteral("L_2000_ID_Text"), QStringLiteral("No."));
    // Stays hidden for good: it serves asgLayout as the label of the number column, where the
    // other columns use the labels of their form fields.
    L_2000_ID_Text->hide();
    ASG_2000 = named(new TAlignStringGrid(this), QStringLiteral("ASG_2000"));
    ASG_2000->setRowCount(2);
    L_G_2000->hide();
    ASG_2000->hide();
    v->addWidget(L_G_2000);
    v->addWidget(ASG_2000, 1);

    setUpCycle();
    connect(SB_OK_2000, &QToolButton::clicked, this, [this] { SB_OK_2000Click(SB_OK_2000); });
    connect(SB_New_2000, &QToolButton::clicked, this, [this] { SB_New_2000Click(); });
    connect(SB_Right_2000, &QToolButton::clicked, this, [this] { SB_Right_2000Click(); });
    connect(SB_left_2000, &QToolButton::clicked, this, [this] { SB_left_2000Click(); });
    connect(SB_copy_clipboard_2000, &QToolButton::clicked, this, [this] { SB_copy_clipboard_2000Click(); });
    connect(SB_paste_clipboard_2000, &QToolButton::clicked, this,
            [this] { SB_paste_clipboard_2000Click(SB_paste_clipboard_2000); });
    cycle.showChosenLines(ASG_2000, [this] { ASG_2000DblClick(); });
    // The grid keeps its first columns (the number) in view, wherever the
    // click on a line was.
    connect(ASG_2000, &TAlignStringGrid::OnMouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                if (button == Qt::LeftButton)
                    ASG_2000->setLeftCol(ASG_2000->FixedCols());
            });
    // Unlike textEdited, textChanged is also emitted when code sets the text, so filling the form
    // with a stored location can run the calculation as well as typing does.
    for (TXEdit* e : {XE_2015, XE_2016, XE_2017})
        connect(e, &QLineEdit::textChanged, this, [this] { calc_volume_2000(); });
    // The focus entering the volume is seen by eventFilter, which brings the product of the three
    // dimensions up to date.
    CB_2020->installEventFilter(this);
    bindFieldRules();
    // The columns the page's text fields store: their limits.
    nameColumns(this, {{"XE_2003", "ST_2003_LID"},
                       {"XE_2005", "ST_2005_LOCATION"},
                       {"M_2006", "ST_2006_SAMPLOC"},
                       {"M_2007", "ST_2007_LOCATIONSEN"},
                       {"XE_2015", "ST_2015_LENGTH"},
                       {"XE_2016", "ST_2016_WIDTH"},
                       {"XE_2017", "ST_2017_HIGHT"},
                       {"CB_2020", "ST_2020_VOLUMNE"},
                       {"XE_2030", "ST_2030_NO_WORKERS"},
                       {"XE_2031", "ST_2031_IN_WORKERS"},
                       {"M_2050", "ST_2050_REM"}});
}

// Attaches the behaviour that belongs to single fields: what Enter and Backspace do, the checks
// made on leaving a field, and the report to the services when the focus enters the field area.
void LocationsPage::bindFieldRules()
{
    bindKeyRules(KeyRule::EnterMovesOn, XE_2005, XE_2015, XE_2016, XE_2017, XE_2030, XE_2031);
    bindKeyRules(KeyRule::EnterMovesOnBackspaceEmpties, CB_2004, CB_2020, CB_2040);
    onExit(XE_2031, [this] { XE_2031Exit(); });
    onExit(xe_2010, [this] { requireAttachmentName(xe_2010); });
    onExit(XE_2011, [this] { requireAttachmentName(XE_2011); });
    auto* area = new FocusWatcher(SB_2000);
    connect(area, &FocusWatcher::entered, this, [this] { services().Change(); });
}

// The entry is emptied, not cut down to the highest allowed number: with 3 workers, a 5 typed for
// the workers inside is cleared and has to be entered again.
void LocationsPage::XE_2031Exit()
{
    // Never more workers inside than workers.
    if (numberBelow(XE_2030->text(), XE_2031->text()))
        clearLine(XE_2031);
}

// Describes a location to the generic cycle: where the list, the shown number and the copy live,
// which widget belongs to which member, and what the page adds before and after a commit or a
// show. The callbacks capture the page and read the series when they run, so they see the list,
// premise and code lists of that moment, not those of the construction.
void LocationsPage::setUpCycle()
{
    auto& c = cycle;
    c.list = &series().liste_locations;
    c.number = L_2000_lfdNr;
    c.index = &series().indexlocation;
    c.okButton = SB_OK_2000;
    c.pasteButton = SB_paste_clipboard_2000;
    c.copySlot = &series().indexlocation_copy;
    c.firstField = CB_2004;
    c.idOf = [](const TLocationData& r) { return r.mST_2003_LID; };
    c.noun = QStringLiteral("Location");
    c.nameOf = [](const TLocationData& r) { return shortRecordName(r.mST_2005_LOCATION); };
    c.setId = [](TLocationData& r, const QString& id) { r.mST_2003_LID = id; };
    c.setRunning = [](TLocationData& r, int n) { r.mLFD_NR = n; };
    c.seriesId = [this] { return series().messserieNr; };
    using F = CycleField<TLocationData>;
    // Given for the location's name alone, so that a pasted copy does not take over the name of
    // its source.
    const bool noPaste = false;
    // Both code lists are still empty here and are assigned by init_2000. The functions hand out
    // the members by reference, so a use of the field after that finds the loaded codes.
    c.fields = {
        F{codeIo(CB_2004, [this]() -> const CodeList& { return codes2004; }, CodeRead::ByText),
          &TLocationData::mST_2004_LOCATIONKIND},
        F{textIo(XE_2005), &TLocationData::mST_2005_LOCATION, noPaste},
        F{textIo(M_2006), &TLocationData::mST_2006_SAMPLOC},
        F{textIo(M_2007), &TLocationData::mST_2007_LOCATIONSEN},
        F{textIo(XE_2015), &TLocationData::mST_2015_LENGTH},
        F{textIo(XE_2016), &TLocationData::mST_2016_WIDTH},
        F{textIo(XE_2017), &TLocationData::mST_2017_HIGHT},
        F{textIo(CB_2020), &TLocationData::mST_2020_VOLUMNE},
        F{textIo(XE_2030), &TLocationData::mST_2030_NO_WORKERS},
        F{textIo(XE_2031), &TLocationData::mST_2031_IN_WORKERS},
        F{codeIo(CB_2040, [this]() -> const CodeList& { return codes2040; }, CodeRead::ByText),
          &TLocationData::mST_2040_HOUSEKEEP},
        F{textIo(M_2050), &TLocationData::mST_2050_REM},
    };
    c.form = this;
    // The file previews store their own rows.
    c.notOfRecord = {P_2010, P_2011};
    c.keys = {textIo(XE_2005), codeIo(CB_2004, [this]() -> const CodeList& { return codes2004; }, CodeRead::ByText),
              textIo(M_2006)};
    // A location is one of the premise of the open series.
    c.check = [this](QObject*) {
        // The refusal with its message is evaluated only when holdsPremise() is false, and its
        // result then becomes the answer of the check.
        return series().holdsPremise() ||
               refuseWithoutParent(services(), QStringLiteral("Please save the premise first; locations belong to "
                                                              "a premise."));
    };
    c.beforeCommit = [this] {
        // The RMM node hangs below the locations node once there is a location.
        if (TreeNode* node = services().selectedNode())
            series().treemaker->addLocationChild(*services().navigationTree().model(), node);
    };
    c.afterCommit = [this](TLocationData& r, bool) {
        // Set before the grid is refilled below: column 0 of the grid shows this id, and
        // ASG_2000DblClick ignores a line whose column 0 is empty.
        r.mST_2001_MID = series().messserieNr;
        const auto& premises = series().liste_Premise;
        const int ip = series().indexPremise;
        // With no premise chosen the index lies outside the list, and the location keeps the
        // premise id it had.
        if (ip >= 0 && ip < int(premises.size()))
            r.mST_2002_PID = premises[ip].ST_1002_PID;
        XE_2003->setText(r.mST_2003_LID);
        fill_ASG_2000();
    };
    c.clear = [this] { clear_2000(); };
    c.showExtra = [this](TLocationData& r) { zeigeExtra(r); };
    // At number 0 there is no row of the list to go back to, so cancelling reads the stored
    // locations again.
    c.cancelAtZero = [this] { load(); };
}

void LocationsPage::zeige_2000(TLocationData& location)
{
    // The label stays with the caller; the index follows the row.
    cycle.showRow(location);
}

// Shows what is not among the cycle's fields: the hidden id, the attachment lists and the grid
// line. The cycle calls it through showExtra.
void LocationsPage::zeigeExtra(TLocationData& r)
{
    XE_2003->setText(r.mST_2003_LID);
    // Calling an empty std::function throws, and this one is empty until bindAttachments has set
    // it.
    if (showLocationFiles)
        showLocationFiles(r);
    const int n = cycle.indexOf(&r) + 1;
    if (ASG_2000->isVisible() && n > 0 && n < ASG_2000->RowCount())
        ASG_2000->setRow(n);
}

void LocationsPage::showFinding(const FindingKeys& keys)
{
    // The key is turned into a number and back, so that the comparison is made with the plain
    // decimal form of the id. When no location has it, the one shown stays.
    const QString lid = QString::number(idValue(keys[0]));
    for (int i = 0; i < cycle.count(); ++i)
        if (cycle.row(i + 1)->mST_2003_LID.trimmed() == lid)
            showLocation(i + 1);
}

// Puts the form back to the default choices without touching liste_locations or the shown number;
// load sets those itself.
void LocationsPage::clear_2000()
{
    // Emptying a dimension can trigger calc_volume_2000, which returns as soon as one of the three
    // is empty and so writes no volume during the clearing.
    for (TXEdit* e : {XE_2003, XE_2005, XE_2015, XE_2016, XE_2017, XE_2030, XE_2031})
        clearLine(e);
    for (QPlainTextEdit* m : {M_2006, M_2007, M_2050})
        clearMemo(m);
    selectDefault(CB_2004, codes2004);
    selectDefault(CB_2040, codes2040);
    // A typed or calculated volume need not belong to a list entry, so the text is emptied by
    // itself before the default is chosen.
    CB_2020->setEditText(QString());
    selectDefault(CB_2020, codes2020);
    // The adapters let selectDefault treat a radio group like a combo. Both groups share the one
    // code list 2540.
    RadioGroupAdapter lg(RG_2540_LG), lb(RG_2540_LB);
    selectDefault(lg, codes2540);
    selectDefault(lb, codes2540);
    for (QListWidget* l : {LB_2010, LB_2011}) {
        l->clear();
        l->hide();
    }
    P_2010->hide();
    P_2011->hide();
    // These lists in the series describe the files of the location shown, so they go together with
    // the widgets that display them.
    series().FileList_LG.clear();
    series().FileList_LB.clear();
}

// Rebuilds the grid from the list, one line for each location below the heading, and puts the grid
// line back on the number shown. With an empty list both grid and caption disappear.
void LocationsPage::fill_ASG_2000()
{
    const auto& list = series().liste_locations;
    if (list.empty()) {
        ASG_2000->hide();
        L_G_2000->hide();
        return;
    }
    // A grid shown anew is measured again: hidden, it had no width of its own.
    const bool wasHidden = ASG_2000->isHidden();
    L_G_2000->show();
    ASG_2000->show();
    if (wasHidden) {
        // Showing a widget merely schedules the new arrangement. Activating the layout carries it
        // out now, so that the column shares are worked out from the real width.
        if (QLayout* l = layout())
            l->activate();
        asgLayout().apply(*ASG_2000);
    } else {
        asgLayout().applyIfChanged(*ASG_2000);
    }
    fitGridRows(ASG_2000, int(list.size()));
    for (int i = 0; i < int(list.size()); ++i) {
        const TLocationData& r = *list[i];
        // The order has to match the columns of asgLayout. ASG_2000DblClick reads column 0 to
        // recognise a filled line and column 2 for the location's id.
        ASG_2000->setRows(i + 1, {r.mST_2001_MID, r.mST_2002_PID, r.mST_2003_LID, QString::number(i + 1),
                                  codes2004.textOfCode(r.mST_2004_LOCATIONKIND), r.mST_2020_VOLUMNE,
                                  r.mST_2005_LOCATION});
    }
    const int n = cycleNumber(L_2000_lfdNr);
    ASG_2000->setRow(n > 0 && n < ASG_2000->RowCount() ? n : 1);
    fitLineHeights(*ASG_2000, 4);
}

// isHidden() asks whether the grid itself was hidden, as fill_ASG_2000 does for an empty list; a
// grid that merely waits for its page to appear is not hidden in that sense and gets measured
// here.
void LocationsPage::showEvent(QShowEvent* event)
{
    EntryPage::showEvent(event);
    // Filled while the page was hidden (opening a series): widths of the shown grid.
    if (!ASG_2000->isHidden()) {
        asgLayout().apply(*ASG_2000);
        fitLineHeights(*ASG_2000, 4);
    }
}

void LocationsPage::ASG_2000DblClick()
{
    const int line = ASG_2000->Row();
    if (line < 1 || ASG_2000->Cells(0, line).isEmpty())
        return;
    // Looked up by the id in the line, not by the line's number, so the grid text decides which
    // location is shown.
    cycle.showById(ASG_2000->Cells(2, line));
}

void LocationsPage::SB_OK_2000Click(QObject* sender)
{
    cycle.commit(sender);
}

void LocationsPage::SB_New_2000Click()
{
    cycle.newRow(SB_New_2000);
}

void LocationsPage::SB_Right_2000Click()
{
    cycle.right(SB_Right_2000);
}

void LocationsPage::SB_left_2000Click()
{
    cycle.left(SB_left_2000);
}

void LocationsPage::SB_copy_clipboard_2000Click()
{
    cycle.copy(SB_copy_clipboard_2000);
}

void LocationsPage::SB_paste_clipboard_2000Click(QObject*)
{
    cycle.paste();
}

void LocationsPage::cancel(QObject*)
{
    cycle.cancel();
}

// Leaves the present volume alone when a dimension is empty or cannot be read as a number, so a
// volume entered without dimensions is not overwritten.
void LocationsPage::calc_volume_2000()
{
    double l = 0, w = 0, h = 0;
    if (XE_2015->text().isEmpty() || XE_2016->text().isEmpty() || XE_2017->text().isEmpty())
        return;
    if (!TConcentrationCalc::readNumber(XE_2015->text(), l) || !TConcentrationCalc::readNumber(XE_2016->text(), w)
        || !TConcentrationCalc::readNumber(XE_2017->text(), h))
        return;
    const double v = l * w * h;
    // The cast below is undefined for values a 64-bit integer cannot hold, about 9.22e18 at most,
    // and for infinite or undefined results; such a product is not shown.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        return;
    // The cast drops the decimals and does not round: 3.5 x 3 x 2.5 = 26.25 is shown as 26.
    CB_2020->setEditText(QString::number(static_cast<qint64>(v)));
}

bool LocationsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CB_2020 && event->type() == QEvent::FocusIn)
        calc_volume_2000();
    // The event is passed on in either case; swallowing it would keep the combo from taking the
    // focus.
    return EntryPage::eventFilter(watched, event);
}

// Creates the two file lists and gives both the same function for finding the location a new file
// belongs to. That function returns no value when there is no stored location to attach to.
void LocationsPage::bindAttachments()
{
    // A location not yet stored in the list, or the last one, is committed
    // first (it needs a name); the files hang on its id.
    auto mark = [this]() -> std::optional<QString> {
        TSeriesState& s = series();
        if (labelNumber(L_2000_lfdNr) == 0 || labelNumber(L_2000_lfdNr) >= int(s.liste_locations.size())) {
            if (XE_2005->text().trimmed().isEmpty())
                return std::nullopt;
            // click() runs the commit before it returns. The number is read again afterwards,
            // because a new location gets its place in the list during the commit; after a refused
            // one it is still 0 and no id is returned.
            SB_OK_2000->click();
        }
        const int shown = labelNumber(L_2000_lfdNr);
        if (shown >= 1 && shown <= int(s.liste_locations.size()))
            return s.liste_locations[size_t(shown - 1)]->mST_2003_LID;
        return std::nullopt;
    };
    filesLB = new FileAttachments(this, series(), services(),
                                  {QStringLiteral("LB"), L_2010, LB_2010, SB_2010, P_2010, xe_2010, M_2010,
                                   RG_2540_LB, SB_2010_1, SB_2010_2, SB_2010_3, SB_2010_4});
    filesLG = new FileAttachments(this, series(), services(),
                                  {QStringLiteral("LG"), L_2011, LB_2011, SB_2011, P_2011, XE_2011, M_2011,
                                   RG_2540_LG, SB_2011_1, SB_2011_2, SB_2011_3, SB_2011_4});
    filesLB->markForAdd = mark;
    filesLG->markForAdd = mark;
    // The two refer to each other, so they are linked once both exist.
    filesLB->setPartner(filesLG);
    filesLG->setPartner(filesLB);
    showLocationFiles = [this](TLocationData& r) {
        // An open preview belongs to a file of the location shown before, so it is closed before
        // the lists are filled for the new id.
        for (FileAttachments* files : {filesLB, filesLG})
            files->hidePreview();
        FileAttachments::refill({filesLB, filesLG}, r.mST_2003_LID);
    };
}

// The shares 0.1, 0.15, 0.15 and 0.6 add up to the full width; the three id columns in front take
// no share. The layout is made anew at each call, so it follows the present labels and the present
// height of the edit fields.
GridLayout LocationsPage::asgLayout() const
{
    GridLayout l;
    l.columns = {GridColumn::id(),
                 GridColumn::id(),
                 GridColumn::id(),
                 GridColumn::share(0.1, L_2000_ID_Text),
                 GridColumn::share(0.15, L_2004),
                 GridColumn::share(0.15, L_2020),
                 GridColumn::share(0.6, L_2005)};
    l.defaultRowHeight = qRound(double(XE_2015->height()));
    l.headerRowHeight = 2 * l.defaultRowHeight;
    return l;
}

// Loads texts and code lists. load calls it before clear_2000, whose default choices are taken
// from these lists.
void LocationsPage::init_2000()
{
    translateGroup(this, 2000);
    codes2004 = loadFieldCodes(services(), 2004);
    codes2020 = loadFieldCodes(services(), 2020);
    codes2040 = loadFieldCodes(services(), 2040);
    codes2540 = loadFieldCodes(services(), 2540);
    fillCombo(CB_2004, codes2004, CodeListChoice::Default);
    fillCombo(CB_2020, codes2020, CodeListChoice::Default);
    fillCombo(CB_2040, codes2040, CodeListChoice::Default);
    fillRadio(RG_2540_LG, codes2540, CodeListChoice::Default);
    fillRadio(RG_2540_LB, codes2540, CodeListChoice::Default);
}

void LocationsPage::load()
{
    if (needsInit(CB_2004))
        init_2000();
    clear_2000();
    auto read = series().location->getLocation(series().messserieNr.toInt());
    // A failed read leaves an empty list and is not recorded as the stored state. As save skips an
    // empty list, such a failure is not written back.
    series().liste_locations = read ? std::move(*read) : TLocationList();
    if (read)
        series().stored.keepRead(&series().liste_locations, series().liste_locations, &TLocationData::savedImage);
    // The grid is filled before a location is shown, since zeigeExtra can select only a line that
    // is already there.
    fill_ASG_2000();
    cycle.followCopy();

    TreeModel& tree = *services().navigationTree().model();
    TTreeMaker& maker = *series().treemaker;
    if (!series().liste_locations.empty()) {
        if (TreeNode* node = maker.findNodebyTag(tree, TTreeMaker::kLocations))
            maker.addLocationChild(tree, node);
        // The location shown before, when there still is one.
        const int n = cycleNumber(L_2000_lfdNr);
        // After a reload, number 3 is shown again if there are still 3 locations; with 2 left, or
        // with 0 shown before, the first one comes up.
        showLocation(n >= 1 && n <= cycle.count() ? n : 1);
    } else {
        L_2000_lfdNr->setText(QStringLiteral("0"));
        cycle.markBlank();
        maker.removeRmm(tree);
    }
}

// Compares the list's image with the one kept at the last read or write, so an unchanged list
// costs no write. The image is kept as the stored state only after saveLocation has succeeded;
// after a failure the next save still sees the changes.
TabSave LocationsPage::save(QObject* sender)
{
    TSeriesState& s = series();
    if (s.liste_locations.empty())
        return TabSave::Nothing;
    const QByteArray image = TLocationData::savedImage(s.liste_locations);
    if (s.stored.unchanged(&s.liste_locations, image))
        return TabSave::Unchanged;
    if (s.location->saveLocation(s.messserieNr, s.liste_locations)) {
        s.stored.keep(&s.liste_locations, image);
        return TabSave::Saved;
    }
    // The Save button shows the stored locations again; any other caller
    // keeps the edits for a later save.
    if (showsStoredAfterFailedSave(sender))
        load();
    return TabSave::Failed;
}

} // namespace kelpo
