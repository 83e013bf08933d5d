/*
 * Shows one panel per sample of the series, tying the sample to its raw data file, an import mask
 * and the state of its load. load_11000 builds the panels and puts pointers to their descriptions
 * into the series' liste_impdesc; the click handlers find panel and description by the sample's
 * position. Changes stay in the descriptions until a save writes those whose image differs from
 * shownImages_, the snapshot of what was loaded or last stored. Attaching, replacing or deleting a
 * file stores the file and the description naming it in one transaction. The pointers live no
 * longer than the panels, so list and snapshot are emptied before a rebuild frees them.
 */
#include "entry/pages/RawDataPage.h"

#include "timeseries/ImpDescData.h"

#include "core/DbErrors.h"
#include "core/FileListData.h"
#include "core/NDM.h"
#include "core/SampleData.h"
#include "core/Uebersetzer.h"
#include "core/ValueError.h"
#include "core/WriteScope.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/FileAttachments.h"
#include "entry/pages/PageForm.h"
#include "platform/FbError.h"
#include "controls/GuardedApplication.h"
#include "platform/Messenger.h"
#include "timeseries/F_DataLoad.h"
#include "timeseries/Form_OPTIONS.h"
#include "timeseries/ImportErrors.h"
#include "timeseries/WMy_SampPN.h"

#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {

namespace {

// Serves both as the label of a sample without a file and as the separator between file id and
// name. Handlers compare the label with exactly this text, so the blanks around the sign matter.
const QString kNoFile = QStringLiteral(" <> ");
// The caption "Replace" of group 80000.
constexpr int kReplaceCaption = 921;

// The sample as the samples page shows it: its number label, then its own
// number and measuring point by their captions, so that no value reads as
// the sample's number ("no. 2 (Sample number "S-17", Measuring point "MP1")").
QString sampleName(const TSampleData& sample)
{
    QStringList fields;
    if (!sample.mST_3012_ORGSAMPNO.trimmed().isEmpty())
        fields << QStringLiteral("Sample number \"") + sample.mST_3012_ORGSAMPNO.trimmed() + QLatin1Char('"');
    if (!sample.mST_3007_MP_NAME.trimmed().isEmpty())
        fields << QStringLiteral("Measuring point \"") + sample.mST_3007_MP_NAME.trimmed() + QLatin1Char('"');
    // With number and measuring point both blank the name stays "no. 2", without empty brackets;
    // with one of them filled it is "no. 2 (Measuring point "MP1")".
    QString name = QStringLiteral("no. ") + QString::number(sample.mLfdnr);
    if (!fields.isEmpty())
        name += QStringLiteral(" (") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
    return name;
}

// Clears the build flag however the build ends.
struct Loading {
    // Holds the caller's flag by reference, so the page's own flag drops when the scope ends,
    // early returns included.
    explicit Loading(bool& flag) : flag_(flag) { flag_ = true; }
    ~Loading() { flag_ = false; }
    bool& flag_;
};

// An invalid colour takes the tint away again: the widget stops filling its background and gets
// the application's window colour back.
void paint(QWidget* w, const QColor& c)
{
    w->setAutoFillBackground(c.isValid());
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c.isValid() ? c : QApplication::palette().color(QPalette::Window));
    w->setPalette(p);
}

// Runs f through runGuarded when the button is clicked. Qt drops the connection when ctx is
// destroyed, so handlers bound to a panel end with it. f is copied into the connection and must
// capture nothing that dies earlier than ctx.
template <typename F>
void onClick(QAbstractButton* b, QObject* ctx, F&& f)
{
    QObject::connect(b, &QAbstractButton::clicked, ctx, [f] { runGuarded(f); });
}

} // namespace

