/*
 * Shows the products and ingredients of a series as a tree beside a form, and edits them through a
 * record cycle. The materials lie in one flat list, series().liste_Materials; a tree node is tied
 * to its material by its tag, which is the running number mLfdnr, and by its text, which equals
 * mNodeText. Both sides have to change together. Loading builds the tree and shows the first
 * material; a commit updates row and node and then saves at once. current_ is the node the
 * commands act on, and ingredientShown_ together with the nanomaterial buttons decides which
 * fields are visible.
 */
#include "entry/pages/MaterialsPage.h"

#include "controls/LineText.h"
#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "core/CasNumber.h"
#include "core/KelpoSession.h"
#include "core/MaterialsData.h"
#include "core/RowValues.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"
#include "platform/DesktopServices.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kelpo {

namespace {

// Creates a caption and its control and puts them into the grid as one entry. The caption comes
// back through the reference and the control as the result, so one call sets both page members.
template <class W>
W* field(FieldGrid& g, QWidget* parent, QLabel*& label, const char* labelName, const char* name,
         const QString& caption, int tag)
{
    label = makeLabel(parent, labelName, caption, tag, true);
    auto* w = control<W>(parent, name, tag);
    g.add(label, w);
    return w;
}

// A field with its unit combo beside it.
QWidget* withUnit(QWidget* parent, QWidget* value, QWidget* unit)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // Both widgets move into the wrapper, so the grid sees a single cell, while each of them can
    // still be shown or hidden by itself.
    value->setParent(w);
    unit->setParent(w);
    h->addWidget(value, 1);
    h->addWidget(unit, 1);
    return w;
}

// The pair gets a button group of its own, which is exclusive by default: choosing one button
// releases the other. Once one is chosen, the pair cannot return to having none chosen by
// unchecking.
QWidget* yesNo(QWidget* parent, QRadioButton*& yes, QRadioButton*& no, const char* yesName, const char* noName)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    yes = control<QRadioButton>(w, yesName);
    yes->setText(QStringLiteral("yes"));
    no = control<QRadioButton>(w, noName);
    no->setText(QStringLiteral("no"));
    auto* group = new QButtonGroup(w);
    group->addButton(yes);
    group->addButton(no);
    h->addWidget(yes);
    h->addWidget(no);
    h->addStretch(1);
    return w;
}

constexpr int kConfidentialColour = 15787739;
constexpr int kIngredientBoxColour = 16709873;
// Shown in the tree as the name of a material that has none yet, with its number in brackets
// before it. Products and ingredients differ in the length of the line.
const QString kProductDashes = QString(17, QLatin1Char('-'));
const QString kIngredientDashes = QString(15, QLatin1Char('-'));

// The third material named "Powder" becomes "[3] Powder". The number keeps two materials of the
// same name apart, which matters because nodes are looked up by this text.
QString nodeText(int position, const QString& name)
{
    return QLatin1Char('[') + QString::number(position) + QStringLiteral("] ") + name;
}

// The code of the chosen item; -1 for none.
int chosenCode(const QComboBox* combo)
{
    // An item without a numeric code counts as none, just like an empty choice, because the
    // conversion fails for both.
    bool ok = false;
    const int code = codeByItemData(combo).toInt(&ok);
    return ok ? code : -1;
}

void showAll(std::initializer_list<QWidget*> widgets, bool visible)
{
    for (QWidget* w : widgets)
        w->setVisible(visible);
}

// The CAS number as stored: empty, or complete in its three groups.
QString casOf(const QLineEdit* edit)
{
    return readCasNumber(edit->displayText()).text;
}

// A yes/no pair: 0 for yes, 1 for no.
FieldIo yesNoIo(QRadioButton* yes, QRadioButton* no)
{
    // Describes the pair to the cycle by functions for showing a stored value, reading the answer,
    // telling that neither button is chosen, and giving the text of a value. A stored text that is
    // empty or not a number converts to 0 and therefore shows yes.
    return {[yes, no](const QString& t) {
                const bool answer = t.toInt() != 0;
                // In an exclusive group, unchecking the chosen button has no effect; it is the
                // call with true that moves the choice. Setting both buttons makes sure that one
                // of the calls is that one.
                no->setChecked(answer);
                yes->setChecked(!answer);
            },
            [no] { return no->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
            [yes, no] { return !yes->isChecked() && !no->isChecked(); }, {yes, no},
            [yes, no](const QString& t) { return (t.toInt() != 0 ? no : yes)->text(); }};
}

// A radio group stored by its position; none chosen is -1.
FieldIo indexIo(TRadioGroup* group)
{
    // The position travels as text in both directions, so "-1" read from an unanswered group
    // leaves the group unanswered when it is shown again.
    return {[group](const QString& t) { group->setItemIndex(t.toInt()); },
            [group] { return QString::number(group->ItemIndex()); }, [group] { return group->ItemIndex() < 0; },
            {group}};
}

void colourBox(QGroupBox* box, int windowsValue)
{
    // Without this a child widget lets its parent's background show through, and the palette
    // colour set below would not be painted.
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, windowsColour(windowsValue));
    box->setPalette(p);
}

void colourLabel(QLabel* l, int windowsValue)
{
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, windowsColour(windowsValue));
    l->setPalette(p);
}

} // namespace

