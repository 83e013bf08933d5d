#include "entry/pages/MaterialsPage.h"

#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "core/MaterialsData.h"
#include "core/TreeModel.h"
#include "core/TreeView.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/PageForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {

namespace {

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
    value->setParent(w);
    unit->setParent(w);
    h->addWidget(value, 1);
    h->addWidget(unit, 1);
    return w;
}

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

void colourLabel(QLabel* l, int windowsValue)
{
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, windowsColour(windowsValue));
    l->setPalette(p);
}

} // namespace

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
    P_ingredient = control<QFrame>(in, "P_ingredient");
    auto* hi = new QHBoxLayout(P_ingredient);
    hi->setContentsMargins(0, 0, 0, 0);
    SB_7000_Add_ingredient = makeButton(P_ingredient, "SB_7000_Add_ingredient", QStringLiteral("Add ingredient"));
    hi->addWidget(SB_7000_Add_ingredient);
    v->addWidget(buttonBar(in, {L_7002_Lfdnr, SB_OK_7000, SB_7000_New_Material, SB_Left_7000, SB_Right_7000,
                                SB_copy_clipboard_7000, SB_paste_clipboard_7000, P_ingredient}));

    L_Material_Information = makeLabel(in, "L_Material_Information", QStringLiteral("Product"), 80081, true);
    L_Nano_Type = makeLabel(in, "L_Nano_Type", QStringLiteral("Nanomaterial, pure"), 80086, true);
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
    ME_7021->setInputMask(QStringLiteral("9999999-99-9;_"));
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
    for (TXEdit* e : {XE_7025, XE_7036, XE_7041, XE_7045, XE_7060, XE_7080, XE_7082})
        e->setEing_Art(TXEdit::vReal);
    L_7090 = makeLabel(fields, "L_7090", QStringLiteral("Remarks"), 7090, true);
    M_7090 = makeMemo(fields, "M_7090", 7090, 60);
    g.addWide(L_7090);
    g.addWide(M_7090);
    g.finish();
    v->addWidget(fields, 1);
}

void MaterialsPage::load_7000()
{
    TSeriesState& s = series();
    s.indexmaterial_copy.clear();
    SB_paste_clipboard_7000->setEnabled(false);
    colourLabel(L_Nano_Type, kLabelColour);
    colourLabel(L_Material_Information, kLabelColour);
    translateGroup(this, 7000);

    for (QWidget* w : std::initializer_list<QWidget*>{L_7031, CB_7031, L_7032, CB_7032, L_7035, CB_7035, L_7036,
                                                      XE_7036, CB_7037, L_7040, CB_7040, L_7060, XE_7060, CB_7061,
                                                      ME_7021, L_7021})
        w->hide();

    for (int field : {7010, 7011, 7014})
        loadFieldCodes(services(), field);
    for (auto [combo, field] : {std::pair{CB_7023, 7023}, {CB_7024, 7024}, {CB_7030, 7030}, {CB_7031, 7031},
                                {CB_7032, 7032}, {CB_7035, 7035}, {CB_7040, 7040}, {CB_7050, 7050}})
        fillObjectCombo(combo, loadFieldCodes(services(), field), CodeListChoice::Default);
    for (auto [combo, field] : {std::pair{CB_7026, 7026}, {CB_7037, 7037}, {CB_7046, 7046}, {CB_7061, 7061}})
        fillObjectCombo(combo, loadUnitCodes(services(), field), CodeListChoice::Default);
    for (auto [group, field] : {std::pair{RG_7086, 7086}, {RG_7088, 7088}})
        loadRadioCodes(group, services(), field);

    RB_7010_yes->setChecked(true);
    RB_7010_yesClick();
    RB_7014_yes->setChecked(true);

    s.liste_Materials.clear();
    if (auto list = TMaterialsData::loadmaterials(s.messserieNr.toInt()))
        s.liste_Materials = std::move(*list);
    s.runMat = 0;
    TreeModel& tree = *Tree_7000_Materials->model();
    TreeNode* root = tree.root();
    tree.removeChildren(root);

    for (auto& m : s.liste_Materials) {
        const QString text = QLatin1Char('[') + QString::number(m->mLfdnr) + QStringLiteral("] ") +
                             m->mST_7016_PRODNAME;
        m->mNodeText = text;
        TreeNode* parent = root;
        if (m->mST_7011_INGREDIENT != 0) {
            // An ingredient whose product is not earlier in the list stays
            // visible under the root.
            if (const TMaterialsData* product = TMaterialsData::findparent(m->mST_7012_PARENT, s.liste_Materials))
                if (TreeNode* n = TMaterialsData::findMaterialsNode(tree, product->mNodeText))
                    parent = n;
        }
        TreeNode* node = tree.addChild(parent, text);
        TreeNodeFormat f = parent->format();
        f.autoSize = root->format().autoSize;
        f.width = root->format().width;
        f.height = root->format().height;
        f.gradient = TreeNodeFormat::Gradient::Vertical;
        f.gradientStart = f.gradientEnd =
            windowsColour(m->mST_7011_INGREDIENT != 0 ? kIngredientColour : kProductColour);
        node->setFormat(f);
        node->setTag(m->mLfdnr);
        tree.select(node);
    }

    for (int i = 1; i < tree.count(); ++i) {
        TreeNode* n = tree.node(i);
        if (TMaterialsData* m = TMaterialsData::findmaterial(n->tag(), s.liste_Materials))
            m->mcountofingredients = n->childCount();
    }

    TreeModel& nav = *services().navigationTree().model();
    if (s.liste_Materials.empty()) {
        clear_7000();
        s.treemaker->removeUsedMaterial(nav);
        L_7002_Lfdnr->setText(QStringLiteral("0"));
        return;
    }
    if (root->childCount() > 0)
        s.treemaker->addMaterialChilds(nav);
    L_7002_Lfdnr->setText(QString::number(s.liste_Materials.front()->mLfdnr));
    zeige_7000(s.liste_Materials.front().get());
}

TabSave MaterialsPage::save(QObject*)
{
    const TMaterialsList& list = series().liste_Materials;
    if (list.empty())
        return TabSave::Nothing;
    return TMaterialsData::savematerials(list) ? TabSave::Saved : TabSave::Failed;
}

} // namespace kelpo
