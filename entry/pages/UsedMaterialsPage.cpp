/*
 * Edits the materials used in a series, grouped by activity: a group is a list of lines that share
 * one activity, and the groups live in liste_usedmaterialgroup. L_5300_lfdnr holds the 1-based
 * number of the group shown, and a group begun with New waits in newGroup_ until its first line
 * moves it into the series. load_5300 has to run first, since it fills the code lists and choosers
 * that showing a line selects from. From there showGroup, zeige_5300 and zeige_5300_material fill
 * the grid and the line form, while rowLines ties grid rows to lines. Changes go from the form
 * into the line by Add to List or through the record cycle in `lines`, and save writes the groups
 * when they differ from the stored image.
 */
#include "entry/pages/UsedMaterialsPage.h"
#include "core/DbErrors.h"

#include "controls/LineText.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TXEdit.h"
#include "core/ConcentrationCalc.h"
#include "core/MaterialsData.h"
#include "core/RowValues.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/GridLayout.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"
#include "platform/Abort.h"
#include "platform/FormatSettings.h"
#include "platform/Messenger.h"

#include <QHBoxLayout>

#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {

namespace {

// Read-only does not mean display only: the texts of E_7007_5300 and E_AID are read back as the
// product number and the activity id, so they must stay plain numbers.
QLineEdit* shownOnly(QWidget* parent, const char* name)
{
    auto* e = control<QLineEdit>(parent, name);
    e->setReadOnly(true);
    return e;
}

// An amount that is not set gives an empty text, so it cannot be mistaken for 0.
QString amountText(double amount)
{
    if (!TUsedMaterialData::hasAmount(amount))
        return QString();
    // Fifteen significant digits hide the binary rounding of a double: 0.1 gives "0.1", not
    // "0.10000000000000001". With a comma as decimal separator 12.5 becomes "12,5".
    QString t = QString::number(amount, 'g', 15);
    t.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
    return t;
}

} // namespace

UsedMaterialsPage::UsedMaterialsPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                                     QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    QScrollArea* scroll = nullptr;
    QWidget* in = scrolledPage(this, scroll, "SCB_5300");
    auto* v = new QVBoxLayout(in);

    L_5300_lfdnr = makeLabel(in, "L_5300_lfdnr", QStringLiteral("0"), 0, true);
    L_5300_line = makeLabel(in, "L_5300_line", QStringLiteral("0"), 0, true);
    // Hidden, but in use: this label carries the number of the line shown for the record cycle
    // (see setUpLines), 0 meaning no line.
    L_5300_line->hide();
    SP_New_5300 = makeButton(in, "SP_New_5300", QStringLiteral("New"), 80052);
    SB_Left_5300 = makeButton(in, "SB_Left_5300", QStringLiteral("<"));
    SB_Right_5300 = makeButton(in, "SB_Right_5300", QStringLiteral(">"));
    v->addWidget(buttonBar(in, {L_5300_lfdnr, SP_New_5300, SB_Left_5300, SB_Right_5300}));

    auto* fields = new QWidget(in);
    // The record cycle gets this widget as its form, so the group number and the buttons stay
    // outside of it.
    lineForm_ = fields;
    FieldGrid g(fields, 2, FieldGrid::Beside);
    L_Activity_5300 = makeLabel(fields, "L_Activity_5300", QStringLiteral("Activity"), 0, true);
    auto* act = new QWidget(fields);
    auto* ha = new QHBoxLayout(act);
    ha->setContentsMargins(0, 0, 0, 0);
    CB_Activity_5300 = control<TComboBox>(act, "CB_Activity_5300");
    E_Activity_5300 = shownOnly(act, "E_Activity_5300");
    E_AID = shownOnly(act, "E_AID");
    // Holds the activity's id behind the name in E_Activity_5300; newLine and SB_Addto_5300Click
    // read it from here.
    E_AID->hide();
    ha->addWidget(CB_Activity_5300, 1);
    ha->addWidget(E_Activity_5300, 1);
    g.add(L_Activity_5300, act);
    L_7017_5300 = makeLabel(fields, "L_7017_5300", QStringLiteral("Product"), 0, true);
    CB_7016_5300 = control<TComboBox>(fields, "CB_7016_5300");
    g.add(L_7017_5300, CB_7016_5300);
    L_7007_5300 = makeLabel(fields, "L_7007_5300", QStringLiteral("Product number"), 0, true);
    E_7007_5300 = shownOnly(fields, "E_7007_5300");
    g.add(L_7007_5300, E_7007_5300);
    L_7014_5300 = makeLabel(fields, "L_7014_5300", QStringLiteral("Nanomaterial"), 0, true);
    E_7014_5300 = shownOnly(fields, "E_7014_5300");
    g.add(L_7014_5300, E_7014_5300);
    L_7030_5300 = makeLabel(fields, "L_7030_5300", QStringLiteral("Product form"), 0, true);
    E_7030_5300 = shownOnly(fields, "E_7030_5300");
    g.add(L_7030_5300, E_7030_5300);
    L_7010_5300 = makeLabel(fields, "L_7010_5300", QStringLiteral("Pure substance"), 0, true);
    E_7010_5300 = shownOnly(fields, "E_7010_5300");
    g.add(L_7010_5300, E_7010_5300);
    L_5333 = makeLabel(fields, "L_5333", QStringLiteral("Ingredients"), 5333, true);
    XE_7071 = control<TXEdit>(fields, "XE_7071");
    XE_7071->setReadOnly(true);
    g.add(L_5333, XE_7071);
    L_5310 = makeLabel(fields, "L_5310", QStringLiteral("Used as"), 5310, true);
    CB_5310 = control<TComboBox>(fields, "CB_5310", 5310);
    g.add(L_5310, CB_5310);
    L_5320 = makeLabel(fields, "L_5320", QStringLiteral("Amount used"), 5320, true);
    XE_5320 = control<TXEdit>(fields, "XE_5320", 5320);
    XE_5320->setEing_Art(TXEdit::vReal);
    g.add(L_5320, XE_5320);
    L_5321 = makeLabel(fields, "L_5321", QStringLiteral("Unit"), 5321, true);
    CB_5321 = control<TComboBox>(fields, "CB_5321", 5321);
    g.add(L_5321, CB_5321);
    v->addWidget(fields);

    SB_Add_Material = makeButton(in, "SB_Add_Material", QStringLiteral("Add to List"));
    SB_Refresh_Material = makeButton(in, "SB_Refresh_Material", QStringLiteral("Refresh List"));
    SB_Delete_Material = makeButton(in, "SB_Delete_Material", QStringLiteral("Delete"));
    SB_Addto_5300 = makeButton(in, "SB_Addto_5300", QStringLiteral("Add to activity"), 80913);
    // The button stays hidden, yet its handler is needed: adding, changing and deleting a line
    // call SB_Addto_5300Click directly to bring the tree up to date.
    SB_Addto_5300->hide();
    v->addWidget(buttonBar(in, {SB_Add_Material, SB_Refresh_Material, SB_Delete_Material, SB_Addto_5300}));

    ASG_5300 = control<TAlignStringGrid>(in, "ASG_5300");
    ASG_5300->setMinimumHeight(160);
    ASG_5300->setRowCount(2);
    v->addWidget(ASG_5300, 1);

    connect(SP_New_5300, &QToolButton::clicked, this, [this] { SP_New_5300Click(); });
    connect(SB_Left_5300, &QToolButton::clicked, this, [this] { SB_Left_5300Click(); });
    connect(SB_Right_5300, &QToolButton::clicked, this, [this] { SB_Right_5300Click(); });
    connect(SB_Add_Material, &QToolButton::clicked, this, [this] { SB_Add_MaterialClick(); });
    connect(SB_Refresh_Material, &QToolButton::clicked, this, [this] { SB_Refresh_MaterialClick(); });
    connect(SB_Delete_Material, &QToolButton::clicked, this, [this] { SB_Delete_MaterialClick(); });
    connect(SB_Addto_5300, &QToolButton::clicked, this, [this] { SB_Addto_5300Click(); });
    // The line being left is dealt with first; when leaveForLine returns false the clicked line is
    // not shown and the form keeps its input.
    connect(ASG_5300, &TAlignStringGrid::OnClick, this, [this] {
        if (lines.leaveForLine(ASG_5300))
            ASG_5300Click();
    });
    // QComboBox::activated fires on a choice by the user, not on setCurrentIndex, so code that
    // sets the product must call CB_7016_5300Change itself, as zeige_5300_material does.
    connect(CB_7016_5300, &QComboBox::activated, this, [this] { CB_7016_5300Change(); });
    connect(CB_Activity_5300, &QComboBox::activated, this, [this] { CB_Activity_5300Change(); });
    bindKeyRules(KeyRule::BackspaceEmpties, CB_5310, CB_5321, CB_7016_5300);
    setUpLines();
    // The columns the page's text fields store: their limits.
    nameColumns(this, {{"XE_5320", "ST_5320_AMOUNT_USED"}});
}