// Builds the tree on the left and the scrolled form on the right, then the cycle and the
// connections. The form's widgets have to exist before setUpCycle, which stores their pointers in
// its fields. Which fields are visible is not settled here but by load_7000 and by each material
// shown.
MaterialsPage::MaterialsPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                             QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(this);
    outer->addWidget(split);

    auto* left = new QWidget(split);
    auto* vl = new QVBoxLayout(left);
    vl->setContentsMargins(0, 0, 0, 0);
    Tree_7000_Materials = control<TreeView>(left, "Tree_7000_Materials");
    Tree_7000_Materials->root()->setText(QStringLiteral("Material"));
    Tree_7000_Materials->setMinimumWidth(220);
    vl->addWidget(Tree_7000_Materials, 1);
    SB_7000_Choose_Material = makeButton(left, "SB_7000_Choose_Material", QStringLiteral("Choose product"), 80085);
    vl->addWidget(SB_7000_Choose_Material);
    split->addWidget(left);

    auto* right = new QWidget(split);
    QWidget* in = scrolledPage(right, SCB_7000, "SCB_7000");
    auto* v = new QVBoxLayout(in);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    L_7002_Lfdnr = makeLabel(in, "L_7002_Lfdnr", QStringLiteral("0"), 0, true);
    SB_OK_7000 = makeButton(in, "SB_OK_7000", QStringLiteral("OK"), 80053);
    SB_7000_New_Material = makeButton(in, "SB_7000_New_Material", QStringLiteral("New"), 80052);
    SB_Left_7000 = makeButton(in, "SB_Left_7000", QStringLiteral("<"));
    SB_Right_7000 = makeButton(in, "SB_Right_7000", QStringLiteral(">"));
    SB_copy_clipboard_7000 = makeButton(in, "SB_copy_clipboard_7000", QStringLiteral("Copy"));
    SB_paste_clipboard_7000 = makeButton(in, "SB_paste_clipboard_7000", QStringLiteral("Paste"));
    SB_paste_clipboard_7000->setEnabled(false);
    // The frame is shown and hidden as a whole, to offer the adding of ingredients only where the
    // chosen node can take them.
    P_ingredient = control<QFrame>(in, "P_ingredient");
    auto* hi = new QHBoxLayout(P_ingredient);
    hi->setContentsMargins(0, 0, 0, 0);
    SB_7000_Add_ingredient = makeButton(P_ingredient, "SB_7000_Add_ingredient", QStringLiteral("Add ingredient"));
    hi->addWidget(SB_7000_Add_ingredient);
    v->addWidget(buttonBar(in, {L_7002_Lfdnr, SB_OK_7000, SB_7000_New_Material, SB_Left_7000, SB_Right_7000,
                                SB_copy_clipboard_7000, SB_paste_clipboard_7000, P_ingredient}));

    // One line each whatever their texts, so that no choice moves the form below.
    L_Material_Information = makeLabel(in, "L_Material_Information", QStringLiteral("Product"), 80081, false);
    L_Nano_Type = makeLabel(in, "L_Nano_Type", QStringLiteral("Nanomaterial, pure"), 80086, false);
    v->addWidget(buttonBar(in, {L_Material_Information, L_Nano_Type}));

    GB_Material_Confidential = control<QGroupBox>(in, "GB_Material_Confidential");
    GB_Material_Confidential->setTitle(QStringLiteral("No transfer to KELPO Central Server"));
    FieldGrid gc(GB_Material_Confidential, 2, FieldGrid::Beside);
    E_7016 = field<QLineEdit>(gc, GB_Material_Confidential, L_7016, "L_7016", "E_7016",
                              QStringLiteral("Product name"), 7016);
    E_7017 = field<QLineEdit>(gc, GB_Material_Confidential, L_7017, "L_7017", "E_7017",
                              QStringLiteral("Trade name"), 7017);
    E_7018 = field<QLineEdit>(gc, GB_Material_Confidential, L_7018, "L_7018", "E_7018", QStringLiteral("Version"),
                              7018);
    SP_Substance_Link = makeButton(GB_Material_Confidential, "SP_Substance_Link", QStringLiteral("Substance search"));
    gc.add(nullptr, SP_Substance_Link);
    // This field and the next are hidden but belong to the cycle's fields: notation and producer
    // are put into them when a material is shown and are read back at the commit.
    E_7019 = control<QLineEdit>(GB_Material_Confidential, "E_7019", 7019);
    E_7019->hide();
    E_7020 = control<QLineEdit>(GB_Material_Confidential, "E_7020", 7020);
    E_7020->hide();
    v->addWidget(GB_Material_Confidential);

    auto* fields = new QWidget(in);
    FieldGrid g(fields, 2, FieldGrid::Beside);
    L_7010 = makeLabel(fields, "L_7010", QStringLiteral("Pure substance"), 7010, true);
    g.add(L_7010, yesNo(fields, RB_7010_yes, RB_7010_no, "RB_7010_yes", "RB_7010_no"));
    L_7014 = makeLabel(fields, "L_7014", QStringLiteral("Nanomaterial"), 7014, true);
    g.add(L_7014, yesNo(fields, RB_7014_yes, RB_7014_no, "RB_7014_yes", "RB_7014_no"));
    ME_7021 = field<QLineEdit>(g, fields, L_7021, "L_7021", "ME_7021", QStringLiteral("CAS number"), 7021);
    // Digits and dashes as typed; leaving the field shows the number in its
    // three groups, the form it is stored in ("13463-67-7").
    ME_7021->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,12}")), ME_7021));
    // showCasNumber may rewrite the text, and that in turn runs the connection below, which
    // removes the mark for an incomplete number as soon as the text changes.
    connect(ME_7021, &QLineEdit::editingFinished, this, [this] { showCasNumber(); });
    connect(ME_7021, &QLineEdit::textChanged, this, [this] { markCasNumber(false); });
    CB_7023 = field<TComboBox>(g, fields, L_7023, "L_7023", "CB_7023", QStringLiteral("OECD class"), 7023);
    CB_7024 = field<TComboBox>(g, fields, L_7024, "L_7024", "CB_7024", QStringLiteral("Kind of density"), 7024);
    L_7025 = makeLabel(fields, "L_7025", QStringLiteral("Density"), 7025, true);
    XE_7025 = control<TXEdit>(fields, "XE_7025", 7025);
    CB_7026 = control<TComboBox>(fields, "CB_7026", 7026);
    g.add(L_7025, withUnit(fields, XE_7025, CB_7026));
    CB_7030 = field<TComboBox>(g, fields, L_7030, "L_7030", "CB_7030", QStringLiteral("Product form"), 7030);
    CB_7031 = field<TComboBox>(g, fields, L_7031, "L_7031", "CB_7031", QStringLiteral("Viscosity"), 7031);
    CB_7032 = field<TComboBox>(g, fields, L_7032, "L_7032", "CB_7032", QStringLiteral("Dustiness category"), 7032);
    CB_7035 = field<TComboBox>(g, fields, L_7035, "L_7035", "CB_7035", QStringLiteral("Dustiness method"), 7035);
    L_7036 = makeLabel(fields, "L_7036", QStringLiteral("Dustiness"), 7036, true);
    XE_7036 = control<TXEdit>(fields, "XE_7036", 7036);
    CB_7037 = control<TComboBox>(fields, "CB_7037", 7037);
    g.add(L_7036, withUnit(fields, XE_7036, CB_7037));
    CB_7040 = field<TComboBox>(g, fields, L_7040, "L_7040", "CB_7040", QStringLiteral("Moisture content"), 7040);
    L_7041 = makeLabel(fields, "L_7041", QStringLiteral("Molar mass"), 7041, true);
    XE_7041 = control<TXEdit>(fields, "XE_7041", 7041);
    L_Dim_7041 = makeLabel(fields, "L_Dim_7041", QStringLiteral("g / mol"), 0, true);
    g.add(L_7041, withUnit(fields, XE_7041, L_Dim_7041));
    L_7045 = makeLabel(fields, "L_7045", QStringLiteral("BET surface"), 7045, true);
    XE_7045 = control<TXEdit>(fields, "XE_7045", 7045);
    CB_7046 = control<TComboBox>(fields, "CB_7046", 7046);
    g.add(L_7045, withUnit(fields, XE_7045, CB_7046));
    CB_7050 = field<TComboBox>(g, fields, L_7050, "L_7050", "CB_7050", QStringLiteral("Confidentiality"), 7050);
    L_7060 = makeLabel(fields, "L_7060", QStringLiteral("Concentration"), 7060, true);
    XE_7060 = control<TXEdit>(fields, "XE_7060", 7060);
    CB_7061 = control<TComboBox>(fields, "CB_7061", 7061);
    g.add(L_7060, withUnit(fields, XE_7060, CB_7061));
    XE_7071 = field<TXEdit>(g, fields, L_7071, "L_7071", "XE_7071", QStringLiteral("Ingredients"), 7071);
    // The count of ingredients comes from the tree and is written by shown7000 and pasted7000; it
    // is not one of the cycle's fields.
    XE_7071->setReadOnly(true);
    L_7080 = makeLabel(fields, "L_7080", QStringLiteral("Particle size"), 7080, true);
    XE_7080 = control<TXEdit>(fields, "XE_7080", 7080);
    L_Dim_7080 = makeLabel(fields, "L_Dim_7080", QStringLiteral("nm"), 0, true);
    g.add(L_7080, withUnit(fields, XE_7080, L_Dim_7080));
    L_7082 = makeLabel(fields, "L_7082", QStringLiteral("Specific surface"), 7082, true);
    XE_7082 = control<TXEdit>(fields, "XE_7082", 7082);
    L_Dim_7082 = makeLabel(fields, "L_Dim_7082", QStringLiteral("m²/m³"), 0, true);
    g.add(L_7082, withUnit(fields, XE_7082, L_Dim_7082));
    RG_7086 = field<TRadioGroup>(g, fields, L_7086, "L_7086", "RG_7086", QStringLiteral("Coated"), 7086);
    RG_7088 = field<TRadioGroup>(g, fields, L_7088, "L_7088", "RG_7088", QStringLiteral("Doped"), 7088);
    // These fields take real numbers. XE_7071 is left out, as nothing can be typed into it.
    for (TXEdit* e : {XE_7025, XE_7036, XE_7041, XE_7045, XE_7060, XE_7080, XE_7082})
        e->setEing_Art(TXEdit::vReal);
    L_7090 = makeLabel(fields, "L_7090", QStringLiteral("Remarks"), 7090, true);
    M_7090 = makeMemo(fields, "M_7090", 7090, 60);
    g.addWide(L_7090);
    g.addWide(M_7090);
    g.finish();
    v->addWidget(fields, 1);

    // The root means that no material is chosen; adding an ingredient stops when it finds the root
    // here.
    current_ = Tree_7000_Materials->root();
    setUpCycle();
    connect(SB_OK_7000, &QToolButton::clicked, this, [this] { SB_OK_7000Click(SB_OK_7000); });
    // The constructor's parameter of the same name hides the method services(), hence the explicit
    // this.
    connect(SB_7000_Choose_Material, &QToolButton::clicked, this,
            [this] { this->services().SB_suchenClick(SB_7000_Choose_Material); });
    connect(SB_7000_New_Material, &QToolButton::clicked, this, [this] { cycle.newRow(SB_7000_New_Material); });
    connect(SB_7000_Add_ingredient, &QToolButton::clicked, this, [this] { SB_7000_Add_ingredientClick(); });
    connect(SB_Left_7000, &QToolButton::clicked, this, [this] { cycle.left(SB_Left_7000); });
    connect(SB_Right_7000, &QToolButton::clicked, this, [this] { cycle.right(SB_Right_7000); });
    connect(SB_copy_clipboard_7000, &QToolButton::clicked, this, [this] { cycle.copy(SB_copy_clipboard_7000); });
    connect(SB_paste_clipboard_7000, &QToolButton::clicked, this, [this] { cycle.paste(); });
    connect(SP_Substance_Link, &QToolButton::clicked, this, [this] { SP_Substance_LinkClick(); });
    connect(RB_7010_yes, &QRadioButton::clicked, this, [this] { RB_7010_yesClick(); });
    connect(RB_7010_no, &QRadioButton::clicked, this, [this] { RB_7010_noClick(); });
    connect(RB_7014_yes, &QRadioButton::clicked, this, [this] { RB_7014_yesClick(); });
    connect(RB_7014_no, &QRadioButton::clicked, this, [this] { RB_7014_noClick(); });
    // activated is emitted for a choice made by the user, not when code sets the index. Showing a
    // stored material therefore does not empty the fields that CB_7030Select clears.
    connect(CB_7030, &QComboBox::activated, this, [this] { CB_7030Select(); });
    bindKeyRules(KeyRule::BackspaceEmpties, CB_7023, CB_7024, CB_7026, CB_7030, CB_7031, CB_7032, CB_7035, CB_7037,
                 CB_7040, CB_7046, CB_7050, CB_7061);
    connect(Tree_7000_Materials, &TreeView::nodeClicked, this, [this](TreeNode* clicked) {
        // The product shown is left as by a step: a refusal keeps it shown.
        const TreeNodePointer node(clicked);
        // Leaving the shown material can commit it and change the tree on the way. The clicked
        // node is held by a TreeNodePointer for that reason and is tested again afterwards; a
        // refusal moves the selection back to the node of the material still shown.
        if (!cycle.leave(Tree_7000_Materials)) {
            selectOnly(current_);
            return;
        }
        if (!node)
            return;
        // The first call makes the node current and sets the ingredient button, the second shows
        // the node's material. For the root the second shows nothing.
        Tree_7000_MaterialsSelectShape(node);
        Tree_7000_MaterialsClickShape(node);
    });
    // The product form and the nanomaterial buttons show fields of their own.
    keepRoomWhenHidden({L_7031, CB_7031, L_7032, CB_7032, L_7035, CB_7035, L_7036, XE_7036, CB_7037, L_7040,
                        CB_7040, L_7041, XE_7041, L_Dim_7041, L_7045, XE_7045, CB_7046, L_7080, XE_7080, L_Dim_7080,
                        L_7082, XE_7082, L_Dim_7082, L_7086, RG_7086, L_7088, RG_7088});
    // The columns the page's text fields store: their limits.
    nameColumns(this, {{"E_7016", "ST_7016_PRODNAME"},
                       {"E_7017", "ST_7017_TRADEDNAME"},
                       {"E_7018", "ST_7018_PRODVERSION"},
                       {"E_7019", "ST_7019_NOTATION"},
                       {"E_7020", "ST_7020_PRODUCER"},
                       {"ME_7021", "ST_7021_CAS"},
                       {"XE_7025", "ST_7025_DENSITY"},
                       {"XE_7036", "ST_7036_DUSTINESS_MEAS"},
                       {"XE_7041", "ST_7041_MOLMASS"},
                       {"XE_7045", "ST_7045_BET"},
                       {"XE_7060", "ST_7060_CONC"},
                       {"XE_7080", "ST_7080_PARTICLE"},
                       {"XE_7082", "ST_7082_VSPEZ_AREA"},
                       {"M_7090", "ST_7090_REMARKS"}});
}