// Builds the frame that stays for the page's lifetime: title bar, scroll area, bottom strip and
// hidden captions. The sample panels are not made here but by load_11000, which puts them into the
// scroll area's content widget.
RawDataPage::RawDataPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                         QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);

    Panel23 = control<QFrame>(this, "Panel23");
    Panel23->setAutoFillBackground(true);
    QPalette p = Panel23->palette();
    p.setColor(QPalette::Window, QColor(144, 174, 210));
    Panel23->setPalette(p);
    auto* title = new QHBoxLayout(Panel23);
    L_11000_Messserie = makeLabel(Panel23, "L_11000_Messserie", QStringLiteral("Measurement series"), 0, true);
    L_Messerie = makeLabel(Panel23, "L_Messerie", QString(), 0, true);
    SB_OK_11000 = makeButton(Panel23, "SB_OK_11000", QStringLiteral("Save"), 80901);
    title->addWidget(L_11000_Messserie);
    title->addWidget(L_Messerie);
    title->addStretch(1);
    title->addWidget(SB_OK_11000);
    v->addWidget(Panel23);
    // The button goes through the save command of the services, not straight to save_11000.
    // "this->" is needed: the constructor's parameter has the same name as the member function and
    // is not captured.
    connect(SB_OK_11000, &QToolButton::clicked, this,
            [this] { runGuarded([this] { this->services().SB_SpeichernClick(SB_OK_11000); }); });

    Scroll_SampPN_11000 = control<QScrollArea>(this, "Scroll_SampPN_11000");
    // Resizes arrive at the viewport, not at the scroll area's content, so the filter sits there;
    // eventFilter passes the new width on to the panels.
    Scroll_SampPN_11000->viewport()->installEventFilter(this);
    Scroll_SampPN_11000->setWidgetResizable(true);
    auto* panels = new QWidget(Scroll_SampPN_11000);
    panels->setObjectName(QStringLiteral("Scroll_SampPN_11000_content"));
    auto* stack = new QVBoxLayout(panels);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // Keeps a few panels together at the top instead of spreading them over the height of the
    // resizable content widget.
    stack->setAlignment(Qt::AlignTop);
    Scroll_SampPN_11000->setWidget(panels);
    v->addWidget(Scroll_SampPN_11000, 1);

    P_11000_Bottom = control<QFrame>(this, "P_11000_Bottom");
    P_11000_Bottom->setFixedHeight(8);
    v->addWidget(P_11000_Bottom);

    // Caption holders of the sample panels; never shown.
    PN_Labels = control<QFrame>(this, "PN_Labels");
    auto* h1 = new QHBoxLayout(PN_Labels);
    L_MASKCODE_80072 = makeLabel(PN_Labels, "L_MASKCODE_80072", QStringLiteral("Mask"), 80072, true);
    L_list = makeLabel(PN_Labels, "L_list", QStringLiteral("List"), 0, true);
    h1->addWidget(L_MASKCODE_80072);
    h1->addWidget(L_list);
    PN_Labels->hide();
    PN_LABELS1 = control<QFrame>(this, "PN_LABELS1");
    auto* h2 = new QHBoxLayout(PN_LABELS1);
    L_11003 = makeLabel(PN_LABELS1, "L_11003", QStringLiteral("Sample"), 11003, true);
    L_11004 = makeLabel(PN_LABELS1, "L_11004", QStringLiteral("Device"), 11004, true);
    L_11005 = makeLabel(PN_LABELS1, "L_11005", QStringLiteral("Raw data file"), 11005, true);
    L_11020 = makeLabel(PN_LABELS1, "L_11020", QStringLiteral("Import mask"), 11020, true);
    L_11030 = makeLabel(PN_LABELS1, "L_11030", QStringLiteral("Load status"), 11030, true);
    for (QLabel* l : {L_11003, L_11004, L_11005, L_11020, L_11030})
        h2->addWidget(l);
    PN_LABELS1->hide();
    v->addWidget(PN_Labels);
    v->addWidget(PN_LABELS1);
}

// The series state may already be gone when the window's pages are freed.
RawDataPage::~RawDataPage() = default;

namespace {

// The values a description's save writes.
QString descriptionImage(const TImpDescData& d)
{
    // The unit separator keeps neighbouring fields apart: without it "1" and "23" would give the
    // same image as "12" and "3". A field left out here, such as ST_11005_Name or DELIMITER, does
    // not make a description count as changed, so a newly stored field has to be added to the
    // list.
    return QStringList{d.ST_11004_DID,         d.ST_11005_FID(),  d.ST_11020_MAskCodeSET(), d.ST_11021_UserMASKTYP,
                       d.ST_11030_LoadSuccess, d.ST_11060_REM,    d.ST_11070_Imp_Head}
        .join(QChar(0x1f));
}

} // namespace

// Tells three cases apart: no descriptions at all gives Nothing, descriptions that all match their
// snapshot give Unchanged, and otherwise save_11000 decides between Saved and Failed. The database
// is not written in the first two.
TabSave RawDataPage::save(QObject*)
{
    const auto& list = series().liste_impdesc;
    if (list.empty())
        return TabSave::Nothing;
    if (std::none_of(list.begin(), list.end(), [this](const TImpDescData* d) { return changed(*d); }))
        return TabSave::Unchanged;
    return save_11000() ? TabSave::Saved : TabSave::Failed;
}

// The snapshot is keyed by the description's address. A description without an entry counts as
// changed, so it is rather written once too often than missed. Entries of freed panels must not
// stay behind, as a later panel could be given the same address.
bool RawDataPage::changed(const TImpDescData& d) const
{
    const auto it = shownImages_.constFind(&d);
    return it == shownImages_.constEnd() || *it != descriptionImage(d);
}