// Connects the record cycle with this page: where the lines are, how a line is named and
// identified, and which methods check, append and finish it. The callbacks look up the group when
// they are called, so they follow the page from group to group.
void UsedMaterialsPage::setUpLines()
{
    auto& c = lines;
    // The cycle gets a list in every case: with no group shown and none begun it is noLines_
    // instead of null.
    c.listOf = [this] {
        TUsedMaterialList* g = currentGroup();
        return g ? g : &noLines_;
    };
    c.number = L_5300_line;
    c.okButton = SB_Refresh_Material;
    c.form = lineForm_;
    c.unnamed = RecordCycle<TUsedMaterialData>::Unnamed::Append;
    c.idOf = [](const TUsedMaterialData& l) { return QString::number(l.mST_5307_PRO); };
    // A line is named by its product, as its grid shows it.
    c.noun = QStringLiteral("Line");
    // Takes apart the key built by keyOf below: "12/4711" is activity 12 and product 4711, and the
    // part after the slash finds the product's name. A product that is not in the materials gives
    // an empty name.
    c.nameOfKey = [this](const QString& key) {
        const qint64 product = key.section(QLatin1Char('/'), 1).toLongLong();
        for (const auto& m : series().liste_Materials)
            if (m && m->mST_7007_PRODUCTID == product)
                return shortRecordName(m->mST_7016_PRODNAME);
        return QString();
    };
    // The lines of every activity's group.
    c.keyOf = [](const TUsedMaterialData& l) {
        return QString::number(l.mST_5305_AID) + QLatin1Char('/') + QString::number(l.mST_5307_PRO);
    };
    // The activity of the group shown, known by its lines.
    c.parentKey = [this] {
        // The activity is read from the group's first line, as all lines of a group share it. A
        // group just begun has no line yet and so gives an empty key.
        const TUsedMaterialList* group = shownGroup();
        return group && !group->empty() ? QString::number(group->front()->mST_5305_AID) : QString();
    };
    c.allRows = [this] {
        std::vector<TUsedMaterialData*> out;
        for (const auto& g : series().liste_usedmaterialgroup)
            for (const auto& l : *g)
                out.push_back(l.get());
        return out;
    };
    // A line shown by the cycle (a reopening putting input back) fills the
    // form as a click on its grid line does.
    c.showExtra = [this](TUsedMaterialData& l) { zeige_5300_material(&l); };
    // appendLine places a line without the form's values; lineCommitted reads them into it
    // afterwards.
    c.appendRow = [this] { return appendLine(); };
    c.check = [this](QObject*) { return lineAcceptable(); };
    c.afterCommit = [this](TUsedMaterialData& l, bool appended) { lineCommitted(l, appended); };
}

void UsedMaterialsPage::markLineShown(int n)
{
    // An empty line form proposes the lists' defaults, on an empty page and
    // after New alike; the line stores what is shown.
    if (n == 0) {
        selectDefault(CB_5310, codes5310);
        selectDefault(CB_5321, codes5321);
    }
    // The number is 1-based: the first line of the group is 1. The proposals above are chosen
    // before markBlank, so that it meets the form with them already in place.
    lines.setNumber(n);
    lines.markBlank();
}

