/*
 * Shows and edits the measured values of one sample at a time. The number in
 * L_LFDNR_FirstOrder_9000 selects the entry of liste_Samples; load_9000 prepares the template and
 * the manager, then zeige_9000 reads that sample's rows into liste_TEM and build_VID_panels makes
 * panels of them. Edits travel the other way: SB_OK_9000Click rebuilds liste_TEM from the panels,
 * and save writes it only if it differs from the image kept by zeige_9000. Moving to another
 * sample therefore has to commit and save first, since showing a sample replaces the list. The
 * sample's files are left to filesSG, which works on the widgets made by buildFiles.
 */
#include "entry/pages/AnalysisPage.h"

#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "core/ConcentrationCalc.h"
#include "core/SampleData.h"
#include "core/Tem.h"
#include "core/Uebersetzer.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/FileAttachments.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"
#include "entry/pages/ValuePanel.h"
#include "entry/pages/Vid_Panel.h"
#include "entry/pages/ScrollBoxSteps.h"
#include "pickers/FANALYTICAL_CLASS.h"
#include "pickers/Fchemical_CLASS.h"
#include "platform/Abort.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <optional>

namespace kelpo {

namespace {


// The next control after w that takes the focus by Tab.
void focusNextAfter(QWidget* w)
{
    // The focus chain is a ring, so coming back to w means that no other control qualified; the
    // focus then stays where it is.
    for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
}

} // namespace

AnalysisPage::AnalysisPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                           QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);

    L_Samples_9000 = makeLabel(this, "L_Samples_9000", QStringLiteral("Sample"), 0, true);
    CB_Samples_9000 = control<TComboBox>(this, "CB_Samples_9000");
    CB_Samples_9000->setMinimumWidth(240);
    L_LFDNR_FirstOrder_9000 = makeLabel(this, "L_LFDNR_FirstOrder_9000", QStringLiteral("0"), 0, true);
    L_LFDNR_FirstOrder_9000->hide();
    SB_Order_Down_9000 = makeButton(this, "SB_Order_Down_9000", QStringLiteral("<"));
    SB_Order_Up_9000 = makeButton(this, "SB_Order_Up_9000", QStringLiteral(">"));
    SB_OK_9000 = makeButton(this, "SB_OK_9000", QStringLiteral("OK"), 80901);
    SB_VID_Add = makeButton(this, "SB_VID_Add", QStringLiteral("Add values"));
    SB_Close_All = makeButton(this, "SB_Close_All", QStringLiteral("Close all"));
    SB_Open_All = makeButton(this, "SB_Open_All", QStringLiteral("Open all"));
    SB_Open_All->hide();
    v->addWidget(buttonBar(this, {L_Samples_9000, CB_Samples_9000, L_LFDNR_FirstOrder_9000, SB_Order_Down_9000,
                                  SB_Order_Up_9000, SB_OK_9000, SB_VID_Add, SB_Close_All, SB_Open_All}));

    auto* body = new QHBoxLayout;
    v->addLayout(body, 1);
    ScrollBox1 = control<QScrollArea>(this, "ScrollBox1");
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setWidget(new QWidget);
    P_Value_0 = new TValuePanel(0, ScrollBox1->widget());
    // Without tracking, mouse moves would arrive only while a button is held. The filter sits on
    // the viewport because a scroll area gets its mouse events there; eventFilter compares against
    // the same widget.
    ScrollBox1->viewport()->setMouseTracking(true);
    ScrollBox1->viewport()->installEventFilter(this);
    stepScrollBox(ScrollBox1);
    body->addWidget(ScrollBox1, 3);
    buildFiles(this);
    body->addWidget(P_9000_Datei, 1);
    // The manager is given ScrollBox1 and P_Value_0, so both have to exist by now.
    newManager();

    // `activated` is sent for a choice by the user only, not for setCurrentIndex. showPosition and
    // the reset after a failed save can thus move the combo without starting another save.
    connect(CB_Samples_9000, &QComboBox::activated, this, [this] { CB_Samples_9000Change(); });
    connect(SB_Order_Up_9000, &QToolButton::clicked, this, [this] { SB_Order_Up_9000Click(); });
    connect(SB_Order_Down_9000, &QToolButton::clicked, this, [this] { SB_Order_Down_9000Click(); });
    connect(SB_OK_9000, &QToolButton::clicked, this, [this] { SB_OK_9000Click(SB_OK_9000); });
    connect(SB_VID_Add, &QToolButton::clicked, this, [this] { SB_VID_AddClick(); });
    connect(SB_Close_All, &QToolButton::clicked, this, [this] { SB_Close_AllClick(); });
    connect(SB_Open_All, &QToolButton::clicked, this, [this] { SB_Open_AllClick(); });

    // The controls are handed over as plain pointers, so buildFiles must have created them before
    // this point.
    filesSG = new FileAttachments(this, series, services,
                                  {QStringLiteral("SG"), L_9090, LB_9014, SB_9014, P_9014, XE_9014, M_9014,
                                   RG_2540_4, Sp_9012_1, Sp_9012_2, Sp_9012_3, Sp_9012_4});
    filesSG->setPreviewArea(P_9000_Datei, P_9000_Datei_1);
    // Without a sample shown there is no id to attach a file to, and nullopt says so instead of an
    // empty id.
    filesSG->markForAdd = [this]() -> std::optional<QString> {
        const QString sid = shownSampleId();
        return sid.isEmpty() ? std::nullopt : std::optional<QString>(sid);
    };
    refillSampleFiles = [this](AnalysisPage&) { filesSG->showSample(shownSampleId()); };
}

