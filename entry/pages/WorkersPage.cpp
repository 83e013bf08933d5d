/*
 * Shows the workers of the open series one at a time in a form, with a grid below that lists them
 * all. The constructor builds the widgets, then setUpCycle ties fields, buttons and
 * series().liste_workers to the record cycle, to which the button handlers pass their work. load()
 * reads the list, then fills the grid, the form and the tree. A commit refreshes the grid and the
 * selector list codeliste_5808, while save() writes the list and skips a write when nothing
 * differs from the image last kept. Code lists must be loaded by init_8000 before the form is
 * cleared or a worker is shown, which load() sees to.
 */
#include "entry/pages/WorkersPage.h"

#include "controls/LineText.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TRadioGroup.h"
#include "controls/FocusWatcher.h"
#include "core/RowValues.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/Uebersetzer.h"
#include "entry/ComboBox.h"
#include "entry/PickerLaunch.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"

#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {

WorkersPage::WorkersPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                         QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);
    L_8000_LfdNr = makeLabel(this, QStringLiteral("L_8000_LfdNr"), QStringLiteral("0"));
    SB_8000_New = makeButton(this, QStringLiteral("SB_8000_New"), QStringLiteral("New"), 80052);
    SB_OK_8000 = makeButton(this, QStringLiteral("SB_OK_8000"), QStringLiteral("OK"), 80053);
    SB_Left_8000 = makeButton(this, QStringLiteral("SB_Left_8000"), QStringLiteral("<"));
    SB_Right_8000 = makeButton(this, QStringLiteral("SB_Right_8000"), QStringLiteral(">"));
    SB_copy_clipboard_8000 = makeButton(this, QStringLiteral("SB_copy_clipboard_8000"), QStringLiteral("Copy"));
    SB_paste_clipboard_8000 = makeButton(this, QStringLiteral("SB_paste_clipboard_8000"), QStringLiteral("Paste"));
    SB_paste_clipboard_8000->setEnabled(false);
    v->addWidget(buttonBar(this, {L_8000_LfdNr, SB_Left_8000, SB_Right_8000, SB_8000_New, SB_OK_8000,
                                  SB_copy_clipboard_8000, SB_paste_clipboard_8000}));

    // The fields get a container of their own because bindFieldRules watches this widget for
    // focus. The button bar and the grid stay outside it.
    auto* fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("SB_8000"));
    SB_8000 = fields;
    FieldGrid g(fields, 3);
    L_8020 = makeLabel(fields, QStringLiteral("L_8020"), QStringLiteral("Worker number"), 8020);
    XE_8020 = makeEdit(fields, "XE_8020", 8020);
    g.add(L_8020, XE_8020);
    L_8021 = makeLabel(fields, QStringLiteral("L_8021"), QStringLiteral("Job name"), 8021);
    XE_8021 = makeEdit(fields, "XE_8021", 8021);
    g.add(L_8021, XE_8021, 2);
    L_8022 = makeLabel(fields, QStringLiteral("L_8022"), QStringLiteral("Occupation"), 8022);
    XE_8022 = makeEdit(fields, "XE_8022", 8022);
    SB_8022 = makeButton(fields, QStringLiteral("SB_8022"), QStringLiteral("..."), 80906);
    auto* code = buttonBar(fields, {XE_8022, SB_8022});
    g.add(L_8022, code);
    M_8022 = makeMemo(fields, "M_8022", 0, 40);
    // The title follows from the code in XE_8022 and is not stored with the worker, so it is set
    // by lookup and picker and has no entry in the cycle's field list.
    M_8022->setReadOnly(true);
    g.add(nullptr, M_8022, 2);
    L_8030 = makeLabel(fields, QStringLiteral("L_8030"), QStringLiteral("Trained"), 8030);
    CB_8030 = makeCombo(fields, "CB_8030", 8030);
    g.add(L_8030, CB_8030);
    g.newLine();
    // Takes the member pointers by reference because it assigns them. The tag matters beyond the
    // layout: init_8000 reads it back as the field number whose codes the group offers.
    auto radio = [&](QLabel*& L, TRadioGroup*& RG, const char* label, const char* group, int tag,
                     const char* caption) {
        L = makeLabel(fields, QLatin1String(label), QLatin1String(caption), tag);
        RG = control<TRadioGroup>(fields, group, tag);
        g.add(L, RG);
    };
    radio(L_8032, RG_8032, "L_8032", "RG_8032", 8032, "Briefed");
    radio(L_8052, RG_8052, "L_8052", "RG_8052", 8052, "Clean-shaven");
    radio(L_8056, RG_8056, "L_8056", "RG_8056", 8056, "Trained in wearing PPE");
    radio(L_8057, RG_8057, "L_8057", "RG_8057", 8057, "Trained in storing PPE");
    radio(L_8058, RG_8058, "L_8058", "RG_8058", 8058, "Trained in maintaining PPE");
    g.newLine();
    L_8090 = makeLabel(fields, QStringLiteral("L_8090"), QStringLiteral("Remarks"), 8090);
    M_8090 = makeMemo(fields, "M_8090", 8090);
    g.add(L_8090, M_8090, 3);
    v->addWidget(fields);

    L_G_8000 = makeLabel(this, QStringLiteral("L_G_8000"), QStringLiteral("Workers"));
    ASG_8000 = named(new TAlignStringGrid(this), QStringLiteral("ASG_8000"));
    ASG_8000->setRowCount(2);
    // Label and grid stay hidden until fill_ASG_8000 finds at least one worker.
    L_G_8000->hide();
    ASG_8000->hide();
    v->addWidget(L_G_8000);
    v->addWidget(ASG_8000, 1);

    // Has to come after all widgets are made: the cycle is handed the pointers as they are at this
    // moment.
    setUpCycle();
    bindFieldRules();
    connect(SB_OK_8000, &QToolButton::clicked, this, [this] { SB_OK_8000Click(SB_OK_8000); });
    connect(SB_8000_New, &QToolButton::clicked, this, [this] { SB_8000_NewClick(); });
    connect(SB_Right_8000, &QToolButton::clicked, this, [this] { SB_Right_8000Click(); });
    connect(SB_Left_8000, &QToolButton::clicked, this, [this] { SB_Left_8000Click(); });
    connect(SB_copy_clipboard_8000, &QToolButton::clicked, this, [this] { SB_copy_clipboard_8000Click(); });
    connect(SB_paste_clipboard_8000, &QToolButton::clicked, this,
            [this] { SB_paste_clipboard_8000Click(SB_paste_clipboard_8000); });
    connect(SB_8022, &QToolButton::clicked, this, [this] { SB_8022Click(); });
    cycle.showChosenLines(ASG_8000, [this] { ASG_8000DblClick(); });
    // The columns the page's text fields store: their limits.
    nameColumns(this, {{"XE_8020", "ST_8020_WNO"},
                       {"XE_8021", "ST_8021_JOBNAME"},
                       {"XE_8022", "ST_8022_JOBCODE"},
                       {"M_8090", "ST_8090_REMARKS_WORK"}});
}