// Loads texts and code lists once, at the first load. fillObjectCombo goes with chosenCode and
// with CodeRead::ByItemData in setUpCycle, which take the code from the chosen item and not from
// its text.
void MaterialsPage::init_7000()
{
    translateGroup(this, 7000);
    for (int field : {7010, 7011, 7014})
        loadFieldCodes(services(), field);
    for (auto [combo, list, field] :
         {std::tuple{CB_7023, &codes7023, 7023}, {CB_7024, &codes7024, 7024}, {CB_7030, &codes7030, 7030},
          {CB_7031, &codes7031, 7031}, {CB_7032, &codes7032, 7032}, {CB_7035, &codes7035, 7035},
          {CB_7040, &codes7040, 7040}, {CB_7050, &codes7050, 7050}}) {
        *list = loadFieldCodes(services(), field);
        fillObjectCombo(combo, *list, CodeListChoice::Default);
    }
    // These four combos hold units, which come from another list than the field codes above.
    for (auto [combo, list, field] : {std::tuple{CB_7026, &codes7026, 7026}, {CB_7037, &codes7037, 7037},
                                      {CB_7046, &codes7046, 7046}, {CB_7061, &codes7061, 7061}}) {
        *list = loadUnitCodes(services(), field);
        fillObjectCombo(combo, *list, CodeListChoice::Default);
    }
    for (auto [group, list, field] : {std::tuple{RG_7086, &codes7086, 7086}, {RG_7088, &codes7088, 7088}}) {
        *list = loadFieldCodes(services(), field);
        // One column for each answer puts the answers side by side; with an empty list one column
        // remains.
        group->setColumns(qMax(1, list->count()));
        fillRadio(group, *list, CodeListChoice::Default);
    }
}