QHash<QString, QString> AnalysisPage::partIdentities() const
{
    // A value is the one of its sample and its substance.
    QHash<QString, QString> out;
    const QString sample = shownSampleId();
    // Number 0 is the template, which stands for no value. A panel of substance 1234 in sample 57
    // gets the identity "57/1234".
    for (const TValuePanel* panel : findChildren<TValuePanel*>())
        if (panel->number() > 0)
            out.insert(panel->objectName(), sample + QLatin1Char('/') + QString::number(panel->vdeCode()));
    if (const QString id = filesSG->shownIdentity(); !id.isEmpty())
        out.insert(filesSG->controls().preview->objectName(), id);
    return out;
}

EntryPage::PartProof AnalysisPage::partProof(const QString& part) const
{
    return part == filesSG->controls().preview->objectName() ? PartProof::Row : PartProof::Fields;
}

void AnalysisPage::showParts(const QHash<QString, QString>& read)
{
    // Only the entry of the file preview is used here; entries for value panels are passed over.
    if (const auto it = read.constFind(filesSG->controls().preview->objectName()); it != read.constEnd())
        filesSG->showStored(*it);
}

QString AnalysisPage::partCaption(const QString& part) const
{
    if (part == filesSG->controls().preview->objectName())
        return filesSG->shownCaption();
    const auto* panel = findChild<TValuePanel*>(part);
    // An unknown name and the template (number 0) both give an empty caption.
    if (!panel || panel->number() <= 0)
        return QString();
    // Built up piece by piece, for example "Value 2", then "Value 2 (Dust)", then "Value 2 (Dust)
    // of sample [1] A7". A part without text is left out together with its brackets or words.
    QString name = QStringLiteral("Value %1").arg(panel->number());
    if (const QString title = panel->L_Value->text().simplified(); !title.isEmpty())
        name += QStringLiteral(" (") + title + QLatin1Char(')');
    if (const QString sample = CB_Samples_9000->currentText().trimmed(); !sample.isEmpty())
        name += QStringLiteral(" of sample ") + sample;
    return name;
}

QString AnalysisPage::shownSampleId() const
{
    const TSeriesState& s = series();
    // The label counts from 1 and the list from 0: with three samples, 3 reads index 2, while 0
    // and 4 both mean that no sample is shown.
    const int n = labelNumber(L_LFDNR_FirstOrder_9000);
    if (n < 1 || n > int(s.liste_Samples.size()))
        return QString();
    return QString::number(s.liste_Samples[size_t(n - 1)]->mST_3003_SID);
}