// The checks run from cheap to intrusive: product and activity given, product not used twice in
// the group, and last the question about replacing the product. A refusal changes nothing in the
// line.
bool UsedMaterialsPage::lineAcceptable()
{
    if (!lineInputGiven())
        return false;
    const qint64 product = E_7007_5300->text().trimmed().toLongLong();
    const TUsedMaterialData* shown = lines.row(lines.shown());
    // The shown line is left out by its address, so storing it with its own product passes. In a
    // group with products 10 and 20, changing the line of 10 to 20 is refused because the other
    // line holds 20.
    if (const TUsedMaterialList* group = currentGroup())
        for (const auto& other : *group)
            if (other.get() != shown && other->mST_5307_PRO == product) {
                // Two lines of one product would break the save on the table's key.
                meldung(message(31) + QStringLiteral("\n\nChoose another product for this line, or click \"") +
                            services().cancelCaption() +
                            QStringLiteral("\" in the toolbar to show the line as stored."),
                        1, 0, 0, 3);
                return false;
            }
    // Another product on a stored line replaces the line's product: only
    // when the user says so.
    if (shown && shown->mST_5307_PRO != 0 && shown->mST_5307_PRO != product) {
        const QString before = productName(shown->mST_5307_PRO);
        const QString now = CB_7016_5300->currentText();
        const QString add = SB_Add_Material->text().remove(QLatin1Char('&'));
        const QString text =
            QStringLiteral("The line of \"%1\" shows the product \"%2\" now. Replace \"%1\" by \"%2\" in this "
                           "line?\n\nNo keeps the line as it is shown: Cancel shows it as stored, and \"%3\" adds "
                           "\"%2\" as a line of its own.")
                .arg(before, now, add);
        // Any answer but 1 counts as no: the line keeps its stored product and the form keeps what
        // was chosen.
        if (meldung(text, 2, 0, 15, 4) != 1)
            return false;
    }
    return true;
}

// Falls back to the number as text when the product is not among the materials or its name is
// blank, so a question to the user always names something.
QString UsedMaterialsPage::productName(qint64 product) const
{
    for (const auto& m : series().liste_Materials)
        if (m->mST_7007_PRODUCTID == product && !m->mST_7016_PRODNAME.trimmed().isEmpty())
            return m->mST_7016_PRODNAME.trimmed();
    return QString::number(product);
}

// A line for the end of `group`; the group's first line fixes its activity.
std::unique_ptr<TUsedMaterialData> UsedMaterialsPage::newLine(const TUsedMaterialList& group, int position)
{
    auto line = std::make_unique<TUsedMaterialData>();
    line->mLfdnrGroup = position;
    // Counts the lines already there, so the new line must not be in the group yet: with two lines
    // present it gets number 3, which is also its sort value.
    line->mLfdnr = int(group.size()) + 1;
    line->mST_5308_SORT = line->mLfdnr;
    // Whether E_Activity_5300 is hidden tells if the group's activity is fixed. Hidden means a
    // first line: it takes the activity from the chooser, which then gives way to the fixed text.
    // isHidden looks at the field's own state, whereas isVisible would also be false while the
    // page itself is not on screen.
    if (!E_Activity_5300->isHidden()) {
        line->mST_5305_AID = E_AID->text().toInt();
    } else {
        line->mST_5305_AID = CB_Activity_5300->currentData().toInt();
        E_Activity_5300->setText(CB_Activity_5300->currentText());
        E_AID->setText(QString::number(line->mST_5305_AID));
        CB_Activity_5300->hide();
        E_Activity_5300->show();
    }
    return line;
}

// The shown group, or a new one (numbered after the stored ones) when none is shown.
TUsedMaterialList* UsedMaterialsPage::groupForNewLine()
{
    if (TUsedMaterialList* group = currentGroup())
        return group;
    // The new group is not in the series yet. Its number is one past the stored ones, 4 with three
    // groups, so shownGroup finds nothing and currentGroup falls back to newGroup_.
    newGroup_ = std::make_unique<TUsedMaterialList>();
    L_5300_lfdnr->setText(QString::number(series().liste_usedmaterialgroup.size() + 1));
    return newGroup_.get();
}

TUsedMaterialData* UsedMaterialsPage::appendLine()
{
    TSeriesState& s = series();
    TUsedMaterialList* group = groupForNewLine();
    // A begun group joins the series with its first line, so no empty group is stored by New
    // alone. Moving the unique_ptr leaves the list where it is, so `group` stays valid while
    // newGroup_ becomes null.
    if (group->empty() && group == newGroup_.get()) {
        s.liste_usedmaterialgroup.push_back(std::move(newGroup_));
        L_5300_lfdnr->setText(QString::number(s.liste_usedmaterialgroup.size()));
    }
    auto line = newLine(*group, labelNumber(L_5300_lfdnr));
    line->mST_5390_REMARK.clear();
    group->push_back(std::move(line));
    return group->back().get();
}

// Finishes a line after the cycle has accepted it: fields into the line, line into the grid, then
// the tree. The line may be an old one or the one appendLine has just placed.
void UsedMaterialsPage::lineCommitted(TUsedMaterialData& line, bool appended)
{
    // After New the chooser lists just the activities without a group, so a stored line's activity
    // may not be found there and the index is -1; the line then keeps the activity it has. An
    // appended line got its activity in newLine.
    if (!appended && CB_Activity_5300->currentIndex() >= 0)
        line.mST_5305_AID = CB_Activity_5300->currentData().toInt();
    readLineFields(line);
    int row = 0;
    // The row is looked up in rowLines because it can differ from the line's number: fill_ASG_5300
    // leaves out lines whose product is not among the materials. 0 means the line has no row.
    for (int r = 1; r <= int(rowLines.size()); ++r)
        if (rowLines[r - 1] == &line)
            row = r;
    if (row == 0 && appended) {
        row = int(rowLines.size()) + 1;
        rowLines.push_back(&line);
        fitGridRows(ASG_5300, row);
    }
    if (row > 0) {
        writeRow(row);
        ASG_5300->setRow(row);
    }
    // Puts the activity on the whole group and renews its entry in the tree, whose label contains
    // the number of lines.
    SB_Addto_5300Click();
    const TUsedMaterialList* group = currentGroup();
    markGroupNode(labelNumber(L_5300_lfdnr), group ? int(group->size()) : 0);
}