// The lookup takes its keys from the fields of MyBas, so field number, code and language must be
// set before getDesciptByFCL is called. What MyBas held before is lost. The result is the code, a
// blank and the text found for it.
QString RawDataPage::loadStatus(const QString& code, const QString& lang)
{
    MyBas.iniALL();
    MyBas.BD_FIELD_NO = QStringLiteral("11030");
    MyBas.BD_CODE_NR = code;
    MyBas.BD_LANG = lang;
    return code + QLatin1Char(' ') + MyBas.getDesciptByFCL();
}

// Rebuilds the page in two passes. The first creates a panel per sample, reads its stored
// description and fills labels and buttons; the second lays the panels out and fills the mask
// choice. The snapshot is taken last, so values that loading itself puts into a description do not
// count as the user's changes.
void RawDataPage::load_11000()
{
    TSeriesState& s = series();
    TW_PNVorgabe vorgabe;
    vorgabe.setTitel(QStringList{QStringLiteral(" Sample / Point"), QStringLiteral(" Used device"),
                                 QStringLiteral(" Raw data file "), QStringLiteral(" Mask for import data file"),
                                 QStringLiteral(" Data import")});
    // The heading follows the label of the surrounding window; where no such label is found, the
    // caption set before stays.
    if (const auto* seriesLabel = window()->findChild<QLabel*>(QStringLiteral("L_messserie")))
        L_11000_Messserie->setText(seriesLabel->text());

    // While the flag is up MYRG_MaskClick ignores the mask groups, so filling them below is not
    // taken for a choice by the user.
    Loading building(loading_11000);
    // List and snapshot go before the panels: both refer to descriptions held inside the panels,
    // and would point to freed memory after the deletes below.
    s.liste_impdesc.clear();
    shownImages_.clear();
    while (!Liste_SampPN.empty()) {
        delete Liste_SampPN.back();
        Liste_SampPN.pop_back();
    }
    // The old panels are gone by now, so a series without samples leaves an empty page and an
    // empty liste_impdesc, for which save answers Nothing.
    if (s.liste_Samples.empty()) {
        meldung(message(40), 1, 0, 0, 3);
        return;
    }

    vorgabe.setAnzahl_Samp(int(s.liste_Samples.size()));
    vorgabe.setHeightPAR(Scroll_SampPN_11000->height() - 30);
    MyBas.iniALL();
    const QString language = QString::number(sprache_aktuell);
    const QStyle* st = style();

    for (size_t n = 0; n < s.liste_Samples.size(); ++n) {
        // The position ties everything together: the panel is Liste_SampPN[i], the handlers below
        // capture i, and the description gets it as lfdnr. Adding or removing a single panel would
        // break this; the list is rebuilt as a whole instead.
        const int i = int(n);
        const TSampleData& sample = *s.liste_Samples[n];
        auto* SampPN = new TWMy_SampPN(Scroll_SampPN_11000->widget());
        Liste_SampPN.push_back(SampPN);
        TImpDescData& d = SampPN->LocImpRaw();

        for (QWidget* w : std::initializer_list<QWidget*>{SampPN->Bt_file, SampPN->SB_Delete_RAW_FILE,
                                                          SampPN->SB_Down_FILE, SampPN->BT_SET_Value,
                                                          SampPN->RG_MASK, SampPN->BT_OPTIONS})
            w->setProperty("tag", i);
        SampPN->SB_Delete_RAW_FILE->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
        SampPN->SB_Down_FILE->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
        SampPN->SB_MASK_INFO->setIcon(st->standardIcon(QStyle::SP_MessageBoxQuestion));
        onClick(SampPN->Bt_file, SampPN, [this, i] { MYBT_fileClick(i); });
        onClick(SampPN->SB_Delete_RAW_FILE, SampPN, [this, i] { SB_Delete_RAW_FILEClick(i); });
        onClick(SampPN->SB_Down_FILE, SampPN, [this, i] { SB_Down_FILEClick(i); });
        onClick(SampPN->BT_OPTIONS, SampPN, [this, i] { MYBT_OPTIONSClick(i); });
        onClick(SampPN->BT_SET_Value, SampPN, [this, i] { MYBT_valueClick(i); });
        onClick(SampPN->SB_MASK_INFO, SampPN, [this] { services().SB_HilfeClick(); });
        connect(SampPN->RG_MASK, &TRadioGroup::itemClicked, SampPN,
                [this, i] { runGuarded([this, i] { MYRG_MaskClick(i); }); });

        const QString mid = QString::number(sample.mST_3001_MID);
        const QString sid = QString::number(sample.mST_3003_SID);
        d.lang = language;
        d.SetDBData(mid, sid);
        // A sample without a stored row has its description emptied.
        d.lang = language;
        if (!d.ST_11030_LoadSuccess.isEmpty()) {
            SampPN->LB_LOAD_STAtus->setText(loadStatus(d.ST_11030_LoadSuccess, d.lang));
            d.Options = 1;
            SampPN->BT_OPTIONS->setText(d.GetaktDeli_TYPCAP());
            d.DELIMITER = d.GetaktDeli_TYPSTR();
        }
        // Set after SetDBData, which may have emptied the description. The ids come from the
        // sample, so a description without a stored row can still be saved under the right sample.
        d.ST_11001_MID = mid;
        d.ST_11003_SID = sid;
        d.ST_11004_DID = QString::number(sample.mST_3004_DID);
        d.ST_11004_NAME = TSampleData::getDeviceTitlebycode(sprache_aktuell, sample.mST_3011_DEVICE_CODE);
        d.ST_11003_NAME = sampleName(sample);

        // Looks up the import masks for the sample's device. Without one the load status is greyed
        // and its text replaced, even if a status was set above.
        const bool masks = d.SetMAskCodeINFOFromDB(d.ST_11004_DID);
        SampPN->BT_SET_Value->setEnabled(masks);
        if (masks) {
            paint(SampPN->LB_LOAD_STAtus, SampPN->PN_LOAD->palette().color(QPalette::Window));
        } else {
            paint(SampPN->LB_LOAD_STAtus, QColor(192, 192, 192));
            SampPN->LB_LOAD_STAtus->setText(QStringLiteral("\nNo data value import "));
        }

        SampPN->LB_LOAD_ANZ->setText(d.ST_11060_REM);
        d.SetMASKIndexNeu();
        // The stored import id stays: an import before the next save must
        // write under this sample's id, not under its position.
        d.lfdnr = i;

        SampPN->LB_SAMP->setText(sample.mST_3007_MP_NAME);
        SampPN->LB_SAMP_Point->setText(sample.mST_3012_ORGSAMPNO);
        SampPN->LB_DEV->setText(d.ST_11004_DID + kNoFile + QLatin1Char('\n') + d.ST_11004_NAME);
        SampPN->LB_DEV_START->setText(sample.mST_3014_SAMP_START + QStringLiteral(" : - : ") +
                                      sample.mST_3015_SAMP_STOP);
        // File id "12" and name "run.csv" give "12 <> run.csv". With both empty the label equals
        // kNoFile, by which the click handlers recognise a sample without a file; delete and open
        // read id and name back from this text.
        SampPN->LB_file->setText(d.ST_11005_FID() + kNoFile + d.ST_11005_Name);

        const bool file = !d.ST_11005_FID().isEmpty();
        SampPN->setDFileExist(file);
        SampPN->SB_Delete_RAW_FILE->setEnabled(file);
        SampPN->SB_Down_FILE->setEnabled(file);
        // Settles the button for good: a load needs both a file and a mask for the device. The
        // earlier setting looked at the masks alone.
        SampPN->BT_SET_Value->setEnabled(file && masks);

        d.SAMPLEDATE = sample.mST_3006_MEASDATE;
        // The list receives a pointer to the panel's own description, not a copy, so what a
        // handler changes through the panel is what save later finds in the list.
        s.liste_impdesc.push_back(&d);
    }

    const int width = Scroll_SampPN_11000->viewport()->width();
    for (int i = int(Liste_SampPN.size()) - 1; i >= 0; --i)
        Liste_SampPN[size_t(i)]->erzeugen(i, vorgabe, Scroll_SampPN_11000->widget(), width);
    for (TWMy_SampPN* pn : Liste_SampPN) {
        TImpDescData& d = pn->LocImpRaw();
        // A list ending in a line break splits into a last empty entry: "A\nB\n" gives "A", "B"
        // and "". Just the empty entries at the end are dropped; one in the middle stays, so that
        // the positions of the masks after it do not shift.
        QStringList items = d.MAskCodeINFO.split(QLatin1Char('\n'));
        while (!items.isEmpty() && items.last().isEmpty())
            items.removeLast();
        pn->RG_MASK->setItems(items);
        pn->RG_MASK->setToolTip(items.join(QLatin1Char('\n')));
        pn->setScrollWidth(width);
        pn->RG_MASK->setItemIndex(d.MASKIndex);
        // Asks the control which item is selected instead of relying on MASKIndex. With none
        // selected (a negative index) no mask is taken over and the options caption stays as it
        // was.
        if (pn->RG_MASK->ItemIndex() >= 0) {
            d.SetMASKFromREC(pn->RG_MASK->ItemIndex());
            pn->BT_OPTIONS->setText(d.GetaktDeli_TYPCAP());
        }
    }
    L_Messerie->setText(QString::number(s.liste_Samples.back()->mST_3001_MID));
    // What the page shows now is what an untouched page holds.
    for (const TImpDescData* d : s.liste_impdesc)
        shownImages_.insert(d, descriptionImage(*d));
}