// Reads the materials of the series and rebuilds the tree from them. The order is: reset the
// form's visible fields, read the list, hang a node below its parent for each material, count the
// ingredients, bring the navigation tree up to date and show the first material, or an empty
// product form when there is none.
void MaterialsPage::load_7000()
{
    TSeriesState& s = series();
    // The copied material belongs to the list that is replaced below, so it can no longer be
    // pasted.
    s.indexmaterial_copy.clear();
    SB_paste_clipboard_7000->setEnabled(false);
    if (needsInit(CB_7030))
        init_7000();
    colourLabels(kLabelColour);

    showAll({L_7031, CB_7031, L_7032, CB_7032, L_7035, CB_7035, L_7036, XE_7036, CB_7037, L_7040, CB_7040, L_7060,
             XE_7060, CB_7061, ME_7021, L_7021},
            false);
    ingredientShown_ = false;
    // applyNanoFields and tagNanoType read these buttons, and applyNanoFields also reads
    // ingredientShown_, so all three are set first.
    RB_7010_yes->setChecked(true);
    RB_7014_yes->setChecked(true);
    applyNanoFields();
    tagNanoType();

    // Emptied before the read: after a failed one the list stays empty and is not recorded as the
    // stored state, and save passes over an empty list.
    s.liste_Materials.clear();
    if (auto list = TMaterialsData::loadmaterials(s.messserieNr.toInt())) {
        s.liste_Materials = std::move(*list);
        s.stored.keepRead(&s.liste_Materials, s.liste_Materials, &TMaterialsData::savedImage);
    }
    // A material shown below translates the page with its own tags; an
    // empty list is translated here.
    if (s.liste_Materials.empty())
        retranslate();
    TreeModel& tree = *Tree_7000_Materials->model();
    TreeNode* root = tree.root();
    tree.removeChildren(root);
    // The nodes below the root are gone now, so current_ must not go on pointing to one of them.
    current_ = root;

    TreeNode* last = nullptr;
    // The read gave each material its node text.
    for (auto& m : s.liste_Materials) {
        // Parents are searched among the nodes already added. A product therefore has to come
        // before its ingredients in the list for them to hang below it.
        TreeNode* parent = root;
        if (m->mST_7011_INGREDIENT != 0) {
            // An ingredient whose product is not earlier in the list stays
            // visible under the root.
            if (const TMaterialsData* product = TMaterialsData::findparent(m->mST_7012_PARENT, s.liste_Materials))
                if (TreeNode* n = TMaterialsData::findMaterialsNode(tree, product->mNodeText))
                    parent = n;
        }
        last = addMaterialNode(parent, m->mNodeText, m->mLfdnr, m->mST_7011_INGREDIENT != 0);
    }
    // Each selection replaces the one before: the last node's stands.
    if (last)
        tree.select(last);

    // Counted in a pass of its own, because a product has its full number of children only when
    // the whole tree stands. It starts behind the root, which is no material.
    for (int i = 1; i < tree.count(); ++i) {
        TreeNode* n = tree.node(i);
        if (TMaterialsData* m = TMaterialsData::findmaterial(n->tag(), s.liste_Materials))
            m->mcountofingredients = n->childCount();
    }

    TreeModel& nav = *services().navigationTree().model();
    if (s.liste_Materials.empty()) {
        clear_7000();
        // The empty form is the first new product: public unless changed.
        showProductFields(true);
        // Has to follow showProductFields, which shows the OECD class and the density for any
        // product; this call hides them again unless the product is a nanomaterial.
        applyNanoFields();
        CB_7050->setCurrentIndex(CB_7050->count() > 0 ? 0 : -1);
        s.treemaker->removeUsedMaterial(nav);
        cycle.setNumber(0);
        cycle.markBlank();
        return;
    }
    if (root->childCount() > 0)
        s.treemaker->addMaterialChilds(nav);
    // The cycle takes the number from the material's place in the list, and shown7000 moves the
    // selection from the last node to this material's node.
    zeige_7000(s.liste_Materials.front().get());
}

// Writes the list when its image differs from the stored one. A failed write leaves list and
// stored image as they are, so the next save tries again.
TabSave MaterialsPage::save(QObject*)
{
    TSeriesState& s = series();
    TMaterialsList& list = s.liste_Materials;
    if (list.empty())
        return TabSave::Nothing;
    const QByteArray image = TMaterialsData::savedImage(list);
    if (s.stored.unchanged(&s.liste_Materials, image))
        return TabSave::Unchanged;
    // Collects old and new product ids of materials renumbered while writing. parentMat is a copy
    // of such an id outside the list and has to follow: if it held an id that was changed, it
    // takes the new one from here.
    QHash<qint64, qint64> renumbered;
    if (!TMaterialsData::savematerials(list, &renumbered))
        return TabSave::Failed;
    // A new product whose id another workstation took meanwhile got the next one.
    if (renumbered.contains(s.parentMat))
        s.parentMat = renumbered.value(s.parentMat);
    // The image is taken again after the write, because renumbering may have changed the list.
    // Keeping the earlier image would make the next save see a difference that is already stored.
    s.stored.keep(&s.liste_Materials, TMaterialsData::savedImage(list));
    return TabSave::Saved;
}

// Removing the children invalidates the node in current_, so it goes back to the root in the same
// step.
void MaterialsPage::resetTrees()
{
    Tree_7000_Materials->model()->removeChildren(Tree_7000_Materials->root());
    current_ = Tree_7000_Materials->root();
}

// Adds a node whose tag is the material's running number, the key by which a click finds the
// material again. The colour tells products from ingredients.
TreeNode* MaterialsPage::addMaterialNode(TreeNode* parent, const QString& text, int tag, bool ingredient)
{
    TreeModel& tree = *Tree_7000_Materials->model();
    const TreeNode* root = tree.root();
    TreeNode* node = tree.addChild(parent, text);
    TreeNodeFormat f = root->format();
    f.gradient = TreeNodeFormat::Gradient::Vertical;
    // The same colour at both ends turns the gradient into one even colour.
    f.gradientStart = f.gradientEnd = windowsColour(ingredient ? kIngredientColour : kProductColour);
    node->setFormat(f);
    node->setTag(tag);
    return node;
}

// The tree can hold several selected nodes, so the old selection is cleared first. A null node
// leaves nothing selected.
void MaterialsPage::selectOnly(TreeNode* node)
{
    TreeModel& tree = *Tree_7000_Materials->model();
    tree.clearSelection();
    if (node)
        tree.select(node);
}