// Null when the label is outside 1 to the number of groups: "0" on an empty page, or the number of
// a group that is begun but not stored.
TUsedMaterialList* UsedMaterialsPage::shownGroup() const
{
    const TUsedMaterialGroups& groups = series().liste_usedmaterialgroup;
    const int n = labelNumber(L_5300_lfdnr);
    return n >= 1 && n <= int(groups.size()) ? groups[n - 1].get() : nullptr;
}

// The stored group comes first, then the begun one; null when there is neither, which callers have
// to expect.
TUsedMaterialList* UsedMaterialsPage::currentGroup() const
{
    if (TUsedMaterialList* g = shownGroup())
        return g;
    return newGroup_.get();
}

// Sets the page up for the open series. The order matters: codes and choosers come before the
// groups, because showing a line selects its values in them, and showGroup comes last.
void UsedMaterialsPage::load_5300()
{
    TSeriesState& s = series();
    newGroup_.reset();
    clear_5300();
    translateGroup(this, 5300);

    GridLayout layout;
    layout.defaultRowHeight = 40;
    layout.columns = {GridColumn::share(0.07, L_5310),      GridColumn::share(0.07, L_7014_5300),
                      GridColumn::share(0.20, L_7017_5300), GridColumn::share(0.08, L_7007_5300),
                      GridColumn::share(0.12, L_7030_5300), GridColumn::share(0.14, L_7010_5300),
                      GridColumn::share(0.10, L_5333),      GridColumn::share(0.08, L_5320),
                      GridColumn::share(0.09, L_5321)};
    layout.apply(*ASG_5300);
    ASG_5300->setRowCount(2);

    codes5310 = loadFieldCodes(services(), 5310);
    fillObjectCombo(CB_5310, codes5310, CodeListChoice::Default);
    codes5321 = loadUnitCodes(services(), 5321);
    fillObjectCombo(CB_5321, codes5321, CodeListChoice::Default);
    QStringList products;
    QVariantList productIds;
    // Ingredients and products without a name are not offered. The ids go in as text, and
    // zeige_5300_material has to search for them as text too.
    for (const auto& m : s.liste_Materials)
        if (m->mST_7011_INGREDIENT == 0 && !m->mST_7016_PRODNAME.isEmpty()) {
            products << m->mST_7016_PRODNAME;
            productIds << QString::number(m->mST_7007_PRODUCTID);
        }
    setComboItems(CB_7016_5300, products, productIds);
    CB_7016_5300->setCurrentIndex(-1);
    fill_activity_combos();

    // Clearing destroys the line objects. rowLines holds plain pointers to them and was emptied by
    // clear_5300 above.
    s.liste_usedmaterialgroup.clear();
    s.liste_usedmaterials.clear();
    if (auto groups = TUsedMaterialData::load_usedMaterial(s.messserieNr.toInt())) {
        s.liste_usedmaterialgroup = std::move(*groups);
        // The image is taken right after the read, before anything can be typed, so that save can
        // tell an untouched page from a changed one.
        s.stored.keep(&s.liste_usedmaterialgroup, TUsedMaterialData::savedImage(s.liste_usedmaterialgroup));
    }
    const int count = int(s.liste_usedmaterialgroup.size());
    if (count == 0) {
        L_5300_lfdnr->setText(QStringLiteral("0"));
        CB_Activity_5300->show();
        markLineShown(0);
        return;
    }
    // Opens the group picked in the relation tree when its number fits, otherwise the first: of
    // three groups, 2 opens the second, while 0 or 5 opens the first.
    showGroup(s.lfdNrRelationTree >= 1 && s.lfdNrRelationTree <= count ? s.lfdNrRelationTree : 1);
}

// A number out of range is ignored. Moving to a stored group drops one that was begun but has no
// line yet. The label is set before zeige_5300, which reads the group's number from it.
void UsedMaterialsPage::showGroup(int n)
{
    TUsedMaterialGroups& groups = series().liste_usedmaterialgroup;
    if (n < 1 || n > int(groups.size()))
        return;
    newGroup_.reset();
    L_5300_lfdnr->setText(QString::number(n));
    zeige_5300(*groups[n - 1]);
}

// The first key is the activity and the second the product. The group is shown first, which fills
// grid and form with its first line; that line stays shown when the product is not found in the
// group.
void UsedMaterialsPage::showFinding(const FindingKeys& keys)
{
    const TUsedMaterialGroups& groups = series().liste_usedmaterialgroup;
    const int aid = int(idValue(keys[0]));
    const qint64 product = idValue(keys[1]);
    for (int g = 0; g < int(groups.size()); ++g) {
        TUsedMaterialList& group = *groups[g];
        if (group.empty() || group.front()->mST_5305_AID != aid)
            continue;
        showGroup(g + 1);
        if (TUsedMaterialData* line = TUsedMaterialData::findmaterial(product, group))
            zeige_5300_material(line);
        return;
    }
}

// No groups means nothing to do, and groups equal to the stored image are not written. Line input
// still in the form is not read here; it has to be committed to its line before.
TabSave UsedMaterialsPage::save(QObject*)
{
    TSeriesState& s = series();
    if (s.liste_usedmaterialgroup.empty())
        return TabSave::Nothing;
    const QByteArray image = TUsedMaterialData::savedImage(s.liste_usedmaterialgroup);
    if (s.stored.unchanged(&s.liste_usedmaterialgroup, image))
        return TabSave::Unchanged;
    if (!TUsedMaterialData::save_usedMaterial(s.liste_usedmaterialgroup, s.messserieNr.toInt()))
        return TabSave::Failed;
    // Kept after a successful write alone: after a failed one the old image stays, so the next
    // save sees the change again.
    s.stored.keep(&s.liste_usedmaterialgroup, image);
    return TabSave::Saved;
}