// Writes the changed descriptions in one transaction, and does nothing but report success when
// there are none. If the second of three fails, the commit is not reached and no snapshot is
// renewed, so all three still count as changed at the next save. The result also stays false when
// writeSeries does not run the work.
bool RawDataPage::save_11000()
{
    std::vector<TImpDescData*> changedOnes;
    for (TImpDescData* d : series().liste_impdesc)
        if (changed(*d))
            changedOnes.push_back(d);
    if (changedOnes.empty())
        return true;
    bool saved = false;
    services().writeSeries([&] {
        try {
            WriteScope scope(NDM->IBDb1);
            for (TImpDescData* d : changedOnes)
                d->SaveDataDB(&scope);
            scope.commit();
            saved = true;
            for (TImpDescData* d : changedOnes)
                shownImages_.insert(d, descriptionImage(*d));
        } catch (const EmyImportError& e) {
            Messenger::instance().error(e.message());
        } catch (const fb::Error& e) {
            Messenger::instance().error(e.message());
        }
    });
    return saved;
}

// Attaches a file to sample i, in place of the present one if there is one. Questions, file dialog
// and reading come first, so up to then every return leaves database and description untouched.
// After that the way splits: where readings are loaded the new file must be imported at once,
// otherwise it is just stored.
void RawDataPage::MYBT_fileClick(int i)
{
    TSeriesState& s = series();
    if (i < 0 || i >= int(Liste_SampPN.size()))
        return;
    TWMy_SampPN* pn = Liste_SampPN[size_t(i)];
    TImpDescData& d = pn->LocImpRaw();

    // Readings stored from the present file go with it: a new file replaces
    // it only through a load of its own (replaceLoadedFile).
    const bool loaded = d.ST_11030_LoadSuccess == QLatin1String("2");
    // Load status "2" means readings are stored. Replacing their file includes a load of the new
    // one, which needs a mask, so this is refused before the user is asked to pick a file.
    if (loaded && (d.ST_11020_MAskCodeSET().isEmpty() || d.ST_11050_MAsk_XML.isEmpty())) {
        meldung(message(45), 1, 0, 0, 3);
        return;
    }
    QString oldId, oldName;
    const bool hasFile = pn->LB_file->text() != kNoFile;
    if (hasFile) {
        if (meldung(message(66), 2, kReplaceCaption, 0, 3) != 1)
            return;
        // If the label yields no id, there is no file that could be named for removal; the delete
        // further down is then skipped.
        if (!parseRawFileLabel(pn->LB_file->text(), oldId, oldName))
            oldId.clear();
    }
    // The file first: a cancelled dialog leaves the old one in place.
    const QString path = OpenDialog1(this);
    if (path.isEmpty())
        return;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        Messenger::instance().error(QStringLiteral("The file %1 cannot be read: %2").arg(path, source.errorString()));
        return;
    }

    const QString name = QFileInfo(path).fileName();
    TFileListData f;
    // Position "R" and mark "1" are the keys under which MYBT_valueClick fetches the file again,
    // and deleting uses "R" as well. They must stay the same in all these places.
    f.mST_2501_MID = s.messserieNr;
    f.mST_2503_FILEPOSITION = QStringLiteral("R");
    f.mST_2504_MARKLOC = QStringLiteral("1");
    f.mST_2511_FILENAME = name;
    f.mST_2512_EXT = attachmentExtension(name);
    f.mST_2510_SHORT_NAME = attachmentShortName(name);
    f.mST_2530_VALID = QStringLiteral("0");
    // QBuffer does not accept new data while it is open, hence closing before setData and opening
    // afterwards.
    f.mST_2590_BLOB.close();
    f.mST_2590_BLOB.setData(source.readAll());
    f.mST_2590_BLOB.open(QIODevice::ReadWrite);
    if (loaded) {
        replaceLoadedFile(i, f, oldId, oldName);
        return;
    }
    // The new file, the old one's removal and the descriptions naming the
    // new one: all or nothing, so that no file is left that nothing names.
    const QString mid = s.messserieNr;
    const QString stays =
        oldId.isEmpty()
            ? QStringLiteral("The raw file %1 was not attached: nothing was stored, and the sample's description "
                             "stays as it was.")
                  .arg(name)
            : QStringLiteral("The raw file %1 was not attached: nothing was stored, and the raw file %2 stays "
                             "attached with the sample's description as it was.")
                  .arg(name, oldName.isEmpty() ? oldId : oldName);
    const bool stored = writeFileAction(d, stays, [&](WriteScope& scope) {
        // The insert comes first because it supplies the file id the description takes over below.
        // Changing d inside this step makes its image differ from the snapshot, and that is how
        // writeFileAction comes to store it in the same transaction.
        TFileListData::insertNew(scope, f);
        if (!oldId.isEmpty())
            TFileListData::deleteFileAt(scope, mid, QStringLiteral("R"), oldId);
        d.setST_11005_FID(f.mST_2502_FILE_ID);
        d.ST_11005_Name = name;
        d.ST_11019_STATUS = 2;
    });
    if (!stored)
        return; // the old file stays attached
    // writeFileAction has stored all changed descriptions, not just this one, so rebuilding from
    // the database does not lose a mask chosen in another panel.
    load_11000();
}