// Defined here and not in the header, because destroying the unique_ptr vid_ needs the complete
// type TVid_Panel, which the header only declares.
AnalysisPage::~AnalysisPage() = default;

void AnalysisPage::buildFiles(QWidget* parent)
{
    P_9000_Datei = control<QFrame>(parent, "P_9000_Datei");
    auto* v = new QVBoxLayout(P_9000_Datei);
    v->setContentsMargins(0, 0, 0, 0);

    P_9012 = control<QFrame>(P_9000_Datei, "P_9012");
    auto* bar = new QVBoxLayout(P_9012);
    bar->setContentsMargins(0, 0, 0, 0);
    L_9090 = makeLabel(P_9012, "L_9090", QStringLiteral("Files"), 9090, true);
    SB_9014 = makeButton(P_9012, "SB_9014", QStringLiteral("Add"));
    bar->addWidget(buttonBar(P_9012, {L_9090, SB_9014}));
    LB_9014 = control<QListWidget>(P_9012, "LB_9014");
    bar->addWidget(LB_9014, 1);
    // load_9000 hides LB_9014; this stretch can then take the free height, so that the button bar
    // stays at the top.
    bar->addStretch(0);
    v->addWidget(P_9012, 1);

    P_9000_Datei_1 = control<QFrame>(P_9000_Datei, "P_9000_Datei_1");
    auto* pv = new QVBoxLayout(P_9000_Datei_1);
    pv->setContentsMargins(0, 0, 0, 0);
    P_9014 = control<QFrame>(P_9000_Datei_1, "P_9014");
    FieldGrid g(P_9014, 1, FieldGrid::Beside);
    XE_9014 = control<TXEdit>(P_9014, "XE_9014");
    XE_9014->setMaxLength(20);
    // Lets eventFilter see the field lose the focus, which is what leads to XE_9014Exit.
    XE_9014->installEventFilter(this);
    L_BEZ_9012 = makeLabel(P_9014, "L_BEZ_9012", QStringLiteral("Short name"), 0, true);
    g.add(L_BEZ_9012, XE_9014);
    M_9014 = makeMemo(P_9014, "M_9014", 0, 50);
    QLabel* remark = makeLabel(P_9014, "L_9014_Remark", QStringLiteral("Remark"), 0, true);
    g.add(remark, M_9014);
    L_2540_4 = makeLabel(P_9014, "L_2540_4", QStringLiteral("Confidentiality"), 0, true);
    RG_2540_4 = control<TRadioGroup>(P_9014, "RG_2540_4");
    g.add(L_2540_4, RG_2540_4);
    // Messages name the fields by their captions.
    L_BEZ_9012->setBuddy(XE_9014);
    remark->setBuddy(M_9014);
    L_2540_4->setBuddy(RG_2540_4);
    Sp_9012_1 = makeButton(P_9014, "Sp_9012_1", QStringLiteral("Save"));
    Sp_9012_2 = makeButton(P_9014, "Sp_9012_2", QStringLiteral("Delete"));
    Sp_9012_3 = makeButton(P_9014, "Sp_9012_3", QStringLiteral("Close"));
    Sp_9012_4 = makeButton(P_9014, "Sp_9012_4", QStringLiteral("Open"));
    g.addWide(buttonBar(P_9014, {Sp_9012_1, Sp_9012_2, Sp_9012_3, Sp_9012_4}));
    pv->addWidget(P_9014);
    // Starts closed, and is closed again by load_9000 and zeige_9000, so that a preview does not
    // outlast the sample it belongs to.
    P_9000_Datei_1->hide();
    v->addWidget(P_9000_Datei_1);
}

QWidget* AnalysisPage::valuePanelHost() const
{
    return ScrollBox1->widget();
}

