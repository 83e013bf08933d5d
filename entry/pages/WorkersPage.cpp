#include "entry/pages/WorkersPage.h"

#include "controls/TAlignStringGrid.h"
#include "controls/TRadioGroup.h"
#include "core/TreeModel.h"
#include "core/TreeView.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/PageForm.h"

#include <QLabel>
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

    auto* fields = new QWidget(this);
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
    M_8022->setReadOnly(true);
    g.add(nullptr, M_8022, 2);
    L_8030 = makeLabel(fields, QStringLiteral("L_8030"), QStringLiteral("Trained"), 8030);
    CB_8030 = makeCombo(fields, "CB_8030", 8030);
    g.add(L_8030, CB_8030);
    g.newLine();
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
    L_G_8000->hide();
    ASG_8000->hide();
    v->addWidget(L_G_8000);
    v->addWidget(ASG_8000, 1);
}

GridLayout WorkersPage::asgLayout() const
{
    GridLayout l;
    l.columns = {GridColumn::id(),
                 GridColumn::id(),
                 GridColumn::share(0.3, L_8020),
                 GridColumn::share(0.345, L_8021),
                 GridColumn::share(0.345, L_8022),
                 GridColumn::id(),
                 GridColumn::id()};
    l.defaultRowHeight = qRound(double(XE_8020->height()));
    l.headerRowHeight = l.defaultRowHeight;
    return l;
}

void WorkersPage::init_8000()
{
    translateGroup(this, 8000);
    fillCombo(CB_8030, loadFieldCodes(services(), 8030), CodeListChoice::Default);
    const std::pair<TRadioGroup*, int> groups[] = {
        {RG_8032, 8032}, {RG_8052, 8052}, {RG_8056, 8056}, {RG_8057, 8057}, {RG_8058, 8058}};
    for (const auto& [group, field] : groups)
        loadRadioCodes(group, services(), field);
}

void WorkersPage::load()
{
    if (needsInit(CB_8030))
        init_8000();
    clear_8000();
    auto read = series().worker->getworker(series().messserieNr.toInt());
    series().liste_workers = read ? std::move(*read) : TworkerList();
    fill_ASG_8000();

    TreeModel& tree = *services().navigationTree().model();
    TTreeMaker& maker = *series().treemaker;
    if (!series().liste_workers.empty()) {
        ASG_8000DblClick();
        fill_CB_5808();
        if (TreeNode* node = maker.findNodebyTag(tree, TTreeMaker::kWorkers))
            maker.addWorkerChild(tree, node);
    } else {
        L_8000_LfdNr->setText(QStringLiteral("0"));
        maker.removeWorkerExp(tree);
    }
}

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
    if (series().liste_workers.empty())
        return TabSave::Nothing;
    if (series().worker->saveworker(series().liste_workers))
        return TabSave::Saved;
    if (sender && sender->objectName() == QLatin1String("SB_Speichern"))
        load();
    return TabSave::Failed;
}

} // namespace kelpo