// Runs writes and then saves the changed descriptions, in this order within one transaction:
// writes is expected to alter d, and the loop finds d through that alteration. On a failure the
// message joins whatStays with the cause, and d gets its former file back. The result is true once
// the commit has gone through.
bool RawDataPage::writeFileAction(TImpDescData& d, const QString& whatStays,
                                  const std::function<void(WriteScope&)>& writes)
{
    // What the description held, put back unless all is stored.
    struct Kept {
        // Must stay the first member: the values below are initialised from it in the order of
        // declaration. File id, name and status are what gets restored, so an action that changes
        // other fields of d has to add them here.
        TImpDescData& d;
        QString fid = d.ST_11005_FID();
        QString name = d.ST_11005_Name;
        int status = d.ST_11019_STATUS;
        bool stored = false;
        ~Kept()
        {
            if (stored)
                return;
            d.setST_11005_FID(fid);
            d.ST_11005_Name = name;
            d.ST_11019_STATUS = status;
        }
    } kept{d};
    std::vector<TImpDescData*> saved;
    services().writeSeries([&] {
        try {
            WriteScope scope(NDM->IBDb1);
            writes(scope);
            // Takes in all panels, as the callers may rebuild the page afterwards. The
            // descriptions written are remembered, and their snapshots renewed further down once
            // the commit is known to have succeeded.
            for (TImpDescData* one : series().liste_impdesc)
                if (changed(*one)) {
                    one->SaveDataDB(&scope);
                    saved.push_back(one);
                }
            scope.commit();
            kept.stored = true;
        } catch (const ValueError& e) {
            Messenger::instance().error(fileActionFailed(whatStays, e.message()));
        } catch (const EmyImportError& e) {
            Messenger::instance().error(fileActionFailed(whatStays, e.message()));
        } catch (const fb::Error& e) {
            Messenger::instance().error(fileActionFailed(whatStays, databaseErrorText(e)));
        }
    });
    if (kept.stored)
        for (const TImpDescData* one : saved)
            shownImages_.insert(one, descriptionImage(*one));
    return kept.stored;
}