void AnalysisPage::newManager()
{
    // Assigning destroys the previous manager and its connections with it, which is why the
    // signals and both callbacks are attached again on each call. The basic data table stays owned
    // by the series; the manager gets a plain pointer.
    vid_ = std::make_unique<TVid_Panel>(ScrollBox1, P_Value_0, series().basicDataTable.get());
    connect(vid_.get(), &TVid_Panel::analysisMethodClicked, this,
            [this](TValuePanel* p) { SB_Analysis_methodClick(p); });
    connect(vid_.get(), &TVid_Panel::methodEnterPressed, this, [this](TValuePanel* p) { XE_9010_KeyPress(p); });
    vid_->confirmDelete = [this](int n) { return confirmValueDelete(n); };
    vid_->afterDelete = [this] { valueDeleted(); };
}

void AnalysisPage::valueDeleted()
{
    // Stored at once, as the toolbar's Delete stores; a refused save has
    // said why and leaves the value deleted on the page until the next one.
    try {
        // The sender is the page and not SB_OK_9000, so a text that is too long ends the commit
        // with SilentAbort before anything is saved.
        commitAndSave(this);
    } catch (const SilentAbort&) {
    }
}

TSampleData* AnalysisPage::shownSample() const
{
    // The pointer returned still belongs to liste_Samples and is good only as long as the series
    // keeps that entry. Callers have to expect null.
    const int n = labelNumber(L_LFDNR_FirstOrder_9000);
    const auto& samples = series().liste_Samples;
    return n >= 1 && n <= int(samples.size()) ? samples[n - 1].get() : nullptr;
}

void AnalysisPage::load_9000()
{
    TSeriesState& s = series();
    s.tem = std::make_unique<TTem>();

    // The preview of a file closed, the list of the last sample gone.
    P_9000_Datei_1->hide();
    LB_9014->clear();
    LB_9014->hide();
    s.FileList_SG.clear();

    translateGroup(this, 9000);

    // The template and the two lists are filled before any panel is built, because the panels copy
    // the template and both showRow and panelRows work with list9026_ and list9030_.
    fillRadio(RG_2540_4, loadFieldCodes(services(), 2540), CodeListChoice::Default);
    list9026_ = loadFieldCodes(services(), 9026);
    list9030_ = loadFieldCodes(services(), 9030);
    fillRadio(P_Value_0->RG_Qualitativ, list9026_, CodeListChoice::None);
    fillRadio(P_Value_0->RG_Likeli, list9030_, CodeListChoice::None);

    // Made anew only after the template has been translated and filled, and before zeige_9000 asks
    // it for panels.
    newManager();
    vid_->erzeuge_VID(sprache_aktuell);
    s.liste_TEM.clear();

    CB_Samples_9000->clear();
    // 0 is the position of "no sample". If the series has none, the method returns with it and
    // shownSample gives null.
    L_LFDNR_FirstOrder_9000->setText(QStringLiteral("0"));
    if (s.liste_Samples.empty())
        return;
    for (const auto& sample : s.liste_Samples)
        CB_Samples_9000->addItem(QLatin1Char('[') + QString::number(sample->mLfdnr) + QStringLiteral("] ") +
                                 sample->mST_3012_ORGSAMPNO);
    const int first = s.liste_Samples.front()->mLfdnr;
    L_LFDNR_FirstOrder_9000->setText(QString::number(first));
    // Positions count from 1 and combo entries from 0, so a first number of 1 selects entry 0. A
    // number outside the combo also falls back to entry 0.
    CB_Samples_9000->setCurrentIndex(first >= 1 && first <= CB_Samples_9000->count() ? first - 1 : 0);
    zeige_9000();
}