// Appends an empty material to the list and returns it, or null when no running number could be
// had. The list owns the object; the returned pointer stays good while the list grows, because the
// object itself does not move, and ends with the row's removal or a reload. The caller still has
// to set mNodeText and add the node.
TMaterialsData* MaterialsPage::appendMaterial(int ingredient, qint64 parent)
{
    TSeriesState& s = series();
    const int user = Session ? Session->userid : 0;
    // The last number given out is passed along and replaced by the result, so that two new
    // materials in a row do not depend on the first one being stored already.
    const int run = TMaterialsData::getnextRUNMAT(user, s.runMat);
    // The read failed and said so; a made-up number could collide later.
    if (run <= 0)
        return nullptr;
    s.runMat = run;
    auto m = std::make_unique<TMaterialsData>();
    m->mST_7001_MID = s.messserieNr.toInt();
    m->mST_7002_MATRUN = TMaterialsData::findNextMatRunNr(s.liste_Materials);
    m->mST_7004_IIDUSER = user;
    m->mST_7005_RUNMAT = run;
    m->mST_7007_PRODUCTID = TMaterialsData::erstelle_ProductID(user, run);
    m->mNew = true;
    m->mST_7011_INGREDIENT = ingredient;
    m->mST_7012_PARENT = parent;
    // -1 means that no code is chosen, as in chosenCode. The members are set explicitly so that an
    // untouched combo is not taken for a code.
    for (int* code : {&m->mST_7023_OECD, &m->mST_7024_KIND_DENS, &m->mST_7026_DENSITY_UNIT, &m->mST_7030_PRODFORM,
                      &m->mST_7031_VISCOSITY, &m->mST_7032_DUSTINESS_CAT, &m->mST_7035_DUST_MEAS_SYSTEM,
                      &m->mST_7037_DUSTINESS_UNIT, &m->mST_7040_MOISTURE_CONT, &m->mST_7046_BET_UNIT,
                      &m->mST_7050_PROD_CODE, &m->mST_7061_CONC_UNIT})
        *code = -1;
    // Worked out before the row is added: with 3 materials in the list the new one gets number 4,
    // which is also its position counted from 1.
    m->mLfdnr = int(s.liste_Materials.size()) + 1;
    s.liste_Materials.push_back(std::move(m));
    return s.liste_Materials.back().get();
}

// The texts follow the widgets' tags, so a tag changed by setInformation or tagNanoType shows in
// the label only after this call.
void MaterialsPage::retranslate()
{
    translateGroup(SCB_7000, 7000);
}

void MaterialsPage::colourLabels(int colour)
{
    colourLabel(L_Material_Information, colour);
    colourLabel(L_Nano_Type, colour);
}

// Changes the tag and the colour at once, but not the text; that waits for the next retranslate.
void MaterialsPage::setInformation(int tag, int colour)
{
    L_Material_Information->setProperty("tag", tag);
    colourLabels(colour);
}

void MaterialsPage::tagNanoType()
{
    // For a nanomaterial the pure substance answer decides between 80086 (yes) and 80087 (no). For
    // anything else the tag is 80200, whatever that answer is.
    const int tag = RB_7014_yes->isChecked() ? (RB_7010_yes->isChecked() ? 80086 : 80087) : 80200;
    L_Nano_Type->setProperty("tag", tag);
}

// Used where the label has to change at once. load_7000 calls tagNanoType alone, as a translation
// follows there in any case.
void MaterialsPage::setNanoTypeTag()
{
    tagNanoType();
    retranslate();
}

// Switches the form between a product and an ingredient: concentration and CAS number belong to
// the ingredient, while trade name, density, product form, confidentiality and the count of
// ingredients belong to the product. It takes no account of the nanomaterial answer, so
// applyNanoFields has to run after it.
void MaterialsPage::showProductFields(bool product)
{
    showAll({L_7060, XE_7060, CB_7061, L_7021, ME_7021}, !product);
    showAll({L_7050, CB_7050, L_7017, E_7017, L_7024, CB_7024, L_7023, CB_7023, L_7025, XE_7025, CB_7026, L_7030,
             CB_7030, L_7071, XE_7071},
            product);
    colourBox(GB_Material_Confidential, product ? kConfidentialColour : kIngredientBoxColour);
    GB_Material_Confidential->setTitle(product ? QStringLiteral("No transfer to KELPO Central Server") : QString());
    setInformation(product ? 80081 : 80088, product ? kLabelColour : kIngredientColour);
}

// Hides every field that depends on the product form and then shows those the code asks for. Code
// 1 or 5 brings the viscosity; 2 and 3 bring dustiness and moisture; 4 brings dustiness without
// moisture. With -1, no choice, all of them stay hidden.
void MaterialsPage::applyProductForm(int code)
{
    showAll({L_7031, CB_7031, L_7032, CB_7032, L_7035, CB_7035, L_7036, XE_7036, CB_7037, L_7040, CB_7040}, false);
    if (code == 1 || code == 5)
        showAll({L_7031, CB_7031}, true);
    if (code >= 2 && code <= 4)
        showAll({L_7032, CB_7032, L_7035, CB_7035, L_7036, XE_7036, CB_7037}, true);
    if (code == 2 || code == 3)
        showAll({L_7040, CB_7040}, true);
}

// Runs when the user picks another product form. The dependent fields are emptied first, so that a
// value entered for the former form does not stay behind in a field that is now hidden.
void MaterialsPage::CB_7030Select()
{
    for (QComboBox* c : {static_cast<QComboBox*>(CB_7031), static_cast<QComboBox*>(CB_7032),
                         static_cast<QComboBox*>(CB_7035), static_cast<QComboBox*>(CB_7037),
                         static_cast<QComboBox*>(CB_7040)})
        c->setCurrentIndex(-1);
    clearLine(XE_7036);
    applyProductForm(chosenCode(CB_7030));
}

// Shows the nanomaterial fields according to the button. OECD class and density need two
// conditions, a nanomaterial and a product, so ingredientShown_ has to be right before the call.
void MaterialsPage::applyNanoFields()
{
    const bool nano = RB_7014_yes->isChecked();
    showAll({L_7041, XE_7041, L_Dim_7041, L_7045, XE_7045, CB_7046, L_7080, XE_7080, L_Dim_7080, L_7082, XE_7082,
             L_Dim_7082, L_7086, RG_7086, L_7088, RG_7088},
            nano);
    showAll({L_7023, CB_7023, L_7025, XE_7025, CB_7026}, nano && !ingredientShown_);
}

void MaterialsPage::showFinding(const FindingKeys& keys)
{
    const int run = int(idValue(keys[0]));
    for (const auto& m : series().liste_Materials)
        if (m->mST_7002_MATRUN == run) {
            // Showing a material can drop an unnamed product from the end of this very list, so
            // the loop must end here and not go on over a changed list.
            zeige_7000(m.get());
            return;
        }
}

// The cycle counts from 1, hence the + 1: the material at index 0 is number 1. A null pointer is
// ignored and the material shown stays.
void MaterialsPage::zeige_7000(TMaterialsData* m)
{
    if (m)
        cycle.show(cycle.indexOf(m) + 1);
}