// Imports the new file straight from memory, as it is not stored yet, and hands the importer
// alsoStore so that file, description and readings stand or fall together. Whether that happened
// is told by the flag stored. The caller has made sure that i is valid and a mask is set.
void RawDataPage::replaceLoadedFile(int i, TFileListData& file, const QString& oldId, const QString& oldName)
{
    TWMy_SampPN* pn = Liste_SampPN[size_t(i)];
    TImpDescData& d = pn->LocImpRaw();
    const QString mid = series().messserieNr;
    const QString name = file.mST_2511_FILENAME;
    const QString oldCount = d.ST_11060_REM;
    // The new file, the old one's removal and the description naming the new
    // one are written in the load's own transaction.
    const DescriptionStore alsoStore = [&](WriteScope& scope, TImpDescData& outcome) {
        try {
            TFileListData::insertNew(scope, file);
            if (!oldId.isEmpty())
                TFileListData::deleteFileAt(scope, mid, QStringLiteral("R"), oldId);
        } catch (const ValueError& e) {
            throw EmyDBfehler(e.message());
        }
        // The callback fills the description it is handed. The panel's own d is given the new file
        // further down, after stored has turned true, so that a failed load does not leave it
        // naming a file that was never kept.
        outcome.setST_11005_FID(file.mST_2502_FILE_ID);
        outcome.ST_11005_Name = name;
        outcome.SaveDataDB(&scope);
    };
    bool stored = false;
    int result = TRawImport::Failed;
    // False means that writeSeries did not run the import; nothing has changed then and the method
    // ends without a message of its own.
    if (!services().writeSeries([&] { result = ImportRawFile(d, file.mST_2590_BLOB.data(), alsoStore, &stored); }))
        return;
    if (!stored) {
        // Failed stands for an error the importer has shown already; other codes besides 0 have
        // their text in ErrorMeld. The message after it comes in either case, to say that the old
        // readings remain.
        if (result != 0 && result != TRawImport::Failed)
            Messenger::instance().showMessage(d.ErrorMeld);
        const QString kept = oldName.isEmpty() ? QStringLiteral("The readings") :
                                                 QStringLiteral("The raw file %1 and the readings").arg(oldName);
        Messenger::instance().showMessage(
            QStringLiteral("%1 was not attached: no readings were loaded from it. %2 loaded before (%3) stay.")
                .arg(name, kept, oldCount));
        return;
    }
    d.setST_11005_FID(file.mST_2502_FILE_ID);
    d.ST_11005_Name = name;
    // Saved before the rebuild, since load_11000 discards the descriptions in memory, including
    // choices made in other panels.
    save_11000();
    load_11000();
}