// A stored group is shown again from memory, beginning with its first line, which drops
// uncommitted input. For a begun group there is nothing to go back to, so the page is loaded anew.
void UsedMaterialsPage::cancel(QObject*)
{
    if (TUsedMaterialList* g = shownGroup())
        zeige_5300(*g);
    else
        load_5300();
}

void UsedMaterialsPage::fill_activity_combos()
{
    QStringList lines{QStringLiteral("-1")};
    QStringList texts;
    QVariantList ids;
    for (const auto& a : series().liste_activity) {
        texts << a->mActivityconnection;
        ids << a->mST_5005_AID;
        // Written as "name=id", for example "Spraying=12", so that codesActivity can give the name
        // for a line's activity id.
        lines << a->mActivityconnection + QLatin1Char('=') + QString::number(a->mST_5005_AID);
    }
    // Mostly what the activity choosers were filled with just before.
    CB_Activity_5300->setProperty("valueIsItemData", true);
    setComboItems(CB_Activity_5300, texts, ids);
    CB_Activity_5300->setCurrentIndex(-1);
    codesActivity = CodeList(lines);
}

// Empty when no tree node is selected; the callers that work on the tree take that as a sign to
// leave it alone.
QString UsedMaterialsPage::navigationCaption() const
{
    const TreeNode* node = services().selectedNode();
    return node ? node->firstLine() : QString();
}

// Group 2 with three lines under the node "Spraying" reads "[2] Spraying (3)". The number of lines
// is part of the text, so the label must be renewed when lines come or go.
QString UsedMaterialsPage::groupLabel(int position, int lines) const
{
    return QLatin1Char('[') + QString::number(position) + QStringLiteral("] ") + navigationCaption() +
           QStringLiteral(" (") + QString::number(lines) + QLatin1Char(')');
}

// Hides the fixed activity and the chooser alike, so the caller must show the one that fits
// afterwards. The group number and the chooser's entries are left alone.
void UsedMaterialsPage::clear_5300()
{
    emptyGrid(ASG_5300);
    ASG_5300->setRowCount(2);
    rowLines.clear();
    for (QComboBox* c : {static_cast<QComboBox*>(CB_7016_5300), static_cast<QComboBox*>(CB_5310),
                         static_cast<QComboBox*>(CB_5321)})
        c->setCurrentIndex(-1);
    for (QLineEdit* e : {E_7030_5300, E_7007_5300, E_7010_5300, E_7014_5300})
        clearLine(e);
    clearLine(XE_7071);
    clearLine(XE_5320);
    E_Activity_5300->hide();
    CB_Activity_5300->hide();
}

// Fills the grid and rowLines in step: grid row r belongs to rowLines[r - 1], as row 0 is the
// header.
void UsedMaterialsPage::fill_ASG_5300(const TUsedMaterialList& group)
{
    const TSeriesState& s = series();
    // The lists of the materials page, which the opening loads first.
    const CodeList nano(services().codeList(7014));
    const CodeList form(services().codeList(7030));
    const CodeList pure(services().codeList(7010));
    emptyGrid(ASG_5300);
    rowLines.clear();
    int row = 1;
    ASG_5300->setRowCount(2);
    for (const auto& line : group) {
        const TMaterialsData* m = nullptr;
        for (const auto& mat : s.liste_Materials)
            if (mat->mST_7007_PRODUCTID == line->mST_5307_PRO) {
                m = mat.get();
                break;
            }
        // Without its material a line has no values to show and gets no row, though it stays in
        // the group. If the second of three lines is such a line, rows 1 and 2 show the first and
        // third.
        if (!m)
            continue;
        int ingredients = 0;
        for (const auto& mat : s.liste_Materials)
            if (mat->mST_7011_INGREDIENT != 0 && mat->mST_7012_PARENT == m->mST_7007_PRODUCTID)
                ++ingredients;
        ASG_5300->setRows(row, {codes5310.textOfCode(QString::number(line->mST_5310_USED_AS)),
                                nano.textOfCode(QString::number(m->mST_7014_NANO_YN)), m->mST_7016_PRODNAME,
                                QString::number(m->mST_7007_PRODUCTID),
                                form.textOfCode(QString::number(m->mST_7030_PRODFORM)),
                                pure.textOfCode(QString::number(m->mST_7010_PURE)), QString::number(ingredients),
                                amountText(line->mST_5320_AMOUNT_USED),
                                codes5321.textOfCode(QString::number(line->mST_5321_AMOUNT_UNIT))});
        rowLines.push_back(line.get());
        ++row;
    }
    fitGridRows(ASG_5300, row - 1);
}

// Null for the header row and for a blank row, so a click or Delete there does nothing.
TUsedMaterialData* UsedMaterialsPage::lineOfRow(int row) const
{
    return row >= 1 && row <= int(rowLines.size()) ? rowLines[row - 1] : nullptr;
}

// The caption comes from the selected node and must be read before the selection is cleared. With
// no node found for the group, the tree is left without a selection.
void UsedMaterialsPage::markGroupNode(int position, int lines)
{
    const QString caption = navigationCaption();
    if (caption.isEmpty())
        return;
    TreeModel& tree = *services().activityTree().model();
    tree.clearSelection();
    selectedActivityNode_ = series().treemaker->findNode(tree, position, caption);
    if (selectedActivityNode_) {
        selectedActivityNode_->setText(groupLabel(position, lines));
        tree.select(selectedActivityNode_);
    }
}

// The grid is filled before the first line is shown, since showing a line looks for its row in
// rowLines. An empty group gets the activity chooser instead, as its activity is still open.
void UsedMaterialsPage::zeige_5300(TUsedMaterialList& group)
{
    clear_5300();
    if (group.empty()) {
        CB_Activity_5300->show();
        markLineShown(0);
        return;
    }
    fill_ASG_5300(group);
    zeige_5300_material(group.front().get());
    markGroupNode(labelNumber(L_5300_lfdnr), int(group.size()));
}