// Completes a show with what the cycle's fields do not cover: the count of ingredients and the
// tree. current_ moves only when the node is found, so it does not become null here.
void MaterialsPage::shown7000(const TMaterialsData& m)
{
    // A negative count means that none is known and leaves the field empty; 0 is shown as a
    // number.
    XE_7071->setText(m.mST_7071_CHILD_COUNT < 0 ? QString() : QString::number(m.mST_7071_CHILD_COUNT));
    TreeModel& tree = *Tree_7000_Materials->model();
    tree.clearSelection();
    if (TreeNode* node = TMaterialsData::findMaterialsNode(tree, m.mNodeText)) {
        current_ = node;
        tree.select(node);
        // Products hang below the root at level 1 and their ingredients at level 2. An ingredient
        // takes no ingredients of its own, so the button disappears there.
        P_ingredient->setVisible(node->level() < 2);
    }
}

void MaterialsPage::pasted7000(const TMaterialsData& src)
{
    // The count shown is that of the copied material. It is not taken over with the paste:
    // committed7000 counts the children of the target's own node again.
    XE_7071->setText(src.mST_7071_CHILD_COUNT < 0 ? QString() : QString::number(src.mST_7071_CHILD_COUNT));
    // The copied material's node is marked; the commands stay with the
    // material shown, which takes the values at its next commit.
    if (TreeNode* node = TMaterialsData::findMaterialsNode(*Tree_7000_Materials->model(), src.mNodeText)) {
        selectOnly(node);
        P_ingredient->setVisible(node->level() == 1);
    }
}

// Empties the values but does not decide which fields are visible. When the form changes between
// product and ingredient, the caller sets ingredientShown_, then calls showProductFields and
// applyNanoFields. The last line also translates the page, so tags changed earlier become visible
// with it.
void MaterialsPage::clear_7000()
{
    for (QLineEdit* e : {E_7016, E_7017, E_7018, E_7019, E_7020, ME_7021})
        clearLine(e);
    for (TXEdit* e : {XE_7025, XE_7036, XE_7041, XE_7045, XE_7060, XE_7071, XE_7080, XE_7082})
        clearLine(e);
    clearMemo(M_7090);
    for (TComboBox* c : {CB_7023, CB_7024, CB_7026, CB_7030, CB_7031, CB_7032, CB_7035, CB_7037, CB_7040, CB_7046,
                         CB_7050, CB_7061})
        c->setCurrentIndex(-1);
    RG_7086->setItemIndex(-1);
    RG_7088->setItemIndex(-1);
    // A new material starts at the page's first answers, never at those of
    // the material shown before it.
    RB_7010_yes->setChecked(true);
    RB_7014_yes->setChecked(true);
    setNanoTypeTag();
}

// Brings a complete number into its three groups: 7732185 becomes 7732-18-5, with the last digit
// alone, two before it and the rest in front. An incomplete number keeps the text as typed and is
// marked.
void MaterialsPage::showCasNumber()
{
    const CasNumber cas = readCasNumber(ME_7021->displayText());
    // Setting the text runs markCasNumber(false) through textChanged. The mark is therefore set
    // after this, from the state read at the start.
    if (cas.state == CasNumber::State::Complete && cas.text != ME_7021->text())
        ME_7021->setText(cas.text);
    markCasNumber(cas.state == CasNumber::State::Incomplete);
}

void MaterialsPage::markCasNumber(bool incomplete)
{
    // Called at each change of the text, so it returns early when nothing changes and spares the
    // style sheet from being set again. The property is unset at first, which reads as false.
    if (ME_7021->property("incomplete").toBool() == incomplete)
        return;
    ME_7021->setProperty("incomplete", incomplete);
    ME_7021->setToolTip(incomplete ? message(48) : QString());
    ME_7021->setStyleSheet(incomplete ? QStringLiteral("QLineEdit { background: #ffd8d8; }") : QString());
}

// Decides whether the shown material may be committed: it needs a name, and a CAS number that is
// visible must be complete. Returning false refuses the commit after the user has been told why.
bool MaterialsPage::checkShown7000()
{
    if (E_7016->text().trimmed().isEmpty()) {
        meldung(message(38), 1, 0, 0, 3);
        return false;
    }
    // Never a number with an empty group.
    showCasNumber();
    // isVisibleTo(this) asks whether the field is hidden within the page, whether or not the page
    // itself is on screen. For a product the field is hidden, and its content does not hold up the
    // commit.
    if (ME_7021->isVisibleTo(this) && readCasNumber(ME_7021->displayText()).state == CasNumber::State::Incomplete) {
        meldung(message(48), 1, 0, 0, 3);
        return false;
    }
    return true;
}

// Runs after the cycle has written the form into the row. It brings the node text, the
// ingredients' product code and the counts into line with the row, and then saves.
void MaterialsPage::committed7000(TMaterialsData& m, bool created)
{
    TSeriesState& s = series();
    TMaterialsList& list = s.liste_Materials;
    const int position = m.mLfdnr;
    m.mST_7001_MID = s.messserieNr.toInt();
    // Passes the product's code on to its ingredients. An ingredient does not start this, because
    // its code comes from its product.
    if (m.mST_7011_INGREDIENT == 0)
        TMaterialsData::setSecret(m.mST_7050_PROD_CODE, m.mST_7007_PRODUCTID, list);
    TreeModel& tree = *Tree_7000_Materials->model();
    const TreeNode* chosen = tree.firstSelected();
    m.mcountofingredients = chosen ? chosen->childCount() : 0;
    // Row and node have to carry the same text, since findMaterialsNode compares them. The node
    // follows below, either created with this text or renamed.
    m.mNodeText = nodeText(position, m.mST_7016_PRODNAME);

    TreeNode* node = nullptr;
    // This is the first commit into an empty list: the row was appended without a node. A product
    // added by New got its node in newRowAdded already.
    if (created) {
        node = addMaterialNode(tree.root(), m.mNodeText, position, false);
        selectOnly(node);
        current_ = node;
        s.treemaker->addMaterialChilds(*services().navigationTree().model());
    } else {
        // Searched by the running number, because the node still carries the old name while
        // mNodeText already holds the new one. The root is excluded so that it keeps its caption.
        node = s.treemaker->findMaterial(tree, position);
        if (node && node != tree.root())
            node->setText(m.mNodeText);
    }
    m.mST_7071_CHILD_COUNT = node ? node->childCount() : 0;

    // The data class has shown its own messages; a failed save keeps the
    // material in the list for a later save.
    try {
        // Comes last, so that the row is stored with its new code, text and counts.
        services().SB_SpeichernClick(SB_OK_7000);
    } catch (...) {
    }
}

bool MaterialsPage::SB_OK_7000Click(QObject* sender)
{
    return cycle.commit(sender) != nullptr;
}