// Takes the mask chosen into the sample's description. Nothing is stored yet: the altered
// description differs from its snapshot and is written by the next save.
void RawDataPage::MYRG_MaskClick(int i)
{
    if (loading_11000 || i < 0 || i >= int(Liste_SampPN.size()))
        return;
    TWMy_SampPN* pn = Liste_SampPN[size_t(i)];
    pn->LocImpRaw().SetMASKFromREC(pn->RG_MASK->ItemIndex());
}

// The common entry check for options and import. An index out of range gives null silently; a
// missing file is reported with message 43, and after that a missing mask with message 45. Callers
// need only test for null, as the user has been told.
TWMy_SampPN* RawDataPage::panelWithFileAndMask(int i)
{
    if (i < 0 || i >= int(Liste_SampPN.size()))
        return nullptr;
    TWMy_SampPN* pn = Liste_SampPN[size_t(i)];
    const TImpDescData& d = pn->LocImpRaw();
    if (d.ST_11005_FID().isEmpty()) {
        meldung(message(43), 1, 0, 0, 3);
        return nullptr;
    }
    if (d.ST_11020_MAskCodeSET().isEmpty() || d.ST_11050_MAsk_XML.isEmpty()) {
        meldung(message(45), 1, 0, 0, 3);
        return nullptr;
    }
    return pn;
}

void RawDataPage::MYBT_OPTIONSClick(int i)
{
    TWMy_SampPN* pn = panelWithFileAndMask(i);
    if (!pn)
        return;
    TImpDescData& d = pn->LocImpRaw();
    TForm_OPTIONS& options = TForm_OPTIONS::instance();
    options.exec();
    // Without a change in the dialog the description is left alone, so that opening and closing it
    // does not make the page count as changed.
    if (!options.DELI_Change())
        return;
    switch (options.DELI_Typ()) {
    case 0:
        pn->BT_OPTIONS->setText(QStringLiteral(" OPTION > TAB "));
        d.DELIMITER = QStringLiteral("\t");
        // Delimiter and type code have to be set together: DELIMITER is the character itself,
        // while ST_11021_UserMASKTYP is the value in the saved image. A new delimiter needs both,
        // and its caption, in a case of its own.
        d.ST_11021_UserMASKTYP = d.GetaktDeli_TYP(1000);
        break;
    case 1:
        pn->BT_OPTIONS->setText(QStringLiteral(" OPTION > ; "));
        d.DELIMITER = QStringLiteral(";");
        d.ST_11021_UserMASKTYP = d.GetaktDeli_TYP(2000);
        break;
    case 2:
        pn->BT_OPTIONS->setText(QStringLiteral(" OPTION > | "));
        d.DELIMITER = QStringLiteral("|");
        d.ST_11021_UserMASKTYP = d.GetaktDeli_TYP(3000);
        break;
    default:
        break;
    }
}