// Fills the form from one line and moves grid and tree to it. Null is ignored. The activity
// appears as fixed text, because a stored line already decides it for the group.
void UsedMaterialsPage::zeige_5300_material(TUsedMaterialData* line)
{
    if (!line)
        return;
    const QString aid = QString::number(line->mST_5305_AID);
    const QString activity = codesActivity.textOfCode(aid);
    CB_Activity_5300->setCurrentIndex(CB_Activity_5300->findData(line->mST_5305_AID));
    E_Activity_5300->setText(activity);
    E_AID->setText(aid);
    E_Activity_5300->show();

    CB_7016_5300->setCurrentIndex(CB_7016_5300->findData(QString::number(line->mST_5307_PRO)));
    // Fills the product's read-only fields, above all E_7007_5300, from which the product number
    // is read when the line is stored.
    CB_7016_5300Change();
    XE_5320->setText(amountText(line->mST_5320_AMOUNT_USED));
    selectCode(CB_5321, codes5321, QString::number(line->mST_5321_AMOUNT_UNIT));
    selectCode(CB_5310, codes5310, QString::number(line->mST_5310_USED_AS));

    const QString caption = navigationCaption();
    if (!caption.isEmpty()) {
        TreeModel& tree = *services().activityTree().model();
        series().treemaker->selectedNode(tree, 0, labelNumber(L_5300_lfdnr), caption);
        selectedActivityNode_ = tree.firstSelected();
    }
    // Shown before the grid moves to it (moving the grid leaves the line shown).
    markLineShown(lines.indexOf(line) + 1);
    for (int row = 1; row <= int(rowLines.size()); ++row)
        if (rowLines[row - 1] == line)
            ASG_5300->setRow(row);
}

// Finds the material by the id kept with the entry; the name decides only for an entry without an
// id, as two products may share a name.
void UsedMaterialsPage::CB_7016_5300Change()
{
    const TSeriesState& s = series();
    const TMaterialsData* m = nullptr;
    const QString id = CB_7016_5300->currentData().toString();
    for (const auto& mat : s.liste_Materials)
        if (CB_7016_5300->currentIndex() >= 0 &&
            (id.isEmpty() ? mat->mST_7016_PRODNAME == CB_7016_5300->currentText()
                          : QString::number(mat->mST_7007_PRODUCTID) == id)) {
            m = mat.get();
            break;
        }
    // Cleared before the search result is looked at, so that no values of the former product
    // remain when nothing is found. The empty product number then makes lineInputGiven refuse the
    // line.
    for (QLineEdit* e : {E_7014_5300, E_7007_5300, E_7030_5300, E_7010_5300})
        clearLine(e);
    clearLine(XE_7071);
    if (!m)
        return;
    E_7014_5300->setText(CodeList(services().codeList(7014)).textOfCode(QString::number(m->mST_7014_NANO_YN)));
    E_7007_5300->setText(QString::number(m->mST_7007_PRODUCTID));
    if (m->mST_7030_PRODFORM >= 0)
        E_7030_5300->setText(CodeList(services().codeList(7030)).textOfCode(QString::number(m->mST_7030_PRODFORM)));
    E_7010_5300->setText(CodeList(services().codeList(7010)).textOfCode(QString::number(m->mST_7010_PURE)));
    int ingredients = 0;
    for (const auto& mat : s.liste_Materials)
        if (mat->mST_7011_INGREDIENT != 0 && mat->mST_7012_PARENT == m->mST_7007_PRODUCTID)
            ++ingredients;
    XE_7071->setText(QString::number(ingredients));
}

// Keeps the hidden name and id in step with the chooser, since SB_Addto_5300Click takes the
// activity from them. With no choice the id is empty and reads as 0.
void UsedMaterialsPage::CB_Activity_5300Change()
{
    E_Activity_5300->setText(CB_Activity_5300->currentText());
    const QVariant aid = CB_Activity_5300->currentData();
    E_AID->setText(aid.isValid() ? QString::number(aid.toInt()) : QString());
}

void UsedMaterialsPage::SP_New_5300Click()
{
    try {
        // The current input is saved before the page is emptied. A SilentAbort thrown here ends
        // the command without a message and leaves the group shown.
        services().SB_SpeichernClick(SP_New_5300);
        TSeriesState& s = series();
        std::vector<const TActivityData*> free;
        for (const auto& a : s.liste_activity) {
            bool grouped = false;
            for (const auto& g : s.liste_usedmaterialgroup)
                if (!g->empty() && g->front()->mST_5305_AID == a->mST_5005_AID)
                    grouped = true;
            if (!grouped)
                free.push_back(a.get());
        }
        if (free.empty()) {
            // The group shown stays as it is.
            meldung(noActivityForNewGroup(s.liste_activity.empty()), 1, 0, 0, 1);
            return;
        }
        // The chooser offers just the activities that have no group: with activities 1, 2 and 3
        // and groups for 1 and 3, only 2 can be chosen. This keeps one group to an activity.
        CB_Activity_5300->clear();
        for (const TActivityData* a : free)
            CB_Activity_5300->addItem(a->mActivityconnection, a->mST_5005_AID);
        CB_Activity_5300->setCurrentIndex(0);
        newGroup_ = std::make_unique<TUsedMaterialList>();
        L_5300_lfdnr->setText(QString::number(s.liste_usedmaterialgroup.size() + 1));
        // Hides the chooser without emptying it, so the first free activity stays chosen and the
        // chooser has to be shown again on the next line.
        clear_5300();
        CB_Activity_5300->show();
        markLineShown(0);
        CB_Activity_5300->setFocus();
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        showError(e);
    }
}

