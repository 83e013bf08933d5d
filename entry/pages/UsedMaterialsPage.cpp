#include "entry/pages/UsedMaterialsPage.h"

#include "controls/TAlignStringGrid.h"
#include "controls/TXEdit.h"
#include "core/MaterialsData.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/GridLayout.h"
#include "entry/pages/PageForm.h"
#include "platform/FormatSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {

namespace {

QLineEdit* shownOnly(QWidget* parent, const char* name)
{
    auto* e = control<QLineEdit>(parent, name);
    e->setReadOnly(true);
    return e;
}

QString amountText(double amount)
{
    if (!TUsedMaterialData::hasAmount(amount))
        return QString();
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
    SP_New_5300 = makeButton(in, "SP_New_5300", QStringLiteral("New"), 80052);
    SB_Left_5300 = makeButton(in, "SB_Left_5300", QStringLiteral("<"));
    SB_Right_5300 = makeButton(in, "SB_Right_5300", QStringLiteral(">"));
    v->addWidget(buttonBar(in, {L_5300_lfdnr, SP_New_5300, SB_Left_5300, SB_Right_5300}));

    auto* fields = new QWidget(in);
    FieldGrid g(fields, 2, FieldGrid::Beside);
    L_Activity_5300 = makeLabel(fields, "L_Activity_5300", QStringLiteral("Activity"), 0, true);
    auto* act = new QWidget(fields);
    auto* ha = new QHBoxLayout(act);
    ha->setContentsMargins(0, 0, 0, 0);
    CB_Activity_5300 = control<TComboBox>(act, "CB_Activity_5300");
    E_Activity_5300 = shownOnly(act, "E_Activity_5300");
    E_AID = shownOnly(act, "E_AID");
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
    SB_Addto_5300->hide();
    v->addWidget(buttonBar(in, {SB_Add_Material, SB_Refresh_Material, SB_Delete_Material, SB_Addto_5300}));

    ASG_5300 = control<TAlignStringGrid>(in, "ASG_5300");
    ASG_5300->setMinimumHeight(160);
    ASG_5300->setRowCount(2);
    v->addWidget(ASG_5300, 1);
}

TUsedMaterialList* UsedMaterialsPage::shownGroup() const
{
    const TUsedMaterialGroups& groups = series().liste_usedmaterialgroup;
    const int n = labelNumber(L_5300_lfdnr);
    return n >= 1 && n <= int(groups.size()) ? groups[n - 1].get() : nullptr;
}

void UsedMaterialsPage::load_5300()
{
    TSeriesState& s = series();
    clear_5300();
    translateGroup(this, 5300);

    GridLayout layout;
    layout.defaultRowHeight = 40;
    layout.columns = {GridColumn::share(0.07, L_5310),      GridColumn::share(0.07, L_7014_5300),
                      GridColumn::share(0.20, L_7017_5300), GridColumn::share(0.08, L_7007_5300),
                      GridColumn::share(0.12, L_7030_5300), GridColumn::share(0.14, L_7010_5300),
                      GridColumn::share(0.10, L_5333),      GridColumn::share(0.08, L_5320),
                      GridColumn::share(0.09, QString()).keepingHeader()};
    layout.apply(*ASG_5300);
    ASG_5300->setRowCount(2);

    const CodeList usedAs = loadFieldCodes(services(), 5310);
    fillObjectCombo(CB_5310, usedAs, CodeListChoice::Default);
    const CodeList units = loadUnitCodes(services(), 5321);
    fillObjectCombo(CB_5321, units, CodeListChoice::Default);
    CB_7016_5300->clear();
    for (const auto& m : s.liste_Materials)
        if (m->mST_7011_INGREDIENT == 0 && !m->mST_7016_PRODNAME.isEmpty())
            CB_7016_5300->addItem(m->mST_7016_PRODNAME, QString::number(m->mST_7007_PRODUCTID));
    CB_7016_5300->setCurrentIndex(-1);

    s.liste_usedmaterialgroup.clear();
    s.liste_usedmaterials.clear();
    if (auto groups = TUsedMaterialData::load_usedMaterial(s.messserieNr.toInt()))
        s.liste_usedmaterialgroup = std::move(*groups);
    const int count = int(s.liste_usedmaterialgroup.size());
    if (count == 0) {
        L_5300_lfdnr->setText(QStringLiteral("0"));
        fill_activity_combos();
        return;
    }
    const int n = s.lfdNrRelationTree >= 1 && s.lfdNrRelationTree <= count ? s.lfdNrRelationTree : 1;
    L_5300_lfdnr->setText(QString::number(n));
    TUsedMaterialList& group = *s.liste_usedmaterialgroup[n - 1];
    if (group.empty())
        return;

    zeige_5300_material(group.front().get());
    // The lists of the materials page, which the opening loads first.
    const CodeList nano(services().codeList(7014));
    const CodeList form(services().codeList(7030));
    const CodeList pure(services().codeList(7010));
    auto setKnown = [this](int col, int row, const QString& text) {
        if (!text.isEmpty())
            ASG_5300->setCells(col, row, text);
    };
    int row = 1;
    for (const auto& line : group) {
        setKnown(0, row, usedAs.textOfCode(QString::number(line->mST_5310_USED_AS)));
        const TMaterialsData* m = nullptr;
        for (const auto& mat : s.liste_Materials)
            if (mat->mST_7007_PRODUCTID == line->mST_5307_PRO) {
                m = mat.get();
                break;
            }
        if (!m)
            continue;
        setKnown(1, row, nano.textOfCode(QString::number(m->mST_7014_NANO_YN)));
        ASG_5300->setCells(2, row, m->mST_7016_PRODNAME);
        ASG_5300->setCells(3, row, QString::number(m->mST_7007_PRODUCTID));
        setKnown(4, row, form.textOfCode(QString::number(m->mST_7030_PRODFORM)));
        setKnown(5, row, pure.textOfCode(QString::number(m->mST_7010_PURE)));
        ASG_5300->setCells(6, row, QString::number(m->mcountofingredients));
        ASG_5300->setCells(7, row, amountText(line->mST_5320_AMOUNT_USED));
        setKnown(8, row, units.textOfCode(QString::number(line->mST_5321_AMOUNT_UNIT)));
        ASG_5300->setRowCount(ASG_5300->RowCount() + 1);
        ++row;
    }
}

TabSave UsedMaterialsPage::save(QObject*)
{
    const TSeriesState& s = series();
    if (s.liste_usedmaterialgroup.empty())
        return TabSave::Nothing;
    return TUsedMaterialData::save_usedMaterial(s.liste_usedmaterialgroup, s.messserieNr.toInt())
               ? TabSave::Saved
               : TabSave::Failed;
}

} // namespace kelpo