namespace {

// A code shown only when there is one: an empty code keeps what the form
// holds (the clear's default before a show).
FieldIo unlessEmpty(FieldIo io)
{
    // The old function is copied out first, since the new one replaces it in io.show. Calling
    // io.show from inside the new one would refer to a parameter that is gone once this returns.
    auto show = io.show;
    io.show = [show](const QString& code) {
        if (!code.isEmpty())
            show(code);
    };
    return io;
}

} // namespace

// Tells the cycle how to handle a worker. List, index and copy slot are addresses inside the
// series state, which therefore has to outlive their use here; load() assigns new contents to
// liste_workers and leaves the object in place, so c.list stays valid.
void WorkersPage::setUpCycle()
{
    auto& c = cycle;
    c.list = &series().liste_workers;
    c.number = L_8000_LfdNr;
    c.index = &series().indexworker;
    c.okButton = SB_OK_8000;
    c.pasteButton = SB_paste_clipboard_8000;
    c.copySlot = &series().indexworker_copy;
    c.firstField = XE_8021;
    c.leftMinimum = 2;
    c.idOf = [](const TworkerData& r) { return r.mST_8008_WID; };
    // A save updates a worker's row in place: another row under its number
    // is a worker deleted and stored anew.
    c.table = QStringLiteral("ST_8000");
    c.noun = QStringLiteral("Worker");
    c.nameOf = [](const TworkerData& r) {
        // Number "12" and job "Painter" give "12 Painter"; without a number the trim takes off the
        // leading blank and leaves "Painter".
        return shortRecordName((r.mST_8020_WNO + QLatin1Char(' ') + r.mST_8021_JOBNAME).trimmed());
    };
    c.setId = [](TworkerData& r, const QString& id) { r.mST_8008_WID = id; };
    c.setRunning = [](TworkerData& r, int n) { r.mLFD_NR = n; };
    c.seriesId = [this] { return series().messserieNr; };
    using F = CycleField<TworkerData>;
    // The code lists are not loaded yet when the constructor gets here. The inner lambda refers to
    // the member itself, so each use sees what init_8000 has put there since; a copy taken now
    // would stay without codes.
    auto radio = [](TRadioGroup* g, const CodeList& list) {
        return unlessEmpty(codeIo(g, [&list]() -> const CodeList& { return list; }));
    };
    // Pairs each control with the member it shows and stores. The false on the first entry keeps
    // the worker number out of a paste. The code fields go through unlessEmpty and so rely on the
    // form being cleared before a show.
    c.fields = {
        F{textIo(XE_8020), &TworkerData::mST_8020_WNO, false},
        F{textIo(XE_8021), &TworkerData::mST_8021_JOBNAME},
        F{textIo(XE_8022), &TworkerData::mST_8022_JOBCODE},
        F{unlessEmpty(codeIo(CB_8030, [this]() -> const CodeList& { return codes8030; }, CodeRead::ByText)),
          &TworkerData::mST_8030_TRAINED},
        F{radio(RG_8032, codes8032), &TworkerData::mST_8032_BRIEFED},
        F{radio(RG_8052, codes8052), &TworkerData::mST_8052_SHAVEN},
        F{radio(RG_8056, codes8056), &TworkerData::mST_8056_TRAIN_WEAR},
        F{radio(RG_8057, codes8057), &TworkerData::mST_8057_TRAIN_STORE},
        F{radio(RG_8058, codes8058), &TworkerData::mST_8058_TRAIN_MAIN},
        F{textIo(M_8090), &TworkerData::mST_8090_REMARKS_WORK},
    };
    c.keys = {textIo(XE_8021)};
    c.form = this;
    // A worker is one of the premise of the open series.
    c.check = [this](QObject*) {
        return series().holdsPremise() ||
               refuseWithoutParent(services(), QStringLiteral("Please save the premise first; workers belong to "
                                                              "a premise."));
    };
    // With no node selected the tree stays as it is and the commit goes on.
    c.beforeCommit = [this] {
        if (TreeNode* node = services().selectedNode())
            series().treemaker->addWorkerChild(*services().navigationTree().model(), node);
    };
    // The order counts. The series number is set before the grid is filled, because
    // ASG_8000DblClick ignores a line whose first cell is empty. Filling puts the current line
    // back to 1, so the shown worker is marked last.
    c.afterCommit = [this](TworkerData& r, bool appended) {
        if (appended)
            r.mST_8001_MID = series().messserieNr;
        fill_CB_5808();
        fill_ASG_8000();
        markShownLine();
    };
    c.clear = [this] { clear_8000(); };
    // Without this clear, a worker with an empty code would appear with the choice of the worker
    // shown before, because unlessEmpty leaves the control alone.
    c.beforeShow = [this] { clear_8000(); };
    c.showExtra = [this](TworkerData& r) {
        setMemoText(M_8022, occupationTitle(XE_8022->text()));
        if (ASG_8000->isVisible() && r.mLFD_NR > 0 && r.mLFD_NR < ASG_8000->RowCount())
            ASG_8000->setRow(r.mLFD_NR);
    };
    c.pasteExtra = [this](const TworkerData&) { setMemoText(M_8022, occupationTitle(XE_8022->text())); };
    c.cancelAtZero = [this] { load(); };
}