QString UsedMaterialsPage::noActivityForNewGroup(bool noActivities)
{
    if (noActivities)
        return QStringLiteral("Used materials belong to an activity, and this series has no activity yet. Enter "
                              "the activity on the Activities page first; then New starts its group here.");
    return QStringLiteral("Every activity of this series has its used materials already, so New has no activity "
                          "to start a group for. To add a product to an activity, show its group with < or >, "
                          "choose the product and click Add to List.");
}

// Saves first, then reads the group count and number, as saving may add a group. The result is
// held between 1 and the count: with three groups, a begun group numbered 4 goes to 3 in either
// direction, and at an end the same group is shown again.
void UsedMaterialsPage::stepGroup(QObject* sender, int step)
{
    try {
        services().SB_SpeichernClick(sender);
        TUsedMaterialGroups& groups = series().liste_usedmaterialgroup;
        if (groups.empty())
            return;
        const int count = int(groups.size());
        int n = labelNumber(L_5300_lfdnr);
        if (step > 0 && n < count)
            ++n;
        if (step < 0 && n != 1)
            --n;
        showGroup(std::clamp(n, 1, count));
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        showError(e);
    }
}

void UsedMaterialsPage::SB_Left_5300Click()
{
    stepGroup(SB_Left_5300, -1);
}

void UsedMaterialsPage::SB_Right_5300Click()
{
    stepGroup(SB_Right_5300, 1);
}

// A product counts when its number is filled in too, not just its name. The activity may be chosen
// or already fixed, the latter recognised by the field not being hidden. A refusal shows its
// message here, so callers simply return.
bool UsedMaterialsPage::lineInputGiven() const
{
    const bool product = !CB_7016_5300->currentText().isEmpty() && !E_7007_5300->text().isEmpty();
    const bool activity = !CB_Activity_5300->currentText().isEmpty() || !E_Activity_5300->isHidden();
    if (product && activity)
        return true;
    meldung(message(34), 1, 0, 0, 3);
    return false;
}

// Copies the form into the line except for the activity, which newLine, lineCommitted and
// SB_Addto_5300Click set.
void UsedMaterialsPage::readLineFields(TUsedMaterialData& line) const
{
    line.mST_5301_MID = series().messserieNr.toInt();
    line.mST_5307_PRO = E_7007_5300->text().trimmed().toLongLong();
    // No use chosen stays unknown: 0 may be a real answer of the list.
    bool ok = false;
    const int usedAs = codeByItemData(CB_5310).toInt(&ok);
    line.mST_5310_USED_AS = ok ? usedAs : -1;
    double amount = 0;
    // An empty or unreadable amount is stored as no amount rather than 0, and amountText shows it
    // as empty again.
    line.mST_5320_AMOUNT_USED = !XE_5320->text().trimmed().isEmpty() &&
                                        TConcentrationCalc::readNumber(XE_5320->text(), amount)
                                    ? amount
                                    : TUsedMaterialData::noAmount();
    const int unit = codeByItemData(CB_5321).toInt(&ok);
    line.mST_5321_AMOUNT_UNIT = ok ? unit : -1;
}

// Takes the texts from the form, so the form must show the line this row stands for. The order of
// the values must match the columns in load_5300 and the rows of fill_ASG_5300.
void UsedMaterialsPage::writeRow(int row)
{
    ASG_5300->setRows(row, {CB_5310->currentText(), E_7014_5300->text(), CB_7016_5300->currentText(),
                            E_7007_5300->text(), E_7030_5300->text(), E_7010_5300->text(), XE_7071->text(),
                            XE_5320->text(), CB_5321->currentText()});
}

void UsedMaterialsPage::SB_Add_MaterialClick()
{
    if (!lineInputGiven())
        return;
    TSeriesState& s = series();
    // With no group shown this begins one, but it enters the series further down, after the
    // product has been accepted.
    TUsedMaterialList* group = groupForNewLine();
    const qint64 product = E_7007_5300->text().trimmed().toLongLong();
    if (!TUsedMaterialData::pruefeMaterial(product, *group)) {
        meldung(alreadyUsedMessage(product), 1, 0, 0, 3);
        return;
    }
    if (group->empty() && group == newGroup_.get()) {
        s.liste_usedmaterialgroup.push_back(std::move(newGroup_));
        L_5300_lfdnr->setText(QString::number(s.liste_usedmaterialgroup.size()));
    }
    const int position = labelNumber(L_5300_lfdnr);

    // The line is numbered before it is pushed, and it must be in the group before noteAppended
    // and markLineShown refer to it.
    auto line = newLine(*group, position);
    readLineFields(*line);
    line->mST_5390_REMARK.clear();
    group->push_back(std::move(line));
    lines.noteAppended(group->back().get());

    // The line added is the one shown before the grid moves to it: moving
    // the grid leaves the shown line, which must not be the one before.
    markLineShown(int(group->size()));
    // The next free grid row, which is lower than the line's number when the group has lines
    // without a row.
    const int row = int(rowLines.size()) + 1;
    writeRow(row);
    rowLines.push_back(group->back().get());
    fitGridRows(ASG_5300, row);
    ASG_5300->setRow(row);

    SB_Addto_5300Click();
    markGroupNode(position, int(group->size()));
    // Has to come last, because writeRow and SB_Addto_5300Click above still read the form.
    startNextLine();
}

void UsedMaterialsPage::startNextLine()
{
    // The product and the amount of the line added would be typed over or
    // into: the next line starts empty, on the lists' proposals, and no
    // grid line stands for it.
    CB_7016_5300->setCurrentIndex(-1);
    for (QLineEdit* e : {E_7030_5300, E_7007_5300, E_7010_5300, E_7014_5300})
        clearLine(e);
    clearLine(XE_7071);
    clearLine(XE_5320);
    // Delete asks showsCurrentRow before it acts, so after an add the user has to pick a line
    // again before one can be deleted.
    ASG_5300->hideCurrentRow();
    markLineShown(0);
}