void AnalysisPage::zeige_9000()
{
    TSeriesState& s = series();
    // Hidden while the panels are exchanged; build_VID_panels shows it again as soon as there is a
    // row to fill.
    ScrollBox1->hide();
    TSampleData* sample = shownSample();
    if (!sample)
        return;

    // Flow, unit and hours go onto the template first, since each panel built further down copies
    // these labels from it.
    const TConcentrationCalc::FlowLabels labels = TConcentrationCalc::flowLabels(
        sample->mST_3040_VOL_FLOW, sample->mST_3041_VOL_FLOW_UNIT, sample->mST_3016_SAMPTIME, *s.basicDataTable,
        sprache_aktuell);
    P_Value_0->L_Volumen_Value->setText(labels.flow);
    P_Value_0->L_Volumen_Dim->setText(labels.unit);
    P_Value_0->L_Time_Value->setText(labels.hours);

    std::unique_ptr<TTemList> rows = TTem::get_TEM(s.messserieNr, QString::number(sample->mST_3003_SID), QString());
    // A null result is treated as a sample without values. Either way the rows of the sample shown
    // before are dropped here.
    s.liste_TEM = rows ? std::move(*rows) : TTemList{};
    build_VID_panels();
    // Has to come before the image is kept: panelRows numbers the rows in display order, so an
    // image taken before sorting could differ from the one save makes of untouched panels.
    vid_->sort_Liste();
    // The values as the panels show them: an untouched page writes nothing.
    s.stored.keep(&s.liste_TEM, TTem::savedImage(panelRows(*sample)));

    P_9000_Datei_1->hide();
    // The step is a std::function that may be empty, and calling an empty one would throw.
    if (refillSampleFiles)
        refillSampleFiles(*this);
}

void AnalysisPage::build_VID_panels()
{
    for (const auto& row : series().liste_TEM) {
        // A stored method is shown by its short title, read back from its code.
        std::optional<Tmethode> methode;
        // A code of 0 or less means that no method is stored; `methode` then stays empty and
        // add_VID gets a null pointer.
        if (row->mST_9011_ANA_METH > 0) {
            methode.emplace();
            methode->AC_RID = QString::number(row->mST_9011_ANA_METH);
            methode->AC_TITEL = row->mST_9012_ANA_METH_TXT;
        }
        Tchemical chemical;
        chemical.VDE_CODE = row->mST_9021_VDE_CODE;
        chemical.VDE_SORT = row->mST_9005_SORT;
        chemical.VDE_TITEL = row->mST_9022_VDE_PLAIN;
        // The colour is not taken from the row but looked up from the substance code each time.
        chemical.VDE_Color = TFchemical_CLASS::getcolorbycode(row->mST_9021_VDE_CODE);
        ScrollBox1->show();
        TVid_Panel& item = vid_->add_VID(chemical, methode ? &*methode : nullptr);
        if (item.mPanel)
            item.mPanel->showRow(*row, list9026_, list9030_);
    }
}

TTemList AnalysisPage::panelRows(const TSampleData& sample) const
{
    // Carries what all rows of the sample have in common: series, sample ids and flow. The manager
    // gets it along with the code lists and returns the rows of its panels. A series number that
    // is not numeric becomes 0 through toInt.
    TTem head;
    head.mST_9001_MID = series().messserieNr.toInt();
    head.mST_9002_MPID = sample.mST_3002_MPID;
    head.mST_9003_SID = sample.mST_3003_SID;
    head.mST_9060_VOL = sample.mST_3040_VOL_FLOW;
    head.mST_9061_VOL_UNIT = sample.mST_3041_VOL_FLOW_UNIT;
    return vid_->rows(head, list9026_, list9030_);
}

void AnalysisPage::SB_OK_9000Click(QObject* sender)
{
    // A text longer than its column is refused naming its field, as on
    // every page; for a command other than OK the refusal ends it.
    if (refusesTooLongTextsIn(ScrollBox1->widget())) {
        // Throwing keeps commitAndSave from reaching the window's Save and save from writing. For
        // OK itself a plain return is enough, and liste_TEM stays as it was.
        if (sender != SB_OK_9000)
            throw SilentAbort();
        return;
    }
    TSeriesState& s = series();
    // Emptied before the sample is looked up, so that without a sample the list ends up empty and
    // holds no rows of an earlier one.
    s.liste_TEM.clear();
    const TSampleData* sample = shownSample();
    if (!sample)
        return;
    s.liste_TEM = panelRows(*sample);
}