// Describes a material to the cycle. The callbacks run later and read the series and the page at
// that time; sharedOf goes through cycle.fields, which is assigned only at the end of this method.
void MaterialsPage::setUpCycle()
{
    TSeriesState& s = series();
    auto& c = cycle;
    c.list = &s.liste_Materials;
    c.number = L_7002_Lfdnr;
    c.okButton = SB_OK_7000;
    c.pasteButton = SB_paste_clipboard_7000;
    c.copySlot = &s.indexmaterial_copy;
    c.firstField = E_7016;
    c.leftMinimum = 1;
    c.stepReshows = true;
    c.form = this;
    // A new material is appended by New (or by the first commit).
    c.unnamed = RecordCycle<TMaterialsData>::Unnamed::AppendToEmpty;
    c.newAppends = true;
    // Appends a product, that is no ingredient and no parent. The result is null when
    // appendMaterial got no running number.
    c.appendRow = [this] { return appendMaterial(0, 0); };
    c.idOf = [](const TMaterialsData& m) { return QString::number(m.mST_7007_PRODUCTID); };
    // Named in the reopening's box as the navigation names it: by its name.
    c.noun = QStringLiteral("Product");
    c.nameOf = [](const TMaterialsData& m) { return shortRecordName(m.mST_7016_PRODNAME); };
    // The master row other series share: changed elsewhere, the product
    // typed into is not provably the one stored now.
    c.sharedOf = [this](const TMaterialsData& m) {
        const TMaterialsData::MasterRead& read = m.mMasterRead;
        std::vector<QString> out;
        // An empty result says that nothing is known about the master row, which differs from a
        // known but absent row, given as "none".
        if (!read.known)
            return out;
        // By the field's column in the master; a field without one counts
        // the whole row.
        const QStringList& columns = TMaterialsData::masterColumns();
        // The prefix keeps an existing row whose text happens to be "none" apart from an absent
        // one. The separator is a control character that does not occur in ordinary text, so the
        // limits between the values are kept.
        const QString whole = read.row ? QStringLiteral("row ") + read.row->join(QChar(0x1f)) : QStringLiteral("none");
        for (const auto& f : cycle.fields) {
            const QString column = f.io.widgets.empty() ? QString() : storedColumnOf(f.io.widgets.front());
            // The master uses the same names with 71 in place of 70: "ST_7016_PRODNAME" is looked
            // up as "ST_7116_PRODNAME". A field without a column, or with one the master does not
            // have, gets -1 and is compared by the whole row.
            const qsizetype i = column.startsWith(QLatin1String("ST_70"))
                                    ? columns.indexOf(QStringLiteral("ST_71") + column.mid(5))
                                    : -1;
            out.push_back(i < 0 ? whole : read.row ? read.row->value(i) : QStringLiteral("none"));
        }
        return out;
    };
    c.seriesId = [this] { return series().messserieNr; };
    c.check = [this](QObject*) { return checkShown7000(); };
    c.afterCommit = [this](TMaterialsData& m, bool created) { committed7000(m, created); };
    c.newAllowed = [this] {
        L_Material_Information->setProperty("tag", 80081);
        retranslate();
        // At most one unnamed new product at a time.
        const TMaterialsList& list = series().liste_Materials;
        // With an empty list the form shown already is the first new product, so New has nothing
        // to add.
        return !list.empty() && !list.back()->mST_7016_PRODNAME.isEmpty();
    };
    // The cycle has appended the row; this gives it its node and makes that node the current one,
    // so that an ingredient can be added below it.
    c.newRowAdded = [this](TMaterialsData& m) {
        m.mNodeText = nodeText(m.mLfdnr, kProductDashes);
        TreeNode* node = addMaterialNode(Tree_7000_Materials->root(), m.mNodeText, m.mLfdnr, false);
        selectOnly(node);
        current_ = node;
        P_ingredient->show();
    };
    c.clear = [this] {
        clear_7000();
        ingredientShown_ = false;
        showProductFields(true);
        applyNanoFields();
        CB_7050->setCurrentIndex(CB_7050->count() > 0 ? 0 : -1);
        // A cleared form stands for a product, which has no parent.
        series().parentMat = 0;
    };
    // A product or an ingredient decides which fields are there before the
    // values are shown.
    c.beforeShow = [this] {
        // This and the next line rely on shown() already naming the material about to be
        // displayed: the first compares it with the end of the list, the second takes from it
        // which fields to show.
        dropUnnamedNewProduct();
        // The row is null when the number belongs to no material, and the fields then stay as they
        // are.
        if (const TMaterialsData* m = cycle.row(cycle.shown())) {
            ingredientShown_ = m->mST_7011_INGREDIENT != 0;
            showProductFields(!ingredientShown_);
        }
    };
    c.showExtra = [this](TMaterialsData& m) { shown7000(m); };
    c.pasteExtra = [this](const TMaterialsData& m) { pasted7000(m); };
    c.cancelAtZero = [this] { load_7000(); };

    using F = CycleField<TMaterialsData>;
    using M = TMaterialsData;
    auto code = [](QComboBox* combo, const CodeList& list, int M::*member) {
        return cycleField(codeIo(combo, list, CodeRead::ByItemData), member);
    };
    // The product form shows the fields it asks for.
    FieldIo form = codeIo(CB_7030, codes7030, CodeRead::ByItemData);
    // Replaces the plain showing of the code, so that the fields depending on the product form
    // appear together with it, also when a stored material is shown and CB_7030Select does not
    // run.
    form.show = [this](const QString& stored) {
        selectCode(CB_7030, codes7030, stored);
        applyProductForm(chosenCode(CB_7030));
    };
    // Every show sets the nanomaterial fields: a product shown after
    // another one would otherwise keep its OECD and density fields.
    FieldIo nano = yesNoIo(RB_7014_yes, RB_7014_no);
    // The original function is copied into the capture first. Calling nano.show from inside would
    // otherwise reach the replacement itself. The buttons have to be set before the two calls
    // below, which read them.
    nano.show = [this, show = nano.show](const QString& stored) {
        show(stored);
        applyNanoFields();
        setNanoTypeTag();
    };
    FieldIo cas = textIo(ME_7021);
    // Reads the number in the form in which it is stored, even when the field has not been left
    // yet and still shows the digits as typed.
    cas.read = [this] { return casOf(ME_7021); };
    // Ingredients share their product's code, none (NULL) included.
    F productCode = cycleField<M>(
        codeIo(CB_7050, codes7050, CodeRead::ByItemData),
        [](const M& m) { return QString::number(m.mST_7050_PROD_CODE); },
        [](M& m, const QString& t) {
            // The combo is hidden for an ingredient and its content is ignored. The ingredient
            // gets the code when it is added and again by setSecret at each commit of its product.
            if (m.mST_7011_INGREDIENT == 0)
                m.mST_7050_PROD_CODE = CycleValue<int>::value(t);
        },
        false);
    // A paste leaves the names and the product code.
    c.fields = {
        cycleField(form, &M::mST_7030_PRODFORM),
        cycleField(yesNoIo(RB_7010_yes, RB_7010_no), &M::mST_7010_PURE),
        cycleField(nano, &M::mST_7014_NANO_YN),
        F{textIo(E_7016), &M::mST_7016_PRODNAME, false},
        F{textIo(E_7019), &M::mST_7019_NOTATION, false},
        productCode,
        F{textIo(E_7017), &M::mST_7017_TRADENAME},
        F{textIo(E_7018), &M::mST_7018_PRODVERSION},
        F{textIo(E_7020), &M::mST_7020_PRODUCER},
        F{cas, &M::mST_7021_CAS},
        code(CB_7023, codes7023, &M::mST_7023_OECD),
        code(CB_7024, codes7024, &M::mST_7024_KIND_DENS),
        F{textIo(XE_7025), &M::mST_7025_DENSITY},
        code(CB_7026, codes7026, &M::mST_7026_DENSITY_UNIT),
        code(CB_7031, codes7031, &M::mST_7031_VISCOSITY),
        code(CB_7032, codes7032, &M::mST_7032_DUSTINESS_CAT),
        code(CB_7035, codes7035, &M::mST_7035_DUST_MEAS_SYSTEM),
        F{textIo(XE_7036), &M::mST_7036_DUSTINESS_MEAS},
        code(CB_7037, codes7037, &M::mST_7037_DUSTINESS_UNIT),
        code(CB_7040, codes7040, &M::mST_7040_MOISTURE_CONT),
        F{textIo(XE_7041), &M::mST_7041_MOLMASS},
        F{textIo(XE_7045), &M::mST_7045_BET},
        code(CB_7046, codes7046, &M::mST_7046_BET_UNIT),
        F{textIo(XE_7060), &M::mST_7060_CONC},
        code(CB_7061, codes7061, &M::mST_7061_CONC_UNIT),
        F{textIo(XE_7080), &M::mST_7080_PARTICLE},
        F{textIo(XE_7082), &M::mST_7082_VSPEZ_AREA},
        // Unanswered stays unanswered (-1, stored as NULL).
        cycleField(indexIo(RG_7086), &M::mST_7086_COATING_YN),
        cycleField(indexIo(RG_7088), &M::mST_7088_DOPING_YN),
        F{textIo(M_7090), &M::mST_7090_REMARKS},
    };
}