void WorkersPage::bindFieldRules()
{
    bindKeyRules(KeyRule::EnterMovesOn, XE_8020, XE_8021, XE_8022);
    bindKeyRule(CB_8030, KeyRule::EnterMovesOnBackspaceEmpties);
    // Enter in the read-only title moves on.
    bindKeyRule(M_8022, KeyRule::EnterMovesOn);
    onExit(XE_8022, [this] { XE_8022Exit(); });
    // The change is reported as soon as the focus enters the field area, before anything is typed.
    auto* area = new FocusWatcher(SB_8000);
    connect(area, &FocusWatcher::entered, this, [this] { services().Change(); });
}

QString WorkersPage::occupationTitle(const QString& code)
{
    const QString c = code.trimmed();
    // A blank code is answered without a query. Any other code is looked up anew on each call, and
    // fill_ASG_8000 makes one call per worker.
    if (c.isEmpty())
        return {};
    TBasicDataTable bdt;
    return bdt.BAS_Bez(QStringLiteral("SELECT IS_TITEL FROM ISCO_08 WHERE IS_LANG = :LANG AND IS_CODE = :CODE"),
                       {{QStringLiteral("LANG"), sprache_aktuell}, {QStringLiteral("CODE"), c}});
}

void WorkersPage::zeige_8000(TworkerData& worker)
{
    // The index counts from 0, the worker number from 1.
    showWorker(cycle.indexOf(&worker) + 1);
}