TabSave AnalysisPage::save(QObject* sender)
{
    // Commits first, so that the image below is made from what the panels show now. With a sender
    // other than SB_OK_9000 this can throw SilentAbort, and nothing is written.
    SB_OK_9000Click(sender);
    TSeriesState& s = series();
    const TSampleData* sample = shownSample();
    // Without a sample shown there is nothing the values could belong to.
    if (!sample)
        return TabSave::Nothing;
    const QByteArray image = TTem::savedImage(s.liste_TEM);
    // The stored image is found by the address of liste_TEM, the same key that zeige_9000 uses. If
    // nothing differs, the write is skipped.
    if (s.stored.unchanged(&s.liste_TEM, image))
        return TabSave::Unchanged;
    if (TTem::save_TEM(s.liste_TEM, s.messserieNr, QString::number(sample->mST_3003_SID))) {
        // Kept only after a successful write. Kept earlier, a failed save would make the next one
        // report Unchanged and the values would never be written.
        s.stored.keep(&s.liste_TEM, image);
        return TabSave::Saved;
    }
    // The Save button shows the stored values again; any other caller keeps
    // the panels for a later save.
    if (showsStoredAfterFailedSave(sender))
        load_9000();
    return TabSave::Failed;
}

void AnalysisPage::showSampleAfresh()
{
    // The counter goes back to 0 before the rebuild so that the new panels are named from 1 again,
    // then zeige_9000 fills in the sample at the current position.
    vid_->mIndex = 0;
    vid_->erzeuge_VID(sprache_aktuell);
    zeige_9000();
}

void AnalysisPage::showPosition(int position)
{
    // The label is set first because showSampleAfresh finds the sample through it. Callers check
    // that the position lies within liste_Samples and save the old sample beforehand, since its
    // panels are replaced here.
    L_LFDNR_FirstOrder_9000->setText(QString::number(position));
    CB_Samples_9000->setCurrentIndex(position - 1);
    showSampleAfresh();
}

void AnalysisPage::commitAndSave(QObject* sender)
{
    // The order matters: the window's Save follows only if the commit did not throw. Senders must
    // not be SB_OK_9000, for which a refused text returns quietly and the save would go on.
    SB_OK_9000Click(sender);
    services().SB_SpeichernClick(sender);
}

void AnalysisPage::SB_VID_AddClick()
{
    const TSampleData* sample = shownSample();
    // Values belong to a sample; without one shown nothing is added.
    if (!sample || !Fchemical_CLASS)
        return;
    Fchemical_CLASS->setTarget(PickerTarget{nullptr, nullptr, P_Value_0->L_9010});
    Fchemical_CLASS->exec();
    // The shared pointer is copied, which keeps the chosen list alive during the loop. Null means
    // that nothing was chosen.
    const std::shared_ptr<QList<Tchemical>> chosen = Fchemical_CLASS->liste_chemical;
    if (!chosen)
        return;
    const std::shared_ptr<Tmethode> methode = Fchemical_CLASS->methode;
    TSeriesState& s = series();
    for (const Tchemical& c : *chosen) {
        // Each chosen substance gets a panel of its own, all with the one method picked in the
        // dialog, or with none if that is null.
        const TVid_Panel& item = vid_->add_VID(c, methode.get());
        auto row = std::make_unique<TTem>();
        row->mST_9001_MID = s.messserieNr.toInt();
        row->mST_9002_MPID = sample->mST_3002_MPID;
        row->mST_9003_SID = sample->mST_3003_SID;
        row->mST_9004_VID = item.mIndex + 1;
        row->mST_9005_SORT = c.VDE_SORT;
        row->mST_9021_VDE_CODE = c.VDE_CODE;
        row->mST_9022_VDE_PLAIN = c.VDE_TITEL;
        // The new row is added to liste_TEM beside its panel. The next commit rebuilds the whole
        // list from the panels, so what is typed into the panel later is what counts.
        s.liste_TEM.push_back(std::move(row));
    }
    // Sorted once after the loop, when all new panels are there.
    vid_->sort_Liste();
}