// Commits the product shown and then appends an empty ingredient below it. The commit comes first
// because the ingredient needs the product's id and its node. Each later step checks what it needs
// and returns without appending when it is missing, for example when current_ is the root or an
// ingredient.
void MaterialsPage::SB_7000_Add_ingredientClick()
{
    if (E_7016->text().trimmed().isEmpty()) {
        meldung(message(38), 1, 0, 0, 3);
        colourBox(GB_Material_Confidential, kConfidentialColour);
        GB_Material_Confidential->setTitle(QStringLiteral("No transfer to KELPO Central Server"));
        return;
    }
    colourBox(GB_Material_Confidential, kIngredientBoxColour);
    GB_Material_Confidential->setTitle(QString());
    SB_OK_7000Click(SB_7000_Add_ingredient);
    L_Material_Information->setProperty("tag", 80088);
    retranslate();

    TSeriesState& s = series();
    TMaterialsList& list = s.liste_Materials;
    if (list.empty() || list.back()->mST_7007_PRODUCTID == 0)
        return;
    TreeModel& tree = *Tree_7000_Materials->model();
    if (!current_ || current_ == tree.root())
        return;
    // The material is found by the node's tag, its node below by the text. The commit above may
    // have renamed the product, and both sides carry the new text by now.
    TMaterialsData* product = TMaterialsData::findmaterial(current_->tag(), list);
    if (!product || product->mST_7011_INGREDIENT != 0)
        return;
    TreeNode* productNode = TMaterialsData::findMaterialsNode(tree, product->mNodeText);
    if (!productNode)
        return;
    // Kept in the series as well as in the new row, so that save can replace it if the product is
    // renumbered.
    s.parentMat = product->mST_7007_PRODUCTID;
    const int code = product->mST_7050_PROD_CODE;
    TMaterialsData* m = appendMaterial(1, s.parentMat);
    if (!m)
        return;
    // The row was appended past the cycle's own appendRow, so the cycle is told about it here.
    cycle.noteAppended(m);
    // The ingredient starts with its product's code, since the cycle does not write this member
    // for ingredients.
    m->mST_7050_PROD_CODE = code;
    m->mNodeText = nodeText(m->mLfdnr, kIngredientDashes);
    TreeNode* node = addMaterialNode(productNode, m->mNodeText, m->mLfdnr, true);
    selectOnly(node);
    current_ = node;
    // Counted after the new node was added, so it includes the ingredient. The product pointer is
    // still good, because appending a row does not move the other materials.
    product->mST_7071_CHILD_COUNT = productNode->childCount();
    // Sets the number without a show: the new row has no values yet, and the form is cleared and
    // switched to the ingredient fields by the lines below.
    cycle.setNumber(m->mLfdnr);
    P_ingredient->hide();

    clear_7000();
    // Has to be set before applyNanoFields, which would otherwise show the product's OECD class
    // and density again.
    ingredientShown_ = true;
    showProductFields(false);
    applyNanoFields();
}

void MaterialsPage::dropUnnamedNewProduct()
{
    // New appended the product with its node; left without a name it was
    // never stored and never will be, so neither stays behind.
    TMaterialsList& list = series().liste_Materials;
    // Only the last row can be dropped, and only a product without a name that is not the one
    // shown. With 4 materials and an unnamed fourth, going to number 3 removes it, while staying
    // on 4 keeps it. As it is the last, the numbers of the others remain right.
    if (list.empty() || list.back()->mST_7011_INGREDIENT != 0 || !list.back()->mST_7016_PRODNAME.isEmpty() ||
        cycle.shown() == int(list.size()))
        return;
    TreeModel& tree = *Tree_7000_Materials->model();
    if (TreeNode* node = TMaterialsData::findMaterialsNode(tree, list.back()->mNodeText)) {
        // Set before the node is removed, so that current_ does not point to a deleted node.
        if (current_ == node)
            current_ = tree.root();
        tree.remove(node);
    }
    // The row goes after its node, because the node is looked up by the row's text.
    list.pop_back();
}

// Makes the node current and offers the adding of ingredients at level 1. It does not change the
// form; Tree_7000_MaterialsClickShape does that.
void MaterialsPage::Tree_7000_MaterialsSelectShape(TreeNode* node)
{
    if (!node)
        return;
    current_ = node;
    P_ingredient->setVisible(node->level() == 1);
}

void MaterialsPage::Tree_7000_MaterialsClickShape(TreeNode* node)
{
    if (!node)
        return;
    current_ = node;
    if (node == Tree_7000_Materials->root())
        return;
    // A tag that belongs to no material in the list leaves the form as it is.
    if (TMaterialsData* m = TMaterialsData::findmaterial(node->tag(), series().liste_Materials))
        zeige_7000(m);
}

// The pure substance answer has no fields of its own; it changes the label of the nanomaterial
// type and nothing else.
void MaterialsPage::RB_7010_yesClick()
{
    setNanoTypeTag();
}

void MaterialsPage::RB_7010_noClick()
{
    setNanoTypeTag();
}

// The fields and the label both follow the button, which is already switched when clicked arrives.
// The ingredient button is shown again for a node directly below the root.
void MaterialsPage::RB_7014_yesClick()
{
    applyNanoFields();
    setNanoTypeTag();
    if (current_ && current_->level() == 1)
        P_ingredient->show();
}

void MaterialsPage::RB_7014_noClick()
{
    applyNanoFields();
    setNanoTypeTag();
    if (current_ && current_->level() == 1)
        P_ingredient->show();
}

QString MaterialsPage::websiteFailure()
{
    return QStringLiteral("Website could not be opened!");
}

void MaterialsPage::SP_Substance_LinkClick()
{
    // Without a session the address is empty, fails the test below and ends in the message.
    const QString address = Session ? Session->Substance_Url.trimmed() : QString();
    // Strict parsing makes a malformed address invalid, where the tolerant mode would try to
    // repair it.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only web pages: a setting must not start a program or open a file.
    const bool web = url.isValid() && !url.host().isEmpty() &&
                     (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (!web || !openDocument(url.toString()))
        showMessage(websiteFailure(), 1, 2);
}

} // namespace kelpo