void WorkersPage::showFinding(const FindingKeys& keys)
{
    // Needs at least one key, the worker's id. If the list no longer holds that worker, the index
    // fails the check below and the page keeps what it shows.
    const int index = series().worker->findindex(int(idValue(keys[0])), series().liste_workers);
    if (index >= 0 && index < cycle.count())
        showWorker(index + 1);
}

// Resets the form only; the worker in the list is untouched. Codes go back to their defaults and
// not to blank, so the code lists must be loaded first.
void WorkersPage::clear_8000()
{
    for (TXEdit* e : {XE_8020, XE_8021, XE_8022})
        clearLine(e);
    clearMemo(M_8022);
    clearMemo(M_8090);
    selectDefault(CB_8030, codes8030);
    const std::pair<TRadioGroup*, const CodeList*> groups[] = {
        {RG_8032, &codes8032}, {RG_8052, &codes8052}, {RG_8056, &codes8056}, {RG_8057, &codes8057},
        {RG_8058, &codes8058}};
    for (const auto& [group, list] : groups) {
        RadioGroupAdapter a(group);
        selectDefault(a, *list);
    }
}

void WorkersPage::fill_ASG_8000()
{
    const auto& list = series().liste_workers;
    if (list.empty()) {
        ASG_8000->hide();
        L_G_8000->hide();
        return;
    }
    // A grid shown anew is measured again: hidden, it had no width of its own.
    const bool wasHidden = ASG_8000->isHidden();
    L_G_8000->show();
    ASG_8000->show();
    if (wasHidden) {
        // Some columns are shares of the grid's width, so the page layout has to size the grid
        // just shown before the column widths are worked out.
        if (QLayout* l = layout())
            l->activate();
        asgLayout().apply(*ASG_8000);
    } else {
        asgLayout().applyIfChanged(*ASG_8000);
    }
    fitGridRows(ASG_8000, int(list.size()));
    for (int i = 0; i < int(list.size()); ++i) {
        const TworkerData& w = *list[i];
        // Worker i goes on line i + 1, below the header. ASG_8000DblClick reads cells 0 and 1
        // back, so the order here has to match both it and asgLayout.
        ASG_8000->setRows(i + 1, {w.mST_8001_MID, w.mST_8008_WID, w.mST_8020_WNO, w.mST_8021_JOBNAME,
                                  occupationTitle(w.mST_8022_JOBCODE), w.mST_8030_TRAINED,
                                  w.mST_8090_REMARKS_WORK});
    }
    ASG_8000->setRow(1);
    fitLineHeights(*ASG_8000, 4);
}

void WorkersPage::showEvent(QShowEvent* event)
{
    EntryPage::showEvent(event);
    // Filled while the page was hidden (opening a series): widths of the shown grid.
    if (!ASG_8000->isHidden()) {
        // fill_ASG_8000 hides the grid for an empty list, so this is done only when there are
        // lines to fit.
        asgLayout().apply(*ASG_8000);
        fitLineHeights(*ASG_8000, 4);
    }
}

void WorkersPage::ASG_8000DblClick()
{
    const int line = ASG_8000->Row();
    if (line < 1 || line >= ASG_8000->RowCount() || ASG_8000->Cells(0, line).isEmpty())
        return;
    cycle.showById(ASG_8000->Cells(1, line));
}

void WorkersPage::SB_OK_8000Click(QObject* sender)
{
    cycle.commit(sender);
}

void WorkersPage::SB_8000_NewClick()
{
    cycle.newRow(SB_8000_New);
    markShownLine();
}

void WorkersPage::markShownLine()
{
    const int n = cycle.shown();
    if (n >= 1 && n <= cycle.count() && n < ASG_8000->RowCount())
        ASG_8000->setRow(n);
    else
        ASG_8000->hideCurrentRow();
}

void WorkersPage::SB_Left_8000Click()
{
    cycle.left(SB_Left_8000);
}

void WorkersPage::SB_Right_8000Click()
{
    cycle.right(SB_Right_8000);
}

void WorkersPage::SB_copy_clipboard_8000Click()
{
    cycle.copy(SB_copy_clipboard_8000);
}

void WorkersPage::SB_paste_clipboard_8000Click(QObject*)
{
    cycle.paste();
    markShownLine();
}