// Imports the attached file as stored in the database, not from the user's disk. If no content is
// found, empty data goes to the importer, which then decides the outcome. After success the labels
// are renewed in place and the description is saved, without rebuilding the page.
void RawDataPage::MYBT_valueClick(int i)
{
    TWMy_SampPN* pn = panelWithFileAndMask(i);
    if (!pn)
        return;
    TImpDescData& d = pn->LocImpRaw();
    std::unique_ptr<QBuffer> content =
        TFileListData().getFileBild(series().messserieNr, d.ST_11005_FID(), QStringLiteral("R"), QStringLiteral("1"));
    // Starts as Failed, so that success is never assumed when the import has not set a result.
    int result = TRawImport::Failed;
    if (!services().writeSeries([&] { result = ImportRawFile(d, content ? content->data() : QByteArray()); }))
        return;
    if (result != 0) {
        // Nothing is recorded after a failed import. A failure the importer
        // has shown already is not shown a second time.
        if (result != TRawImport::Failed)
            Messenger::instance().showMessage(d.ErrorMeld);
        return;
    }
    if (!d.ST_11030_LoadSuccess.isEmpty())
        pn->LB_LOAD_STAtus->setText(loadStatus(d.ST_11030_LoadSuccess, d.lang));
    pn->LB_LOAD_ANZ->setText(d.ST_11060_REM);
    save_11000();
}

// Removes the file attached to sample i after a confirmation. The id is taken from the label, and
// a label without one ends the method quietly.
void RawDataPage::SB_Delete_RAW_FILEClick(int i)
{
    if (i < 0 || i >= int(Liste_SampPN.size()))
        return;
    TWMy_SampPN* pn = Liste_SampPN[size_t(i)];
    if (pn->LB_file->text() == kNoFile)
        return;
    QString fid, name;
    if (!parseRawFileLabel(pn->LB_file->text(), fid, name) || fid.isEmpty())
        return;
    if (meldung(message(67), 2, 919, 0, 3) != 1)
        return;
    // The file and the descriptions' naming of it go together.
    TImpDescData& d = pn->LocImpRaw();
    const QString mid = series().messserieNr;
    const QString stays = QStringLiteral("The raw file %1 was not deleted: nothing was stored, and it stays "
                                         "attached with the sample's description as it was.")
                              .arg(name.isEmpty() ? fid : name);
    const bool deleted = writeFileAction(d, stays, [&](WriteScope& scope) {
        TFileListData::deleteFileAt(scope, mid, QStringLiteral("R"), fid);
        d.setST_11005_FID(QString());
        d.ST_11005_Name.clear();
        // Attaching a file sets status 2. Without a file it falls back to 1 when
        // ST_11020_MASKCODE_Exist is set, and to 0 otherwise.
        d.ST_11019_STATUS = d.ST_11020_MASKCODE_Exist ? 1 : 0;
    });
    if (!deleted)
        return;
    // The panel is adjusted in place, after the commit. Setting the label to kNoFile also makes a
    // further delete return at once and a new attachment start without the question about
    // replacing.
    pn->LB_file->setText(kNoFile);
    paint(pn->LB_FILE_Head, QColor(255, 255, 0));
    pn->setDFileExist(false);
    pn->SB_Delete_RAW_FILE->setEnabled(false);
    pn->SB_Down_FILE->setEnabled(false);
    pn->BT_SET_Value->setEnabled(false);
}

// Opens the attached file from its keys and name alone; the content is not fetched here. The label
// " <> " of an empty sample holds no id and leads to the notice.
void RawDataPage::SB_Down_FILEClick(int i)
{
    if (i < 0 || i >= int(Liste_SampPN.size()))
        return;
    TFileListData f;
    QString fid, name;
    if (!parseRawFileLabel(Liste_SampPN[size_t(i)]->LB_file->text(), fid, name) || fid.isEmpty()) {
        Messenger::instance().showMessage(QStringLiteral("No File"));
        return;
    }
    f.mST_2501_MID = series().messserieNr;
    f.mST_2502_FILE_ID = fid;
    f.mST_2511_FILENAME = name;
    f.openFile();
}

} // namespace kelpo

namespace kelpo {

// Both ids are compared trimmed, so "17 " still matches "17". The descriptions belong to the
// panels and are reset, not removed, which keeps the positions the handlers captured.
void RawDataPage::importOfSampleDeleted(const QString& sid)
{
    // The stored row is gone: the description starts over, so the next save
    // does not bring it back.
    for (TImpDescData* d : series().liste_impdesc)
        if (d && d->ST_11003_SID.trimmed() == sid.trimmed())
            d->iniALL();
}

// Widens or narrows the panels with the visible area. The event is then passed on to the base
// class, so the viewport's own handling of the resize is not cut off.
bool RawDataPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Scroll_SampPN_11000->viewport() && event->type() == QEvent::Resize)
        for (TWMy_SampPN* pn : Liste_SampPN)
            pn->setScrollWidth(Scroll_SampPN_11000->viewport()->width());
    return EntryPage::eventFilter(watched, event);
}

} // namespace kelpo