void AnalysisPage::SB_Analysis_methodClick(TValuePanel* panel)
{
    if (!panel || !FANALYTICAL_CLASS)
        return;
    FANALYTICAL_CLASS->setTarget(PickerTarget{nullptr, nullptr, P_Value_0->L_9010});
    FANALYTICAL_CLASS->exec();
    const std::shared_ptr<Tmethode> methode = FANALYTICAL_CLASS->methode;
    // Without a chosen method the panel keeps its short title and text, and the focus is not moved
    // on.
    if (!methode)
        return;
    panel->XE_9010->setText(methode->AC_SHORT);
    setMemoText(panel->M_9011, methode->AC_TITEL);
    focusNextAfter(panel->SB_Analysis_method);
}

void AnalysisPage::XE_9010_KeyPress(TValuePanel* panel)
{
    if (!panel || !FANALYTICAL_CLASS)
        return;
    // Loaded before the search because the dialog is not opened on this path.
    FANALYTICAL_CLASS->BaumLaden();
    const std::shared_ptr<Tmethode> methode = FANALYTICAL_CLASS->methodeByShortTitle(panel->XE_9010->text());
    // A short title that is not found leaves the text in M_9011 as it stands.
    if (methode)
        setMemoText(panel->M_9011, methode->AC_TITEL);
}

void AnalysisPage::SB_Open_AllClick()
{
    vid_->SB_Open_AllClick(SB_Open_All, SB_Close_All);
}

void AnalysisPage::SB_Close_AllClick()
{
    vid_->SB_Close_AllClick(SB_Open_All, SB_Close_All);
}

void AnalysisPage::CB_Samples_9000Change()
{
    // Taken before the save, so that the user's choice holds whatever the save does to the combo.
    const int chosen = CB_Samples_9000->currentIndex();
    // The values of the sample left are stored first, as the order buttons
    // store them; when that fails the page stays on that sample with its
    // values, and the combo names it again.
    try {
        commitAndSave(CB_Samples_9000);
    } catch (const SilentAbort&) {
        // The label still holds the old position, because only showPosition would have moved it.
        // Position 2 puts the combo back on entry 1; position 0 clears the choice.
        const int shown = labelNumber(L_LFDNR_FirstOrder_9000);
        CB_Samples_9000->setCurrentIndex(shown >= 1 && shown <= CB_Samples_9000->count() ? shown - 1 : -1);
        return;
    }
    // Checked against the list as it is after the save. Entry 3 then becomes position 4.
    if (chosen < 0 || chosen >= int(series().liste_Samples.size()))
        return;
    showPosition(chosen + 1);
}

void AnalysisPage::SB_Order_Up_9000Click()
{
    try {
        commitAndSave(SB_Order_Up_9000);
        // Reached only if the save did not throw. On the last sample, say position 3 of 3, the
        // values are saved but the page does not move.
        const int position = labelNumber(L_LFDNR_FirstOrder_9000);
        if (position < int(series().liste_Samples.size()))
            showPosition(position + 1);
    } catch (...) {
    }
}

void AnalysisPage::SB_Order_Down_9000Click()
{
    try {
        commitAndSave(SB_Order_Down_9000);
        // Read after the save as well; at position 1 the values are saved and the page stays.
        const int position = labelNumber(L_LFDNR_FirstOrder_9000);
        if (position > 1)
            showPosition(position - 1);
    } catch (...) {
    }
}

void AnalysisPage::XE_9014Exit()
{
    if (!XE_9014->text().isEmpty())
        return;
    // The message names the field by its caption, and the focus then goes back to it, so that the
    // short name is not left empty unnoticed.
    meldung(L_BEZ_9012->text() + QStringLiteral(": ") + message(21), 1, 0, 0, 3);
    XE_9014->setFocus();
}

bool AnalysisPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollBox1->viewport()) {
        if (event->type() == QEvent::MouseMove)
            ScrollBox1->setFocus();
    } else if (watched == XE_9014 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup also takes the focus, but the user has
        // not left the field. Checking then would bring up the message on each switch.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            XE_9014Exit();
    }
    // The event is only observed here; whether it is consumed is left to the base class.
    return EntryPage::eventFilter(watched, event);
}

} // namespace kelpo