void WorkersPage::cancel(QObject*)
{
    cycle.cancel();
}

void WorkersPage::SB_8022Click()
{
    showPicker(TreePicker::Isco, XE_8022, M_8022);
}

void WorkersPage::XE_8022Exit()
{
    applyTitleLookup(
        XE_8022, [this](const QString& t) { setMemoText(M_8022, t); }, &WorkersPage::occupationTitle);
}

GridLayout WorkersPage::asgLayout() const
{
    GridLayout l;
    // One entry per cell of a line, in the order fill_ASG_8000 writes them. The shares add up to
    // 0.99, just under the full width.
    l.columns = {GridColumn::id(),
                 GridColumn::id(),
                 GridColumn::share(0.3, L_8020),
                 GridColumn::share(0.345, L_8021),
                 GridColumn::share(0.345, L_8022),
                 GridColumn::id(),
                 GridColumn::id()};
    // Measured from the edit field at each call, so the lines follow its current height.
    l.defaultRowHeight = qRound(double(XE_8020->height()));
    l.headerRowHeight = l.defaultRowHeight;
    return l;
}

void WorkersPage::init_8000()
{
    translateGroup(this, 8000);
    codes8030 = loadFieldCodes(services(), 8030);
    fillCombo(CB_8030, codes8030, CodeListChoice::Default);
    const std::pair<TRadioGroup*, CodeList*> groups[] = {
        {RG_8032, &codes8032}, {RG_8052, &codes8052}, {RG_8056, &codes8056}, {RG_8057, &codes8057},
        {RG_8058, &codes8058}};
    for (const auto& [group, list] : groups) {
        // Buttons and CodeList are loaded for the same field number, 8032 for RG_8032. The buttons
        // offer the choice; the list lets clear_8000 and the cycle's fields match codes to
        // buttons.
        loadRadioCodes(group, services(), group->property("tag").toInt());
        *list = CodeList(services().codeList(group->property("tag").toInt()));
    }
}

void WorkersPage::load()
{
    if (needsInit(CB_8030))
        init_8000();
    clear_8000();
    auto read = series().worker->getworker(series().messserieNr.toInt());
    // A failed read leaves an empty list and keeps no image of it. save() returns early for an
    // empty list, so nothing is written after such a failure.
    series().liste_workers = read ? std::move(*read) : TworkerList();
    if (read)
        series().stored.keepRead(&series().liste_workers, series().liste_workers, &TworkerData::savedImage);
    fill_ASG_8000();
    cycle.followCopy();

    TreeModel& tree = *services().navigationTree().model();
    TTreeMaker& maker = *series().treemaker;
    if (!series().liste_workers.empty()) {
        ASG_8000DblClick();
        fill_CB_5808();
        if (TreeNode* node = maker.findNodebyTag(tree, TTreeMaker::kWorkers))
            maker.addWorkerChild(tree, node);
    } else {
        L_8000_LfdNr->setText(QStringLiteral("0"));
        cycle.markBlank();
        maker.removeWorkerExp(tree);
    }
}

// Job "Painter" with number 12 and id 7 becomes "Painter [12]=7", without a number "Painter=7".
// The leading "-1" stands where a code list names its default row and means there is none.
void WorkersPage::fill_CB_5808()
{
    QStringList lines{QStringLiteral("-1")};
    for (const auto& w : series().liste_workers) {
        QString text = w->mST_8021_JOBNAME;
        if (!w->mST_8020_WNO.isEmpty())
            text += QStringLiteral(" [") + w->mST_8020_WNO + QLatin1Char(']');
        lines << text + QLatin1Char('=') + w->mST_8008_WID;
    }
    series().codeliste_5808 = lines;
}

TabSave WorkersPage::save(QObject* sender)
{
    TSeriesState& s = series();
    if (s.liste_workers.empty())
        return TabSave::Nothing;
    // The image is taken before the write but kept only after it succeeds. A failed write leaves
    // the old image in place, so the next save sees the difference and tries again.
    const QByteArray image = TworkerData::savedImage(s.liste_workers);
    if (s.stored.unchanged(&s.liste_workers, image))
        return TabSave::Unchanged;
    if (s.worker->saveworker(s.liste_workers)) {
        s.stored.keep(&s.liste_workers, image);
        return TabSave::Saved;
    }
    // Depending on the sender, the edits that could not be written are replaced by what the
    // database holds.
    if (showsStoredAfterFailedSave(sender))
        load();
    return TabSave::Failed;
}

} // namespace kelpo