QString UsedMaterialsPage::alreadyUsedMessage(qint64 product) const
{
    const TUsedMaterialData* shown = lines.row(lines.shown());
    if (!shown || shown->mST_5307_PRO != product)
        return message(31);
    // Add to List on the shown line's own product: the user meant to change it.
    const QString change = SB_Refresh_Material->text().remove(QLatin1Char('&'));
    return message(31) + QStringLiteral("\n\nA change of the line shown is stored by \"") + change +
           QStringLiteral("\" (the line's OK) or by Save; Add to List adds another product.");
}

void UsedMaterialsPage::SB_Refresh_MaterialClick()
{
    if (!lineInputGiven())
        return;
    // The line shown takes the fields; with none shown there is nothing to change.
    if (lines.shown() == 0 || !lines.row(lines.shown()))
        return;
    // The cycle was given lineAcceptable as its check and lineCommitted as its last step, so the
    // duplicate and replacement rules apply here as well.
    lines.commit(SB_Refresh_Material);
}

void UsedMaterialsPage::SB_Delete_MaterialClick()
{
    TSeriesState& s = series();
    TUsedMaterialList* group = currentGroup();
    if (!group || group->empty() || !ASG_5300->showsCurrentRow())
        return;
    // Goes through rowLines rather than counting lines, as rows and lines can differ in number.
    TUsedMaterialData* line = lineOfRow(ASG_5300->Row());
    if (!line)
        return;
    // The line by its product's name, as the grid shows it.
    const QString question = QStringLiteral("Delete the used product \"%1\" of this activity?")
                                 .arg(productName(line->mST_5307_PRO));
    if (meldung(question, 2, 0, 15, 4) != 1)
        return;
    // The last line takes the group with it: the rows of its activity go
    // from the database first (refused when the series changed elsewhere, or
    // failed: the line stays). Activity 0 would be every group of the series.
    const int aid = line->mST_5305_AID;
    const auto at = std::find_if(group->begin(), group->end(), [&](const auto& l) { return l.get() == line; });
    if (at == group->end())
        return;
    const auto index = at - group->begin();
    // The line is moved out, not destroyed: it can go back to its old place if the write fails,
    // and pointers to it in rowLines stay valid until the grid is rebuilt.
    std::unique_ptr<TUsedMaterialData> gone = std::move(*at);
    group->erase(at);
    const auto renumber = [group] {
        int n = 0;
        for (const auto& l : *group) {
            l->mLfdnr = ++n;
            l->mST_5308_SORT = n;
        }
    };
    renumber();
    // A confirmed delete is stored at once, as every delete is: the lines
    // as they are now, so that closing the window cannot bring it back.
    const int mid = s.messserieNr.toInt();
    const QByteArray image = TUsedMaterialData::savedImage(s.liste_usedmaterialgroup);
    bool written = false;
    // Two things can go wrong: writeSeries may refuse, or the write inside it may fail, which
    // `written` reports. In both cases the line returns to its old position with its old number.
    if (!services().writeSeries([&] {
            written = group->empty() && aid != 0 ? TUsedMaterialData::delete_usedmaterial(mid, aid)
                                                 : TUsedMaterialData::save_usedMaterial(s.liste_usedmaterialgroup, mid);
        }) ||
        !written) {
        group->insert(group->begin() + index, std::move(gone));
        renumber();
        return;
    }
    // With the group emptied no image is kept here, because load_5300 at the end reads the groups
    // again and keeps a new one.
    if (!group->empty())
        s.stored.keep(&s.liste_usedmaterialgroup, image);
    const int position = labelNumber(L_5300_lfdnr);
    if (!group->empty()) {
        SB_Addto_5300Click();
        // Rebuilds rowLines, which still points to the deleted line, before `gone` destroys that
        // line on return.
        zeige_5300(*group);
        return;
    }

    // The group is gone: its rows were deleted above; now its link.
    TUsedMaterialGroups& groups = s.liste_usedmaterialgroup;
    for (auto it = groups.begin(); it != groups.end(); ++it)
        if (it->get() == group) {
            groups.erase(it);
            break;
        }
    if (group == newGroup_.get())
        newGroup_.reset();
    const QString caption = navigationCaption();
    if (!caption.isEmpty()) {
        TreeModel& tree = *services().activityTree().model();
        if (TreeNode* child = s.treemaker->findNode(tree, position, caption))
            s.activityRelation->deleteChild(tree, child, QStringLiteral("5300"), position, 0, false);
    }
    // The groups behind the deleted one have moved up by one, so the page is read anew instead of
    // being patched.
    load_5300();
}

// Links the shown group to its activity's node in the tree, or renews that link. It does nothing
// without activities, without a matching node of level 1, or for a group not yet in the series.
void UsedMaterialsPage::SB_Addto_5300Click()
{
    if (CB_Activity_5300->count() == 0)
        return;
    TSeriesState& s = series();
    TreeModel& tree = *services().activityTree().model();
    // The group's activity: the fixed one, else the one chosen.
    const QString activity =
        !E_Activity_5300->text().isEmpty() ? E_Activity_5300->text() : CB_Activity_5300->currentText();
    // The node is found by its name, not by an id, so the activity's text must equal the first
    // line of the node.
    TreeNode* node = tree.findFirst([&](const TreeNode& n) { return n.firstLine() == activity; });
    selectedActivityNode_ = node;
    if (!node || !services().selectedNode() || node->level() != 1)
        return;
    const int position = labelNumber(L_5300_lfdnr);
    const TUsedMaterialGroups& groups = s.liste_usedmaterialgroup;
    if (position < 1 || position > int(groups.size()))
        return;
    TUsedMaterialList& group = *groups[position - 1];
    // Writes one id to all lines of the group. Other methods rely on this when they take the
    // activity from the first line alone.
    const int aid = E_AID->text().toInt();
    for (const auto& line : group)
        line->mST_5305_AID = aid;
    s.activityRelation->addActivityChild(tree, node, groupLabel(position, int(group.size())), position, -1,
                                         QStringLiteral("5300"));
}

void UsedMaterialsPage::ASG_5300Click()
{
    if (TUsedMaterialData* line = lineOfRow(ASG_5300->Row()))
        zeige_5300_material(line);
}

} // namespace kelpo
