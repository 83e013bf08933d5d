/*
 * Builds the controls of the samples page and of the sample points page, and reads, shows, checks
 * and saves their records. Both pages work on the lists in TSeriesState: load fills them from the
 * database, the record cycle moves values between boxes and rows, and save writes the rows back.
 * For a sample, checkSample has to accept the boxes before afterCommit derives the codes, ids and
 * times that are not plain text. Ids of samples whose times or measuring point changed are
 * gathered in retimed_ and moved_ until save passes them on to the stored points. The points page
 * reads the sample list, so the samples must be loaded before its own load.
 */
#include "entry/pages/SamplesPage.h"
#include "core/DbErrors.h"

#include "core/RowValues.h"

#include "controls/LineText.h"
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "core/Helpers.h"
#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/Uebersetzer.h"
#include "core/WriteScope.h"
#include "core/IBLookupQuery.h"
#include "entry/ActivityLabels.h"
#include "entry/ActivityLinks.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"
#include "entry/pages/ScrollBoxSteps.h"
#include "platform/FormatSettings.h"
#include "platform/Messenger.h"

#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <string_view>
#include <unordered_set>

namespace kelpo {

namespace {

QLineEdit* shownEdit(QWidget* parent, const char* name, int tag = 0)
{
    auto* e = named(new QLineEdit(parent), QLatin1String(name), tag);
    e->setReadOnly(true);
    return e;
}

TTimeEdit* timeEdit(QWidget* parent, const char* name, int tag)
{
    return named(new TTimeEdit(parent), QLatin1String(name), tag);
}

TDateEdit* dateEdit(QWidget* parent, const char* name, int tag)
{
    return named(new TDateEdit(parent), QLatin1String(name), tag);
}

// A date and a time side by side.
QWidget* dateAndTime(QWidget* parent, QWidget* date, QWidget* time)
{
    return buttonBar(parent, {date, time});
}

// Empties the data rows; the grid keeps its header and one empty row.

QLabel* field(QWidget* parent, const char* name, int tag, const char* caption)
{
    return makeLabel(parent, QLatin1String(name), QLatin1String(caption), tag);
}

// The series' begin and end dates as the header holds them.
QDate seriesBegin(const TSeriesState& s)
{
    return storedSeriesDate(s.measurementData.ST_0042_DATE_BEGIN);
}

QDate seriesEnd(const TSeriesState& s)
{
    return storedSeriesDate(s.measurementData.ST_0044_DATE_END);
}

QTime timeOf(const TTimeEdit* e)
{
    return toQTime(e->Zeit());
}

bool hasTime(const TTimeEdit* e)
{
    return !isEmptyDateTime(e->Zeit()) && toQTime(e->Zeit()).isValid();
}

// "HH:mm:ss" of a time edit; empty without a time.
QString timeText(const TTimeEdit* e)
{
    return hasTime(e) ? timeOf(e).toString(QStringLiteral("HH:mm:ss")) : QString();
}

// A stored time of day ("HH:mm:ss", "HH:mm" or a date-time) into a time edit.
void setTimeText(TTimeEdit* e, const QString& text)
{
    // The formats are tried from strict to loose: "07:30:00" fits the first, "7:30:00" needs the
    // second and "07:30" the third. What fits none, such as a date-time or an empty text, is left
    // to setTimeOf.
    const QString t = text.trimmed();
    QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("HH:mm"));
    if (!time.isValid()) {
        setTimeOf(e, t);
        return;
    }
    e->setZeit(fromQTime(time));
}

// The item carrying that code as its data; none when it is not there.
void selectItemData(QComboBox* combo, int code)
{
    // The code is searched as text first and as a number second, so that combos with either kind
    // of item data can be used.
    combo->setCurrentIndex(combo->findData(QString::number(code)));
    if (combo->currentIndex() < 0)
        combo->setCurrentIndex(combo->findData(code));
}

// A row's code shown: a stored code the list lacks is kept until the user
// changes the choice.
void showItemCode(QComboBox* combo, int code)
{
    // Selecting comes first, then the code is handed over for keeping. If 7 is not listed, the
    // combo shows no choice but itemCode still gives 7 back. A negative code means none and is
    // passed as empty text.
    selectItemData(combo, code);
    keepUnlisted(combo, code < 0 ? QString() : QString::number(code));
}

// What the combo stores: the chosen item's code (-1 for the empty item), a
// kept code, or -1 when nothing is chosen.
int itemCode(const QComboBox* combo)
{
    // The empty first item carries empty data, which does not convert and so becomes -1, the same
    // as no choice.
    bool ok = false;
    const int code = chosenOrKept(combo, combo->currentData().toString()).trimmed().toInt(&ok);
    return ok ? code : -1;
}

// The list's entries after an empty first item, which chooses none; the
// default shifts by that item.
void fillWithEmptyFirst(QComboBox* combo, const CodeList& list)
{
    // The empty item is inserted in front after filling, so a default at position 2 is found at
    // index 3. A list without a default leaves the combo without a choice rather than on the empty
    // item.
    fillObjectCombo(combo, list, CodeListChoice::None);
    combo->insertItem(0, QString(), QString());
    const int d = list.defaultPosition();
    combo->setCurrentIndex(d >= 0 ? d + 1 : -1);
}

int radioCode(const TRadioGroup* group, const CodeList& list)
{
    // No number at the chosen position, as when no button is chosen, is stored as -1.
    bool ok = false;
    const int code = list.codeAt(group->ItemIndex()).trimmed().toInt(&ok);
    return ok ? code : -1;
}

void showRadioCode(TRadioGroup* group, const CodeList& list, int code)
{
    RadioGroupAdapter a(group);
    selectCode(a, list, QString::number(code));
}

// Message n as the entry window shows it: one button, warning caption.
void warn(int n)
{
    showMessage(message(n), 1, 3);
}

} // namespace

// ---------------------------------------------------------------------------
// TS_3000
// ---------------------------------------------------------------------------

SamplesPage::SamplesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                         QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    // The controls are created first, since setUpCycle copies their pointers and the connections
    // further down need them as senders. Fields are numbered by their tag, which ties a control to
    // its column and its translation.
    auto* v = new QVBoxLayout(this);
    L_3003_lfdnr = makeLabel(this, QStringLiteral("L_3003_lfdnr"), QStringLiteral("0"));
    SB_New_3000 = makeButton(this, QStringLiteral("SB_New_3000"), QStringLiteral("New"), 80052);
    SB_OK_3000 = makeButton(this, QStringLiteral("SB_OK_3000"), QStringLiteral("OK"), 80053);
    SB_Left_3000 = makeButton(this, QStringLiteral("SB_Left_3000"), QStringLiteral("<"));
    SB_Right_3000 = makeButton(this, QStringLiteral("SB_Right_3000"), QStringLiteral(">"));
    SB_copy_clipboard_3000 = makeButton(this, QStringLiteral("SB_copy_clipboard_3000"), QStringLiteral("Copy"));
    SB_paste_clipboard_3000 = makeButton(this, QStringLiteral("SB_paste_clipboard_3000"), QStringLiteral("Paste"));
    // There is nothing to paste before a sample has been copied; load switches it off again for
    // the same reason.
    SB_paste_clipboard_3000->setEnabled(false);
    CB_Activity_3000 = makeCombo(this, "CB_Activity_3000", 0);
    CB_Activity_3000->setMinimumWidth(220);
    SB_Addto_3000 = makeButton(this, QStringLiteral("SB_Addto_3000"), QStringLiteral("Link"));
    v->addWidget(buttonBar(this, {L_3003_lfdnr, SB_Left_3000, SB_Right_3000, SB_New_3000, SB_OK_3000,
                                  SB_copy_clipboard_3000, SB_paste_clipboard_3000, CB_Activity_3000,
                                  SB_Addto_3000}));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SCB_3000"));
    scroll->setWidgetResizable(true);
    stepScrollBox(scroll);
    auto* fields = new QWidget(scroll);
    FieldGrid g(fields, 4);
    L_3007 = field(fields, "L_3007", 3007, "Measuring point");
    // Editable: a name typed here that the list lacks becomes a new measuring point in
    // afterCommit.
    CB_3007 = makeCombo(fields, "CB_3007", 3007, true);
    g.add(L_3007, CB_3007);
    L_3012 = field(fields, "L_3012", 3012, "Sample number");
    E_3012 = named(new QLineEdit(fields), QStringLiteral("E_3012"), 3012);
    g.add(L_3012, E_3012);
    L_3006 = field(fields, "L_3006", 3006, "Date");
    DE_3006 = dateEdit(fields, "DE_3006", 3006);
    g.add(L_3006, DE_3006);
    L_3050 = field(fields, "L_3050", 3050, "Blank sample");
    RG_3050 = control<TRadioGroup>(fields, "RG_3050", 3050);
    g.add(L_3050, RG_3050);

    L_3004 = field(fields, "L_3004", 3004, "Device");
    CB_3004 = makeCombo(fields, "CB_3004", 3004);
    SB_Device = makeButton(fields, QStringLiteral("SB_Device"), QStringLiteral("..."));
    g.add(L_3004, buttonBar(fields, {CB_3004, SB_Device}));
    // Holds the internal name of the device in use, which may be missing from the combo.
    // checkSample and afterCommit go by this text and not by the combo's choice.
    E_3004 = shownEdit(fields, "E_3004");
    g.add(nullptr, E_3004);
    L_3013 = field(fields, "L_3013", 3013, "Device number");
    E_3013 = shownEdit(fields, "E_3013", 3013);
    g.add(L_3013, E_3013);
    L_3011 = field(fields, "L_3011", 3011, "Device class");
    E_3011 = shownEdit(fields, "E_3011", 3011);
    g.add(L_3011, E_3011);

    L_3014 = field(fields, "L_3014", 3014, "Start");
    // The time box carries the field number and the date box has 0. The stored value is one stamp,
    // which afterCommit joins from both boxes.
    DTP_3014 = dateEdit(fields, "DTP_3014", 0);
    TE_3014 = timeEdit(fields, "TE_3014", 3014);
    g.add(L_3014, dateAndTime(fields, DTP_3014, TE_3014));
    L_3015 = field(fields, "L_3015", 3015, "Stop");
    DTP_3015 = dateEdit(fields, "DTP_3015", 0);
    TE_3015 = timeEdit(fields, "TE_3015", 3015);
    g.add(L_3015, dateAndTime(fields, DTP_3015, TE_3015));
    L_3016 = field(fields, "L_3016", 3016, "Sampling time");
    E_3016 = shownEdit(fields, "E_3016", 3016);
    g.add(L_3016, E_3016);
    L_3008 = field(fields, "L_3008", 3008, "Sampling situation");
    CB_3008 = makeCombo(fields, "CB_3008", 3008);
    g.add(L_3008, CB_3008);

    L_3009 = field(fields, "L_3009", 3009, "Sampling type");
    RG_3009 = control<TRadioGroup>(fields, "RG_3009", 3009);
    g.add(L_3009, RG_3009);
    L_3010 = field(fields, "L_3010", 3010, "Shift or task");
    RG_3010 = control<TRadioGroup>(fields, "RG_3010", 3010);
    g.add(L_3010, RG_3010);
    L_3030 = field(fields, "L_3030", 3030, "Impactor");
    RG_3030 = control<TRadioGroup>(fields, "RG_3030", 3030);
    g.add(L_3030, RG_3030);
    L_3032 = field(fields, "L_3032", 3032, "Impactor description");
    M_3032 = makeMemo(fields, "M_3032", 3032);
    g.add(L_3032, M_3032);

    L_3020 = field(fields, "L_3020", 3020, "Collection medium");
    CB_3020 = makeCombo(fields, "CB_3020", 3020);
    g.add(L_3020, CB_3020);
    L_3021 = field(fields, "L_3021", 3021, "Collection class");
    XE_3021 = makeEdit(fields, "XE_3021", 3021);
    SB_Collection_Class = makeButton(fields, QStringLiteral("SB_Collection_Class"), QStringLiteral("..."));
    // Kept hidden: the class code is typed into XE_3021, and that box is the one bound to the
    // sample's column.
    CB_3021 = makeCombo(fields, "CB_3021", 0);
    CB_3021->hide();
    g.add(L_3021, buttonBar(fields, {XE_3021, SB_Collection_Class, CB_3021}));
    P_Collection = named(new QFrame(fields), QStringLiteral("P_Collection"));
    auto* pc = new QVBoxLayout(P_Collection);
    pc->setContentsMargins(0, 0, 0, 0);
    M_3021_Longtitle = makeMemo(P_Collection, "M_3021_Longtitle", 0, 40);
    M_3021_Longtitle->setReadOnly(true);
    pc->addWidget(M_3021_Longtitle);
    P_Collection->hide();
    g.add(nullptr, P_Collection, 2);
    L_3024 = field(fields, "L_3024", 3024, "Collection material");
    M_3024 = makeMemo(fields, "M_3024", 3024);
    g.add(L_3024, M_3024, 2);
    L_3025 = field(fields, "L_3025", 3025, "Remark on the collection");
    M_3025 = makeMemo(fields, "M_3025", 3025);
    g.add(L_3025, M_3025, 2);

    L_3035 = field(fields, "L_3035", 3035, "Dilution");
    RG_3035 = control<TRadioGroup>(fields, "RG_3035", 3035);
    g.add(L_3035, RG_3035);
    // The two details share a frame so that they can be shown and hidden together. The frame is
    // visible while the first item of RG_3035 is chosen.
    P_3000_Dilution = named(new QFrame(fields), QStringLiteral("P_3000_Dilution"));
    auto* pd = new QFormLayout(P_3000_Dilution);
    pd->setContentsMargins(0, 0, 0, 0);
    L_3036 = field(P_3000_Dilution, "L_3036", 3036, "Dilution detail 1");
    M_3036 = makeMemo(P_3000_Dilution, "M_3036", 3036, 36);
    pd->addRow(L_3036, M_3036);
    L_3037 = field(P_3000_Dilution, "L_3037", 3037, "Dilution detail 2");
    M_3037 = makeMemo(P_3000_Dilution, "M_3037", 3037, 36);
    pd->addRow(L_3037, M_3037);
    g.add(nullptr, P_3000_Dilution, 3);

    L_3040 = field(fields, "L_3040", 3040, "Volume flow");
    XE_3040 = makeEdit(fields, "XE_3040", 3040, TXEdit::vReal);
    g.add(L_3040, XE_3040);
    L_3041 = field(fields, "L_3041", 3041, "Unit");
    cb_3041 = makeCombo(fields, "cb_3041", 3041);
    g.add(L_3041, cb_3041);
    L_3028 = field(fields, "L_3028", 3028, "Time interval");
    TE_3028 = timeEdit(fields, "TE_3028", 3028);
    g.add(L_3028, TE_3028);
    L_3029 = field(fields, "L_3029", 3029, "Averaging interval");
    TE_3029 = timeEdit(fields, "TE_3029", 3029);
    g.add(L_3029, TE_3029);
    L_3070 = field(fields, "L_3070", 3070, "Air velocity");
    XE_3070 = makeEdit(fields, "XE_3070", 3070, TXEdit::vReal);
    g.add(L_3070, XE_3070);
    g.newLine();
    L_3077 = field(fields, "L_3077", 3077, "Remark on the strategy");
    M_3077 = makeMemo(fields, "M_3077", 3077);
    g.add(L_3077, M_3077, 2);
    L_3017 = field(fields, "L_3017", 3017, "Remark");
    M_3017 = makeMemo(fields, "M_3017", 3017);
    g.add(L_3017, M_3017, 2);
    scroll->setWidget(fields);
    v->addWidget(scroll, 2);

    ASG_3000 = named(new TAlignStringGrid(this), QStringLiteral("ASG_3000"));
    // The header and one empty row, before load knows how many samples there are.
    ASG_3000->setRowCount(2);
    v->addWidget(ASG_3000, 1);

    setUpCycle();
    connect(SB_OK_3000, &QToolButton::clicked, this, [this] { SB_OK_3000Click(SB_OK_3000); });
    connect(SB_New_3000, &QToolButton::clicked, this, [this] { SB_New_3000Click(); });
    connect(SB_Right_3000, &QToolButton::clicked, this, [this] { SB_Right_3000Click(); });
    connect(SB_Left_3000, &QToolButton::clicked, this, [this] { SB_Left_3000Click(); });
    connect(SB_copy_clipboard_3000, &QToolButton::clicked, this, [this] { SB_copy_clipboard_3000Click(); });
    connect(SB_paste_clipboard_3000, &QToolButton::clicked, this,
            [this] { SB_paste_clipboard_3000Click(SB_paste_clipboard_3000); });
    cycle.showChosenLines(ASG_3000, [this] { ASG_3000DblClick(); });
    connect(SB_Device, &QToolButton::clicked, this, [this] { SB_DeviceClick(); });
    // activated is emitted for a choice by the user and not for one made in code. showDevice can
    // therefore select a stored device without CB_3004Change replacing the sample's values by the
    // device's defaults.
    connect(CB_3004, &QComboBox::activated, this, [this] { CB_3004Change(); });
    connect(SB_Collection_Class, &QToolButton::clicked, this, [this] { SB_Collection_ClassClick(); });
    // textEdited leaves out changes made with setText, so showing a sample does not pass for
    // typing.
    connect(XE_3021, &QLineEdit::textEdited, this, [this] { XE_3021Change(); });
    connect(RG_3035, &TRadioGroup::itemClicked, this, [this] { RG_3035Click(); });
    connect(TE_3014, &TTimeEdit::OnExit, this, [this] { TE_3014Exit(); });
    connect(TE_3015, &TTimeEdit::OnExit, this, [this] { TE_3015Exit(); });
    connect(DTP_3014, &TDateEdit::OnExit, this, [this] { DTP_3014Exit(); });
    connect(DTP_3015, &TDateEdit::OnExit, this, [this] { DTP_3015Exit(); });
    connect(SB_Addto_3000, &QToolButton::clicked, this, [this] { SB_Addto_3000Click(); });
    bindKeyRules(KeyRule::BackspaceEmpties, CB_3008, CB_3020, CB_3021, cb_3041);
    bindKeyRule(CB_3004, KeyRule::BackspaceEmpties, [this] { CB_3004Change(); });
    bindKeyRule(XE_3021, KeyRule::EnterMovesOn);
    // The title is looked up in the database when the field is left, not on each key.
    onExit(XE_3021, [this] { XE_3021Exit(); });
    bindCancelEnablers();
    // The columns the page's text fields store: their limits.
    nameColumns(this, {{"CB_3007", "ST_3007_MP_NAME"},
                       {"E_3012", "ST_3012_ORGSAMPNO"},
                       {"M_3017", "ST_3017_REM"},
                       {"XE_3021", "ST_3021_SAMPL_CARRIER"},
                       {"M_3024", "ST_3024_COLL_MAERTIAL"},
                       {"M_3025", "ST_3025_COLL_REM"},
                       {"M_3032", "ST_3032_IMPACT_DESC"},
                       {"M_3036", "ST_3036_DILUTION_1"},
                       {"M_3037", "ST_3037_DILUTION_2"},
                       {"XE_3040", "ST_3040_VOL_FLOW"},
                       {"XE_3070", "ST_3070_AIR_VELOCITY"},
                       {"M_3077", "ST_3077_STRAT_REM"}});
}

void SamplesPage::bindCancelEnablers()
{
    // What the user changes in these fields can be cancelled.
    const auto change = [this] { services().Change(); };
    for (QLineEdit* e : {static_cast<QLineEdit*>(XE_3040), static_cast<QLineEdit*>(XE_3070), E_3011, E_3013, E_3012,
                         E_3004})
        connect(e, &QLineEdit::textEdited, this, change);
    // textChanged is emitted for changes made in code too, so the focus has to tell typing from
    // the filling of the boxes when a sample is shown.
    for (QPlainTextEdit* m : {M_3032, M_3037, M_3036, M_3017, M_3077, M_3025, M_3024})
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] {
            if (m->hasFocus())
                services().Change();
        });
    for (QComboBox* c : {static_cast<QComboBox*>(CB_3021), static_cast<QComboBox*>(cb_3041),
                         static_cast<QComboBox*>(CB_3008), static_cast<QComboBox*>(CB_3007)})
        connect(c, &QComboBox::activated, this, change);
    // Typing into an editable combo does not emit activated, so its line edit needs a connection
    // of its own.
    if (CB_3007->lineEdit())
        connect(CB_3007->lineEdit(), &QLineEdit::textEdited, this, change);
    for (TRadioGroup* g : {RG_3030, RG_3050, RG_3009, RG_3010})
        connect(g, &TRadioGroup::itemClicked, this, change);
}

void SamplesPage::setUpCycle()
{
    // The cycle gets the addresses of the series' list, index and copy slot, not copies. load may
    // replace the content of liste_Samples, but the series object has to stay where it is as long
    // as the page uses it.
    auto& c = cycle;
    TSeriesState& s = series();
    c.list = &s.liste_Samples;
    c.number = L_3003_lfdnr;
    c.index = &s.indexsample;
    c.okButton = SB_OK_3000;
    c.pasteButton = SB_paste_clipboard_3000;
    c.copySlot = &s.indexsample_copy;
    c.firstField = CB_3007;
    c.leftMinimum = 1;
    c.idOf = [](const TSampleData& r) { return QString::number(r.mST_3003_SID); };
    c.noun = QStringLiteral("Sample");
    // A sample without a number is named after its measuring point.
    c.nameOf = [](const TSampleData& r) {
        return shortRecordName(r.mST_3012_ORGSAMPNO.trimmed().isEmpty() ? r.mST_3007_MP_NAME : r.mST_3012_ORGSAMPNO);
    };
    c.setId = [](TSampleData& r, const QString& id) { r.mST_3003_SID = id.toInt(); };
    c.setRunning = [](TSampleData& r, int n) { r.mLfdnr = n; };
    c.seriesId = [this] { return series().messserieNr; };
    using F = CycleField<TSampleData>;
    const bool noPaste = false;
    // Plain texts that go unchanged from box to member are bound here. Codes, dates and looked-up
    // values need converting and are handled in afterCommit, showExtra and pasteExtra, so a new
    // field of that kind has to be added to all three.
    c.fields = {
        F{textIo(E_3012), &TSampleData::mST_3012_ORGSAMPNO},
        F{textIo(E_3013), &TSampleData::mST_3013_ORGDEVICENO},
        F{textIo(M_3077), &TSampleData::mST_3077_STRAT_REM},
        F{textIo(M_3024), &TSampleData::mST_3024_COLL_MAERTIAL},
        F{textIo(M_3025), &TSampleData::mST_3025_COLL_REM},
        F{textIo(M_3032), &TSampleData::mST_3032_IMPACT_DESC},
        F{textIo(M_3036), &TSampleData::mST_3036_DILUTION_1},
        F{textIo(M_3037), &TSampleData::mST_3037_DILUTION_2},
        F{textIo(M_3017), &TSampleData::mST_3017_REM, noPaste},
        F{textIo(XE_3040), &TSampleData::mST_3040_VOL_FLOW},
        F{textIo(XE_3070), &TSampleData::mST_3070_AIR_VELOCITY},
        F{textIo(XE_3021), &TSampleData::mST_3021_SAMPL_CARRIER},
    };
    c.form = this;
    c.check = [this](QObject* sender) { return checkSample(sender); };
    c.afterCommit = [this](TSampleData& r, bool appended) { afterCommit(r, appended); };
    c.clear = [this] { clear_3000(); };
    c.showExtra = [this](TSampleData& r) { showExtra(r); };
    c.pasteExtra = [this](const TSampleData& r) { pasteExtra(r); };
    c.cancelAtZero = [this] { load(); };
}

void SamplesPage::clear_3000()
{
    for (QPlainTextEdit* m : {M_3077, M_3024, M_3025, M_3032, M_3017, M_3037, M_3036, M_3021_Longtitle})
        clearMemo(m);
    for (QLineEdit* e : {E_3004, E_3012, E_3013, E_3011, E_3016})
        clearLine(e);
    for (TXEdit* e : {XE_3021, XE_3040, XE_3070})
        clearLine(e);
    CB_3007->setCurrentIndex(-1);
    // Choosing -1 does nothing when no item was chosen before, as after typing a free name, so the
    // typed text has to be emptied separately.
    CB_3007->setEditText(QString());
    for (TTimeEdit* t : {TE_3014, TE_3015, TE_3028, TE_3029})
        t->setZeit(EmptyDateTime);
    for (QComboBox* c : {static_cast<QComboBox*>(CB_3004), static_cast<QComboBox*>(CB_3008),
                         static_cast<QComboBox*>(CB_3020), static_cast<QComboBox*>(CB_3021),
                         static_cast<QComboBox*>(cb_3041)})
        reset_combo(c);
    // Unit and blank sample fall back to their list's default, unlike the other choices, which are
    // left empty.
    selectDefault(cb_3041, list(3041));
    RadioGroupAdapter blank(RG_3050);
    selectDefault(blank, list(3050));
    // Chooses the second item if the list has one, else none. Either way the first is not chosen,
    // so the dilution details are hidden for a blank sample.
    RG_3035->setItemIndex(RG_3035->Items().size() > 1 ? 1 : -1);
    P_3000_Dilution->setVisible(RG_3035->ItemIndex() == 0);
    RG_3009->setItemIndex(-1);
    RG_3010->setItemIndex(-1);
    P_Collection->hide();
    // The series' begin, or nothing: never a date of what was shown before.
    const QDate begin = seriesBeginDate(series(), services());
    for (TDateEdit* d : {DTP_3014, DTP_3015})
        d->setDatum(begin.isValid() ? fromQDate(begin) : EmptyDateTime);
}

void SamplesPage::zeige_3000(TSampleData& sample)
{
    cycle.showRow(sample);
}

// Looks for the name among the institute's devices and asks the database for an id they do not
// contain. A stored sample thus still shows its device when the combo cannot. Ids of 0 or less are
// not looked up, and a failed query leaves the name empty.
void SamplesPage::showDevice(int did)
{
    TSeriesState& s = series();
    selectCode(CB_3004, list(3004), QString::number(did));
    QString name;
    for (const auto& d : s.liste_devices)
        if (d->mSt_0802_DID == did)
            name = d->mSt_0804_INTERN_NAME;
    if (name.isEmpty() && did > 0) {
        try {
            name = TSampleData::getDeviceInternalNamebydid(did);
        } catch (const std::exception&) {
        }
    }
    E_3004->setText(name);
}

void SamplesPage::showCollectionTitle()
{
    // Shows the long title for the code in XE_3021, reading the box and not the sample. With an
    // empty code there is nothing to look up, and the frame goes away together with the old title.
    const QString code = XE_3021->text().trimmed();
    if (code.isEmpty()) {
        clearMemo(M_3021_Longtitle);
        P_Collection->hide();
        return;
    }
    QString title;
    try {
        title = series().basicDataTable->BAS_Bez(
            QStringLiteral("SELECT CL_LONG_TITLE FROM COLLECTION_CLASS WHERE CL_VALID = 0 AND CL_SHOW_FIELD = 1 "
                           "AND CL_LANG = :LANG AND CL_CODE = :CODE"),
            {{QStringLiteral("LANG"), sprache_aktuell}, {QStringLiteral("CODE"), code}});
    } catch (const std::exception&) {
        title.clear();
    }
    setMemoText(M_3021_Longtitle, title);
    // A code without a title is taken out of the field, and the line below then hides the frame,
    // because it tests the text after this step.
    if (title.isEmpty())
        clearLine(XE_3021);
    P_Collection->setVisible(!XE_3021->text().isEmpty());
}

void SamplesPage::showExtra(TSampleData& r)
{
    TSeriesState& s = series();
    L_3003_lfdnr->setText(QString::number(r.mLfdnr));
    // Without a stored stamp only the time is emptied; the date box keeps the day it shows.
    if (!r.mST_3014_SAMP_START.isEmpty())
        showStamp(DTP_3014, TE_3014, r.mST_3014_SAMP_START);
    else
        TE_3014->setZeit(EmptyDateTime);
    if (!r.mST_3015_SAMP_STOP.isEmpty())
        showStamp(DTP_3015, TE_3015, r.mST_3015_SAMP_STOP);
    else
        TE_3015->setZeit(EmptyDateTime);
    E_3016->setText(r.mST_3016_SAMPTIME);
    showDevice(r.mST_3004_DID);
    // The row holds the device class as a code, the box shows its title in the current language.
    // An empty code is not looked up.
    E_3011->setText(r.mST_3011_DEVICE_CODE.isEmpty()
                        ? QString()
                        : TSampleData::getDeviceTitlebycode(sprache_aktuell, r.mST_3011_DEVICE_CODE));
    showRadioCode(RG_3050, list(3050), r.mST_3050_BLANK);
    // A stored sample shows its own date only: the series' begin date in
    // place of a missing one would be a date nobody stored, and typing it
    // would change nothing that a save could see.
    const QDateTime measured = parseStamp(r.mST_3006_MEASDATE);
    DE_3006->setDatum(measured.isValid() && r.mST_3006_MEASDATE != QLatin1String("00.00.0000")
                          ? fromQDate(measured.date())
                          : EmptyDateTime);
    if (r.mST_3002_MPID > 0) {
        // The position in the code list is used as the position in the combo, so both must keep
        // the same order. load builds them in step, and afterCommit appends a new name to both.
        const int at = list(3007).positionOfCode(QString::number(r.mST_3002_MPID));
        CB_3007->setCurrentIndex(at);
        // A point the list lacks is still shown by the name stored with the sample.
        if (at < 0)
            CB_3007->setEditText(r.mST_3007_MP_NAME);
    }
    showItemCode(CB_3008, r.mST_3008_SAMP_SIT);
    showRadioCode(RG_3009, list(3009), r.mST_3009_SAMPSPECS);
    showRadioCode(RG_3010, list(3010), r.mST_3010_SHIFTTASK);
    showItemCode(CB_3020, r.mST_3020_COLLECTION);
    showRadioCode(RG_3030, list(3030), r.mST_3030_IMPACTORY);
    showRadioCode(RG_3035, list(3035), r.mST_3035_DILUTION);
    P_3000_Dilution->setVisible(RG_3035->ItemIndex() == 0);
    showItemCode(cb_3041, r.mST_3041_VOL_FLOW_UNIT);
    setTimeText(TE_3028, r.mST_3028_TIME_INTERVAL);
    setTimeText(TE_3029, r.mST_3029_AVER_INTERVAL);
    // Works on the text in XE_3021, so that box must hold this sample's code by now.
    showCollectionTitle();
    fill_ASG_3000();
    if (!s.liste_SamplesPoint.empty()) {
        if (TSamplePoints* p = TSamplePoints::findPointbyID(s.liste_SamplesPoint, r.mST_3002_MPID))
            *s.samplePoint = *p;
        // The running number doubles as the position in liste_Samples, counted from 1, which is
        // how parentSample on the points page reads it.
        s.indexsample = r.mLfdnr;
    }
}

void SamplesPage::fill_ASG_3000()
{
    const TSampleList& samples = series().liste_Samples;
    // The rows of samples are written whole below; only those beyond are emptied.
    for (int r = int(samples.size()) + 1; r < ASG_3000->RowCount(); ++r)
        for (int c = 0; c < 6; ++c)
            ASG_3000->setCells(c, r, QString());
    fitGridRows(ASG_3000, int(samples.size()));
    const CodeList devices = list(3004);
    for (int i = 0; i < int(samples.size()); ++i) {
        const TSampleData& r = *samples[i];
        // Column 0 is the sample's position, counted from 1. ASG_3000DblClick reads it back to
        // know which sample to show, so it has to stay the first column.
        ASG_3000->setRows(i + 1, {QString::number(i + 1), devices.textOfCode(QString::number(r.mST_3004_DID)),
                                  r.mST_3012_ORGSAMPNO, r.mST_3007_MP_NAME, r.mST_3014_SAMP_START,
                                  r.mST_3015_SAMP_STOP});
    }
    const int n = cycleNumber(L_3003_lfdnr);
    if (n >= 1 && n < ASG_3000->RowCount())
        ASG_3000->setRow(n);
}

bool SamplesPage::checkSample(QObject*)
{
    // A sample needs a start, a stop and a device. The device is tested by its shown name, because
    // that is what afterCommit looks it up with.
    if (!hasTime(TE_3014) || !hasTime(TE_3015) || E_3004->text().isEmpty()) {
        warn(44);
        return false;
    }
    services().setCancelEnabled(false);
    if (CB_3007->currentText().isEmpty()) {
        warn(46);
        return false;
    }
    services().setCancelEnabled(true);
    // The helper returns true when it refuses the pair, hence the negation.
    return !refusesStopBeforeStart(DTP_3014, TE_3014, DTP_3015, TE_3015);
}

void SamplesPage::afterCommit(TSampleData& r, bool)
{
    // Turns the boxes that are not bound as plain text into values of the row, then brings grid,
    // points and trees up to date. The order counts: the measuring point's id and the times must
    // be in r before the loop over liste_Points copies them.
    TSeriesState& s = series();
    EntryServices& w = services();

    // Measuring point: a name not listed yet is a new point of the series.
    const QString name = CB_3007->currentText();
    r.mST_3007_MP_NAME = name;
    QStringList& points = w.codeList(3007);
    // Upper and lower case count, so "Hall A" and "hall a" are two measuring points.
    if (CB_3007->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        if (points.isEmpty())
            points << QStringLiteral("-1");
        int n = 1;
        try {
            // The first line of the list is no entry and is skipped. If no number can be derived,
            // the size of the list serves: the leading line and three entries give 4.
            n = nextListNumber(points.mid(1));
        } catch (const std::exception&) {
            n = int(points.size());
        }
        CB_3007->addItem(name);
        // Combo, code list and liste_SamplesPoint each gain the new point here, because positions
        // in one are used to look into another.
        points << name + QLatin1Char('=') + QString::number(n);
        auto p = std::make_unique<TSamplePoints>();
        p->mMPID = n;
        p->mSID = r.mST_3003_SID;
        p->mMPName = name;
        p->mLfdnr = int(s.liste_SamplesPoint.size()) + 1;
        *s.samplePoint = *p;
        // p is empty after the move, so the copy into samplePoint has to be made before it.
        s.liste_SamplesPoint.push_back(std::move(p));
        s.indexsample = int(s.liste_Samples.size());
    }
    // Reads the id back from the list, which contains the name by now, whether it was chosen or
    // has just been added.
    const int mpid = CodeList(points).codeOfText(name).toInt();
    // The stored points of the sample follow a new measuring point with the next save.
    if (mpid != r.mST_3002_MPID)
        moved_.insert(r.mST_3003_SID);
    r.mST_3002_MPID = mpid;
    CB_3007->setCurrentIndex(CB_3007->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    r.mST_3001_MID = s.messserieNr.toInt();

    // Device: the one of the shown internal name.
    const QString deviceName = E_3004->text();
    TDevices* device = TSampleData::findDevice(deviceName, s.liste_devices);
    // Declared outside the block because device may point into this list. It has to live until the
    // device's values have been copied below.
    std::unique_ptr<TDevicesList> all;
    if (!device) {
        try {
            all = TSampleData::getDevices(QString());
        } catch (const std::exception&) {
        }
        if (all)
            device = TSampleData::findDevice(deviceName, *all);
    }
    // If no device of that name is found, the row keeps the device id and class it had.
    if (device) {
        r.mST_3004_DID = device->mSt_0802_DID;
        r.mST_3011_DEVICE_CODE = device->mSt_0810_DEVICE_CODE;
    }

    // A date that does not convert is no date.
    const QDate measured = dateOf(DE_3006);
    r.mST_3006_MEASDATE = measured.isValid() ? measured.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    r.mST_3008_SAMP_SIT = itemCode(CB_3008);
    r.mST_3009_SAMPSPECS = radioCode(RG_3009, list(3009));
    r.mST_3010_SHIFTTASK = radioCode(RG_3010, list(3010));
    // The new stamps are held apart first, since the comparison needs the row's old ones. Writing
    // them into r earlier would make every change look like none and leave the stored points with
    // the old times.
    const QString start = stampOf(DTP_3014, TE_3014);
    const QString stop = stampOf(DTP_3015, TE_3015);
    // The stored points of the sample follow its times with the next save.
    if (start != r.mST_3014_SAMP_START || stop != r.mST_3015_SAMP_STOP)
        retimed_.insert(r.mST_3003_SID);
    r.mST_3014_SAMP_START = start;
    r.mST_3015_SAMP_STOP = stop;
    // The sampling time is the shown pair's, whichever way the times came
    // (typed and left, or put back by a reopening).
    if (hasTime(TE_3014) && hasTime(TE_3015))
        TE_3014Exit();
    r.mST_3016_SAMPTIME = E_3016->text();
    r.mST_3020_COLLECTION = itemCode(CB_3020);
    // An interval box without a time stores an empty text, not midnight.
    r.mST_3028_TIME_INTERVAL = timeText(TE_3028);
    r.mST_3029_AVER_INTERVAL = timeText(TE_3029);
    r.mST_3030_IMPACTORY = radioCode(RG_3030, list(3030));
    r.mST_3035_DILUTION = radioCode(RG_3035, list(3035));
    r.mST_3041_VOL_FLOW_UNIT = itemCode(cb_3041);
    r.mST_3050_BLANK = radioCode(RG_3050, list(3050));
    L_3003_lfdnr->setText(QString::number(r.mLfdnr));
    fill_ASG_3000();

    // The sample's points take its measuring point and times; unsaved
    // points stay as they are.
    TreeModel& tree2 = *w.activityTree().model();
    const QString caption = w.selectedNode() ? w.selectedNode()->firstLine() : QString();
    // Points of other samples are skipped, so the loop does no harm if the list still holds those
    // of another sample.
    for (auto& p : s.liste_Points) {
        if (p->mST_3103_SID != r.mST_3003_SID)
            continue;
        p->mST_3102_MP_ID = r.mST_3002_MPID;
        p->mST_3114_SAMP_START = r.mST_3014_SAMP_START;
        p->mST_3115_SAMP_STOP = r.mST_3015_SAMP_STOP;
        s.treemaker->selectedNode(tree2, r.mLfdnr, p->mLfdNr, caption);
        // For point 1 of sample 2 the label reads "[2.1] ", then the caption, then start and stop
        // in brackets, joined by a hyphen.
        for (TreeNode* n : tree2.selected())
            n->setFirstLine(QLatin1Char('[') + QString::number(r.mLfdnr) + QLatin1Char('.')
                            + QString::number(p->mLfdNr) + QStringLiteral("] ") + caption + QStringLiteral(" (")
                            + shortStamp(p->mST_3114_SAMP_START) + QLatin1Char('-')
                            + shortStamp(p->mST_3115_SAMP_STOP) + QLatin1Char(')'));
        // The selection is emptied for the next point, so that its labels do not land on the nodes
        // of this one.
        tree2.clearSelection();
    }

    if (!s.liste_SamplesPoint.empty())
        if (TreeNode* node = w.selectedNode())
            s.treemaker->addSample(*w.navigationTree().model(), node);
}

void SamplesPage::pasteExtra(const TSampleData& r)
{
    // Fills the boxes from the copied sample as far as the bound fields do not. Start and stop
    // appear neither here nor in that table, so the pasted sample does not take over the sampling
    // times of its source.
    showDevice(r.mST_3004_DID);
    E_3011->setText(r.mST_3011_DEVICE_CODE.isEmpty()
                        ? QString()
                        : TSampleData::getDeviceTitlebycode(sprache_aktuell, r.mST_3011_DEVICE_CODE));
    showRadioCode(RG_3050, list(3050), r.mST_3050_BLANK);
    const QDateTime measured = parseStamp(r.mST_3006_MEASDATE);
    DE_3006->setDatum(measured.isValid() && r.mST_3006_MEASDATE != QLatin1String("00.00.0000")
                          ? fromQDate(measured.date())
                          : EmptyDateTime);
    // Unlike showExtra, a measuring point the list lacks leaves no name behind, and checkSample
    // asks for one if the box is empty.
    if (r.mST_3002_MPID > 0)
        CB_3007->setCurrentIndex(list(3007).positionOfCode(QString::number(r.mST_3002_MPID)));
    showItemCode(CB_3008, r.mST_3008_SAMP_SIT);
    showRadioCode(RG_3009, list(3009), r.mST_3009_SAMPSPECS);
    showRadioCode(RG_3010, list(3010), r.mST_3010_SHIFTTASK);
    showItemCode(CB_3020, r.mST_3020_COLLECTION);
    P_Collection->setVisible(!XE_3021->text().isEmpty());
    setTimeText(TE_3028, r.mST_3028_TIME_INTERVAL);
    setTimeText(TE_3029, r.mST_3029_AVER_INTERVAL);
    showRadioCode(RG_3030, list(3030), r.mST_3030_IMPACTORY);
    showRadioCode(RG_3035, list(3035), r.mST_3035_DILUTION);
    P_3000_Dilution->setVisible(RG_3035->ItemIndex() == 0);
    showItemCode(cb_3041, r.mST_3041_VOL_FLOW_UNIT);
    showCollectionTitle();
}

void SamplesPage::SB_OK_3000Click(QObject* sender)
{
    cycle.commit(sender);
}

void SamplesPage::SB_New_3000Click()
{
    cycle.newRow(SB_New_3000);
}

void SamplesPage::SB_Right_3000Click()
{
    cycle.right(SB_Right_3000);
}

void SamplesPage::SB_Left_3000Click()
{
    cycle.left(SB_Left_3000);
}

void SamplesPage::SB_copy_clipboard_3000Click()
{
    cycle.copy(SB_copy_clipboard_3000);
}

void SamplesPage::SB_paste_clipboard_3000Click(QObject*)
{
    cycle.paste();
}

void SamplesPage::cancel(QObject*)
{
    cycle.cancel();
}

void SamplesPage::ASG_3000DblClick()
{
    // Row 0 is the header, and an empty first cell marks the spare row of a grid without samples.
    const int line = ASG_3000->Row();
    if (line < 1 || ASG_3000->Cells(0, line).trimmed().isEmpty())
        return;
    cycle.show(ASG_3000->Cells(0, line).trimmed().toInt());
}

void SamplesPage::SB_DeviceClick()
{
    // The query object is shared through NDM, so text, parameters, titles and widths are set anew
    // for this call. Titles and widths have four entries, one for each selected column in the same
    // order.
    TIBLookupQuery& q = NDM->IBLookupQuery1;
    q.setSQL(QStringLiteral("Select ST_0802_DID,ST_0803_SERNO,ST_0804_INTERN_NAME,DEV_TITLE from ST_0800,DEVICES_CLASS "
                            "where (ST_0810_DEVICE_CODE=DEV_CODE) and (ST_0801_IID=:iid) and (Dev_Valid=0) "
                            "order by ST_0815_Model,ST_0816_MODEL_NAME"));
    q.clearParams();
    q.setParam(0, series().institut);
    // A text number beyond the loaded table gives an empty title instead of reading past its end.
    auto formText = [](int n) {
        return n < liste_uebersetzungen_formular.size() ? liste_uebersetzungen_formular.at(n).text : QString();
    };
    q.Titles = QStringList{L_3004->text(), L_3013->text(), formText(78), formText(79)};
    q.DispWidth = QStringList{QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("60")};
    if (!q.execute() || q.Values.isEmpty())
        return;
    // The first value is the device id, the first column of the query. Selecting it in code does
    // not emit activated, so CB_3004Change is called by hand to bring in the device's values.
    selectCode(CB_3004, list(3004), q.Values.first().trimmed());
    CB_3004Change();
}

void SamplesPage::CB_3004Change()
{
    // A device chosen by the user replaces the collection medium, device number, class, flow and
    // unit by its own. Without a device these are emptied, while the time interval stays in both
    // cases unless the device brings one.
    TSeriesState& s = series();
    TDevices* d = CB_3004->currentIndex() < 0 ? nullptr
                                              : TSampleData::findDevice(CB_3004->currentText(), s.liste_devices);
    if (d) {
        E_3013->setText(d->mSt_0803_SERNO);
        reset_combo(CB_3020);
        reset_combo(cb_3041);
        selectItemData(CB_3020, d->mST_0820_COLLECTION);
        E_3011->setText(TSampleData::getDeviceTitlebycode(sprache_aktuell, d->mSt_0810_DEVICE_CODE));
        // A device without a flow leaves the field empty for typing.
        XE_3040->setText(d->mST_0840_VOL != 0.0 ? kelpo::displayNumber(d->mST_0840_VOL) : QString());
        // The unit is a code of the unit list, not a position in it.
        selectItemData(cb_3041, d->mST_0841_VOL_DIM);
        if (!d->mST_0828_TIINTER.trimmed().isEmpty())
            setTimeText(TE_3028, d->mST_0828_TIINTER);
        // The name has to be copied here, since commit and check read E_3004 and not the combo.
        E_3004->setText(CB_3004->currentText());
    } else {
        for (QLineEdit* e : {E_3013, E_3004, E_3011})
            clearLine(e);
        clearLine(XE_3040);
        reset_combo(CB_3020);
        reset_combo(cb_3041);
    }
    services().Change();
}

void SamplesPage::SB_Collection_ClassClick()
{
    // The picker is a callback that may not be set. Without it the button just puts the focus into
    // the field.
    if (showCollectionPicker)
        showCollectionPicker(*this);
    XE_3021->setFocus();
}

void SamplesPage::XE_3021Exit()
{
    showCollectionTitle();
}

void SamplesPage::XE_3021Change()
{
    // While typing, the frame follows only whether there is a text; the title is not renewed until
    // the field is left.
    P_Collection->setVisible(!XE_3021->text().isEmpty());
    services().Change();
}

void SamplesPage::RG_3035Click()
{
    P_3000_Dilution->setVisible(RG_3035->ItemIndex() == 0);
    services().Change();
}

void SamplesPage::TE_3014Exit()
{
    // Works from the shown boxes, and a missing time goes in as an invalid QTime. The date boxes
    // and afterCommit call this as well, so that the duration belongs to the pair on screen.
    E_3016->setText(pairDuration(dateOf(DTP_3014), hasTime(TE_3014) ? timeOf(TE_3014) : QTime(),
                                 dateOf(DTP_3015), hasTime(TE_3015) ? timeOf(TE_3015) : QTime(), true));
}

void SamplesPage::DTP_3014Exit()
{
    TE_3014Exit();
    const QDate begin = services().seriesBegin();
    // The begin given by the services comes first; the one stored in the series header stands in
    // when that is not valid. Both date boxes are passed because the start is judged together with
    // the stop.
    startDateExit(begin.isValid() ? begin : seriesBegin(series()), DTP_3014, DTP_3015);
}

void SamplesPage::DTP_3015Exit()
{
    TE_3014Exit();
    const QDate end = services().seriesEnd();
    // Same choice as for the start, with the end of the series.
    stopDateExit(end.isValid() ? end : seriesEnd(series()), DTP_3014, DTP_3015);
}

void SamplesPage::SB_Addto_3000Click()
{
    if (CB_Activity_3000->count() == 0)
        return;
    EntryServices& w = services();
    const TreeNode* nav = w.selectedNode();
    const QString caption = nav ? nav->firstLine() : QString();
    const int n = cycleNumber(L_3003_lfdnr);
    // The times are taken from the boxes, so the label shows them even before the sample is
    // committed.
    const QString label = ActivityLabels::itemLabel(0, n, caption,
                                                    shortStamp(stampOf(DTP_3014, TE_3014)),
                                                    shortStamp(stampOf(DTP_3015, TE_3015)));
    // Kind "3000" is no kind the relations keep: the redraw drops it again.
    ActivityLabels::addTo(*series().activityRelation, *w.activityTree().model(), CB_Activity_3000->currentText(),
                          nav, label, n, -1, QStringLiteral("3000"));
}

GridLayout SamplesPage::asgLayout()
{
    GridLayout l;
    // Six columns in the order in which fill_ASG_3000 writes its cells. That method also empties
    // six cells per spare row, so a new column has to be added in both places.
    l.columns = {GridColumn::fixed(50, QStringLiteral("Index")),
                 GridColumn::fixed(150, QStringLiteral("Device No.")),
                 GridColumn::fixed(200, QStringLiteral("Sampling ID")),
                 GridColumn::fixed(200, QStringLiteral("Measure Point")),
                 GridColumn::fixed(130, QStringLiteral("Start")),
                 GridColumn::fixed(130, QStringLiteral("Stop"))};
    l.defaultRowHeight = 40;
    return l;
}

void SamplesPage::load()
{
    TSeriesState& s = series();
    EntryServices& w = services();
    const int mid = s.messserieNr.toInt();

    // The copied sample, the points and the two sets of ids belong to the list that is about to be
    // replaced. Keeping the points would let the next save write those of a sample shown before.
    s.indexsample_copy.clear();
    SB_paste_clipboard_3000->setEnabled(false);
    s.liste_Points.clear();
    retimed_.clear();
    moved_.clear();
    for (TTimeEdit* t : {TE_3014, TE_3015, TE_3028, TE_3029})
        setUpTime(t, true);
    asgLayout().apply(*ASG_3000);

    // The institute's devices: internal name = device number.
    s.liste_devices.clear();
    // After a failed read the message is shown and loading goes on with an empty device list.
    try {
        if (auto read = TSampleData::getDevices(QString::number(s.institut)))
            s.liste_devices = std::move(*read);
    } catch (const std::exception& e) {
        showError(e);
    }
    QStringList& devices = w.codeList(3004);
    devices = QStringList{QStringLiteral("-1")};
    QStringList deviceNames;
    // The code list and the combo's names come from one loop, so that a position means the same
    // device in both.
    for (const auto& d : s.liste_devices) {
        devices << d->mSt_0804_INTERN_NAME + QLatin1Char('=') + QString::number(d->mSt_0802_DID);
        deviceNames << d->mSt_0804_INTERN_NAME;
    }
    setComboItems(CB_3004, deviceNames);

    translateGroup(this, 3000);
    const QDate begin = seriesBegin(s);
    DE_3006->setDatum(begin.isValid() ? fromQDate(begin) : EmptyDateTime);

    // Situation and collection media: an empty first item (none), then the data
    // lines with their codes as item data.
    fillWithEmptyFirst(CB_3008, loadFieldCodes(w, 3008));
    for (auto [group, field] : {std::pair{RG_3009, 3009}, {RG_3010, 3010}, {RG_3030, 3030}, {RG_3035, 3035},
                                {RG_3050, 3050}})
        fillRadio(group, loadFieldCodes(w, field), CodeListChoice::Default);
    deviceClasses.clear();
    QStringList& media = w.codeList(3020);
    try {
        deviceClasses = heldList(QStringLiteral("device classes"), [] { return TSampleData::getDeviceClass(sprache_geladen); });
        media = heldList(QStringLiteral("collection media %1").arg(sprache_aktuell),
                         [] { return TSampleData::getCollectionMedia(sprache_aktuell); });
    } catch (const std::exception& e) {
        // media refers to the shared code list, so it is emptied on failure. The combo then gets
        // just its empty item and no entries left from an earlier load.
        media.clear();
        showError(e);
    }
    fillWithEmptyFirst(CB_3020, CodeList(media));
    fillObjectCombo(cb_3041, loadUnitCodes(w, 3041), CodeListChoice::None);

    auto read = TSampleData::load_Samples(mid);
    s.liste_Samples = read ? std::move(*read) : TSampleList();
    // Remembers the list as read. save compares against this image to tell whether there is
    // anything to write, and after a failed read there is none to remember.
    if (read)
        s.stored.keepRead(&s.liste_Samples, s.liste_Samples, &TSampleData::savedImage);
    QStringList& points = w.codeList(3007);
    points = QStringList{QStringLiteral("-1")};
    s.liste_SamplesPoint.clear();

    TreeModel& tree = *w.navigationTree().model();
    TTreeMaker& maker = *s.treemaker;
    // A series without samples ends here: chooser, tree entry, boxes and grid are emptied and the
    // number is set to 0. markBlank comes last, so that the presets of clear_3000 do not count as
    // input.
    if (s.liste_Samples.empty()) {
        CB_3007->clear();
        maker.removeSamplePoint(tree);
        clear_3000();
        L_3003_lfdnr->setText(QStringLiteral("0"));
        emptyGrid(ASG_3000);
        cycle.markBlank();
        return;
    }

    // The first sample of each name stands for its measuring point; the
    // names seen are kept in a set, not searched for in the combo box.
    std::unordered_set<std::u16string_view> seen;
    // The set holds views into the names owned by liste_Samples, not copies. Those names must stay
    // unchanged until the loop is done.
    seen.reserve(s.liste_Samples.size());
    QStringList names;
    for (const auto& sample : s.liste_Samples) {
        const QString& name = sample->mST_3007_MP_NAME;
        if (name.isEmpty() ||
            !seen.insert(std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()))).second)
            continue;
        // Samples named A, B, A give the two points A and B, with the ids of the first sample of
        // each name. The list line, the name and the point are added together, so their positions
        // agree.
        points << name + QLatin1Char('=') + QString::number(sample->mST_3002_MPID);
        names << name;
        auto p = std::make_unique<TSamplePoints>();
        p->mMPID = sample->mST_3002_MPID;
        p->mSID = sample->mST_3003_SID;
        p->mMPName = name;
        p->mLfdnr = int(s.liste_SamplesPoint.size()) + 1;
        s.liste_SamplesPoint.push_back(std::move(p));
    }
    // The names of the series shown before stay when they are the same.
    setComboItems(CB_3007, names);
    // No point is chosen until showSample(1) below shows the first sample with its own.
    CB_3007->setCurrentIndex(-1);

    if (!s.liste_SamplesPoint.empty()) {
        if (TreeNode* node = maker.findNodebyTag(tree, TTreeMaker::kSamples))
            maker.addSample(tree, node);
    }
    *s.samplesData = *s.liste_Samples.front();
    showSample(1);
}

void SamplesPage::showFinding(const FindingKeys& keys)
{
    // keys[1] is the sample's id. It is searched for in the list, because showSample wants a
    // position counted from 1. If no sample has the id, the page stays as it is.
    const int sid = int(idValue(keys[1]));
    for (int i = 0; i < cycle.count(); ++i)
        if (cycle.row(i + 1)->mST_3003_SID == sid)
            showSample(i + 1);
}

TabSave SamplesPage::save(QObject* sender)
{
    TSeriesState& s = series();
    if (s.liste_Samples.empty())
        return TabSave::Nothing;
    // Samples and the shown sample's points as read or last saved, no time or
    // point to pass on: nothing to write.
    const QByteArray image = TSampleData::savedImage(s.liste_Samples);
    // Both images are taken before writing and are kept only after the commit. A failed save
    // therefore still counts as changed the next time.
    const QByteArray pointsImage = TPoints::savedImage(s.liste_Points);
    if (retimed_.empty() && moved_.empty() && s.stored.unchanged(&s.liste_Samples, image) &&
        (s.liste_Points.empty() || s.stored.unchanged(&s.liste_Points, pointsImage)))
        return TabSave::Unchanged;
    bool ok = false;
    // The set is emptied after the commit, but the tree is redrawn later, so the fact is noted
    // here.
    const bool retimed = !retimed_.empty();
    try {
        // All writes go through one scope and are committed together once every step has reported
        // success. After a failed step, ok keeps the following ones from running and the commit
        // from being reached.
        WriteScope scope(NDM->IBDb1);
        ok = TSampleData::save_Samples(scope, s.liste_Samples);
        // A sample whose times or measuring point changed passes them to
        // its stored points.
        for (const auto& sample : s.liste_Samples) {
            // Passes the times on in the database, because the stored points of samples other than
            // the shown one are not in liste_Points.
            if (ok && retimed_.count(sample->mST_3003_SID))
                ok = TPoints::setSampleTimes(scope, s.messserieNr.toInt(), sample->mST_3003_SID,
                                             sample->mST_3014_SAMP_START, sample->mST_3015_SAMP_STOP);
            if (ok && moved_.count(sample->mST_3003_SID))
                ok = TPoints::setMeasuringPoint(scope, s.messserieNr.toInt(), sample->mST_3003_SID,
                                                sample->mST_3002_MPID);
        }
        // The list holds the shown sample's points only: they replace that
        // sample's points, never the whole series'.
        if (ok && !s.liste_Points.empty())
            ok = TPoints::save_Point(scope, s.liste_Points);
        if (ok) {
            scope.commit();
            retimed_.clear();
            moved_.clear();
            s.stored.keep(&s.liste_Samples, image);
            if (!s.liste_Points.empty())
                s.stored.keep(&s.liste_Points, pointsImage);
        }
    } catch (const std::exception& e) {
        showError(e);
        // An exception may come after ok was already true, for example from the commit itself, so
        // it is set back here.
        ok = false;
    }
    if (ok) {
        // The sample-point links of the activity tree show the stored times.
        if (retimed) {
            // The labels contain the times, so the links of all samples are removed and built
            // again from the stored points. Without changed times this work is skipped.
            TreeModel& tree2 = *services().activityTree().model();
            for (int i = 1; i <= int(s.liste_Samples.size()); ++i)
                s.activityRelation->deleteChilds(tree2, QStringLiteral("3100"), i);
            ActivityLinks(s, tree2).rebuild({QStringLiteral("3100")});
        }
        return TabSave::Saved;
    }
    // Reading again replaces the edited rows by the stored ones, so it is done only when the
    // sender calls for it.
    if (showsStoredAfterFailedSave(sender))
        load();
    return TabSave::Failed;
}

// ---------------------------------------------------------------------------
// TS_3100
// ---------------------------------------------------------------------------

SamplePointsPage::SamplePointsPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                                   QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    // The controls come first and setUpCycle after them, as on the samples page, because the cycle
    // copies their pointers.
    auto* v = new QVBoxLayout(this);
    L_FirstOrder_3100 = makeLabel(this, QStringLiteral("L_FirstOrder_3100"), QStringLiteral("Samples"), 80022);
    L_LFDNR_FirstOrder_3100 = makeLabel(this, QStringLiteral("L_LFDNR_FirstOrder_3100"), QStringLiteral("0"));
    L_Bezeichnung_FirstOrder_3100 = makeLabel(this, QStringLiteral("L_Bezeichnung_FirstOrder_3100"), QString());
    L_3102_MPID = makeLabel(this, QStringLiteral("L_3102_MPID"), QString());
    // Not shown to the user; load puts the measuring point's id into its text.
    L_3102_MPID->hide();
    SB_Order_Down_3100 = makeButton(this, QStringLiteral("SB_Order_Down_3100"), QStringLiteral("Previous sample"));
    SB_Order_Up_3100 = makeButton(this, QStringLiteral("SB_Order_Up_3100"), QStringLiteral("Next sample"));
    v->addWidget(buttonBar(this, {L_FirstOrder_3100, L_LFDNR_FirstOrder_3100, L_Bezeichnung_FirstOrder_3100,
                                  L_3102_MPID, SB_Order_Down_3100, SB_Order_Up_3100}));

    L_3102_lfdnr = makeLabel(this, QStringLiteral("L_3102_lfdnr"), QStringLiteral("0"));
    SB_New_3100 = makeButton(this, QStringLiteral("SB_New_3100"), QStringLiteral("New"), 80052);
    SB_OK_3100 = makeButton(this, QStringLiteral("SB_OK_3100"), QStringLiteral("OK"), 80053);
    SB_Left_3100 = makeButton(this, QStringLiteral("SB_Left_3100"), QStringLiteral("<"));
    SB_Right_3100 = makeButton(this, QStringLiteral("SB_Right_3100"), QStringLiteral(">"));
    v->addWidget(buttonBar(this, {L_3102_lfdnr, SB_Left_3100, SB_Right_3100, SB_New_3100, SB_OK_3100}));

    auto* fields = new QWidget(this);
    FieldGrid g(fields, 4);
    L_Activity_3100 = field(fields, "L_Activity_3100", 3105, "Activity");
    CB_Activity_3100 = makeCombo(fields, "CB_Activity_3100", 3105);
    CB_Activity_3100->setMinimumWidth(260);
    SB_3100_addto = makeButton(fields, QStringLiteral("SB_3100_addto"), QStringLiteral("Link"), 80913);
    SB_Act_3100 = makeButton(fields, QStringLiteral("SB_Act_3100"), QStringLiteral("Activities"), 80915);
    SpeedButton3 = makeButton(fields, QStringLiteral("SpeedButton3"), QStringLiteral("New activity"));
    g.add(L_Activity_3100, buttonBar(fields, {CB_Activity_3100, SB_3100_addto, SB_Act_3100, SpeedButton3}), 2);
    L_3103 = field(fields, "L_3103", 3103, "Sample");
    CB_3103 = makeCombo(fields, "CB_3103", 3103);
    g.add(L_3103, CB_3103);
    L_3102 = field(fields, "L_3102", 3102, "Measuring point");
    E_3102 = shownEdit(fields, "E_3102", 3102);
    g.add(L_3102, E_3102);
    // Shown with their dates: a sample or an activity may run over days.
    L_3114 = field(fields, "L_3114", 3114, "Sampling start");
    DTP_3114 = dateEdit(fields, "DTP_3114", 0);
    TE_3114 = timeEdit(fields, "TE_3114", 3114);
    g.add(L_3114, dateAndTime(fields, DTP_3114, TE_3114));
    L_3115 = field(fields, "L_3115", 3115, "Sampling stop");
    DTP_3115 = dateEdit(fields, "DTP_3115", 0);
    TE_3115 = timeEdit(fields, "TE_3115", 3115);
    g.add(L_3115, dateAndTime(fields, DTP_3115, TE_3115));
    // A point is sampled over its sample's times: they are shown, not typed
    // here, and every commit of the point stores them.
    for (QWidget* t : std::initializer_list<QWidget*>{DTP_3114, TE_3114, DTP_3115, TE_3115}) {
        t->setToolTip(QStringLiteral("The sample's start and stop: a sample point is sampled over its sample's "
                                     "times. Change them on the samples page."));
        // A disabled box still holds its value. The cycle's check reads these, so a sample without
        // start or stop keeps its points from being committed.
        t->setEnabled(false);
    }
    L_3125 = field(fields, "L_3125", 3125, "Activity start");
    DTP_3125 = dateEdit(fields, "DTP_3125", 0);
    TE_3125 = timeEdit(fields, "TE_3125", 3125);
    g.add(L_3125, dateAndTime(fields, DTP_3125, TE_3125));
    L_3126 = field(fields, "L_3126", 3126, "Activity stop");
    DTP_3126 = dateEdit(fields, "DTP_3126", 0);
    TE_3126 = timeEdit(fields, "TE_3126", 3126);
    g.add(L_3126, dateAndTime(fields, DTP_3126, TE_3126));
    // The activity's own times, shown for the point; each commit copies them.
    for (QWidget* t : std::initializer_list<QWidget*>{DTP_3125, TE_3125, DTP_3126, TE_3126}) {
        t->setToolTip(QStringLiteral("The activity's start and stop, as stored with the activity. Change them on "
                                     "the activities page."));
        // SB_OK_3100Click reads these times too, to refuse a new point whose activity has neither
        // start nor stop.
        t->setEnabled(false);
    }
    L_3130 = field(fields, "L_3130", 3130, "Function");
    CB_3130 = makeCombo(fields, "CB_3130", 3130);
    g.add(L_3130, CB_3130);
    L_3132 = field(fields, "L_3132", 3132, "Secondary source");
    // Left empty it means no secondary source and is stored as -1, which zeige_3100 shows as empty
    // again.
    XED_3132 = makeEdit(fields, "XED_3132", 3132, TXEdit::vInteger);
    g.add(L_3132, XED_3132);
    L_3152 = field(fields, "L_3152", 3152, "Near or far field");
    RG_3152 = control<TRadioGroup>(fields, "RG_3152", 3152);
    g.add(L_3152, RG_3152, 2);
    L_3140 = field(fields, "L_3140", 3140, "Distance to source");
    CB_3140 = makeCombo(fields, "CB_3140", 3140);
    g.add(L_3140, CB_3140);
    L_3142 = field(fields, "L_3142", 3142, "Distance to worker");
    CB_3142 = makeCombo(fields, "CB_3142", 3142);
    g.add(L_3142, CB_3142);
    L_3144 = field(fields, "L_3144", 3144, "Distance to ventilation");
    CB_3144 = makeCombo(fields, "CB_3144", 3144);
    g.add(L_3144, CB_3144);
    v->addWidget(fields);

    ASG_3100 = named(new TAlignStringGrid(this), QStringLiteral("ASG_3100"));
    ASG_3100->setRowCount(2);
    v->addWidget(ASG_3100, 1);

    setUpCycle();
    connect(SB_OK_3100, &QToolButton::clicked, this, [this] { SB_OK_3100Click(SB_OK_3100); });
    connect(SB_New_3100, &QToolButton::clicked, this, [this] { SB_New_3100Click(); });
    connect(SB_Right_3100, &QToolButton::clicked, this, [this] { SB_Right_3100Click(); });
    connect(SB_Left_3100, &QToolButton::clicked, this, [this] { SB_Left_3100Click(); });
    // The page passes its own OK handler as well, because committing a point also links its
    // activity, which the cycle's commit alone does not do.
    cycle.showChosenLines(ASG_3100, [this] { ASG_3100DblClick(); },
                          [this](QObject* sender) { SB_OK_3100Click(sender); });
    connect(SB_Order_Up_3100, &QToolButton::clicked, this, [this] { SB_Order_Up_3100Click(); });
    connect(SB_Order_Down_3100, &QToolButton::clicked, this, [this] { SB_Order_Down_3100Click(); });
    connect(SB_3100_addto, &QToolButton::clicked, this, [this] { SB_3100_addtoClick(SB_3100_addto); });
    connect(SB_Act_3100, &QToolButton::clicked, this, [this] { SB_Act_3100Click(); });
    // Emitted for the user's choice only. Code that sets the activity has to call
    // showActivityTimes itself, as zeige_3100 and showNoPoint do.
    connect(CB_Activity_3100, &QComboBox::activated, this, [this] { CB_Activity_3100Select(); });
    bindKeyRules(KeyRule::BackspaceEmpties, CB_3130, CB_3140, CB_3142, CB_3144, CB_Activity_3100);
    // The columns the page's text fields store: their limits.
    nameColumns(this, {{"XED_3132", "ST_3132_SECSOURCE"}});
}

GridLayout SamplePointsPage::asgLayout() const
{
    GridLayout l;
    // Seven columns in the order in which fill_ASG_3100 writes them; the shares add up to 0.75.
    l.columns = {GridColumn::share(0.05, QStringLiteral("Index")), GridColumn::share(0.05, L_Activity_3100),
                 GridColumn::share(0.15, L_3103),                  GridColumn::share(0.15, L_3130),
                 GridColumn::share(0.15, L_3152),                  GridColumn::share(0.10, L_3114),
                 GridColumn::share(0.10, L_3115)};
    l.defaultRowHeight = 40;
    return l;
}

void SamplePointsPage::load()
{
    TSeriesState& s = series();
    EntryServices& w = services();
    // The point typed before its activity was entered: shown as it was
    // left, its chooser listing the activities entered meanwhile.
    if (activityWait.end() && cycleNumber(L_LFDNR_FirstOrder_3100) >= 1) {
        // Coming back from entering an activity, the page is not read again, since that would lose
        // the typed point. Only the chooser is refilled if the number of activities has changed.
        if (CB_Activity_3100->count() != int(s.liste_activity.size()))
            w.fill_activity_combos();
        if (CB_Activity_3100->isVisible())
            CB_Activity_3100->setFocus();
        return;
    }
    for (TTimeEdit* t : {TE_3114, TE_3115, TE_3125, TE_3126})
        setUpTime(t, true);

    const int samples = int(s.liste_Samples.size());
    const int first = s.lfdnrRelationTreeFirstOrder;
    // The wanted sample counts from 1, and anything outside the list falls back to the first. With
    // no samples the index is 1 as well, and parentSample then gives null because its range test
    // fails.
    s.indexsample = first >= 1 && first <= samples ? first : 1;

    asgLayout().apply(*ASG_3100);
    emptyGrid(ASG_3100);

    SB_Order_Up_3100->setEnabled(s.indexsample < samples);
    SB_Order_Down_3100->setEnabled(s.indexsample >= 2);
    L_LFDNR_FirstOrder_3100->setText(QString::number(s.indexsample));

    translateGroup(this, 3100);
    // The activity chooser lists the series' activities.
    if (CB_Activity_3100->count() != int(s.liste_activity.size()))
        w.fill_activity_combos();
    // No default is chosen, so the boxes stay empty until a point brings its codes.
    for (auto [combo, field] : {std::pair{CB_3130, 3130}, {CB_3140, 3140}, {CB_3142, 3142}, {CB_3144, 3144}})
        fillObjectCombo(combo, loadFieldCodes(w, field), CodeListChoice::None);
    // The sample chooser lists the samples read, keeping the items it holds.
    w.codeList(3103) = QStringList{QStringLiteral("-1")};
    if (s.liste_SamplesPoint.empty() || samples == 0)
        CB_3103->clear();
    else
        fillSampleCombo(true);
    fillRadio(RG_3152, loadFieldCodes(w, 3152), CodeListChoice::Default);

    if (s.liste_SamplesPoint.empty() || samples == 0) {
        // No sample heads the page, nor a point of one shown before.
        s.liste_Points.clear();
        // The 0 in the sample's number is what SB_OK_3100Click tests to know that there is no
        // sample to commit a point to.
        for (QLabel* l : {L_LFDNR_FirstOrder_3100, L_3102_MPID, L_3102_lfdnr})
            l->setText(QStringLiteral("0"));
        L_Bezeichnung_FirstOrder_3100->clear();
        E_3102->clear();
        setStampOf(DTP_3114, TE_3114, QString());
        setStampOf(DTP_3115, TE_3115, QString());
        clear_3100();
        for (QComboBox* c : {static_cast<QComboBox*>(CB_3130), static_cast<QComboBox*>(CB_3140),
                             static_cast<QComboBox*>(CB_3142), static_cast<QComboBox*>(CB_3144)})
            c->setCurrentIndex(-1);
        clearLine(XED_3132);
        cycle.markBlank();
        return;
    }
    const TSampleData& parent = *s.liste_Samples[s.indexsample - 1];
    L_LFDNR_FirstOrder_3100->setText(QString::number(parent.mLfdnr));
    L_3102_MPID->setText(QString::number(parent.mST_3002_MPID));
    L_Bezeichnung_FirstOrder_3100->setText(parent.mST_3012_ORGSAMPNO);
    E_3102->setText(parent.mST_3007_MP_NAME);
    // The sample's start and stop, their dates too: none of a sample shown before.
    setStampOf(DTP_3114, TE_3114, parent.mST_3014_SAMP_START);
    setStampOf(DTP_3115, TE_3115, parent.mST_3015_SAMP_STOP);
    s.liste_Points = std::move(*TPoints::load_Point(s.messserieNr.toInt(), parent.mST_3003_SID));
    // The image of the points as read, against which both pages' save compare the list.
    s.stored.keepRead(&s.liste_Points, s.liste_Points, &TPoints::savedImage);

    // A sample without points is no error: the page offers a blank point with the sample and the
    // first activity already chosen.
    if (s.liste_Points.empty()) {
        showNoPoint();
        return;
    }
    TreeModel& tree = *w.navigationTree().model();
    if (TreeNode* node = s.treemaker->findNodebyTag(tree, TTreeMaker::kSamples))
        s.treemaker->addSample(tree, node);
    // Whoever calls load names the wanted point beforehand. A number the new list does not have,
    // for instance 4 with two points, becomes 1.
    if (s.lfdNrRelationTree < 1 || s.lfdNrRelationTree > int(s.liste_Points.size()))
        s.lfdNrRelationTree = 1;
    *s.points = *s.liste_Points[s.lfdNrRelationTree - 1];
    showPoint(s.lfdNrRelationTree);
}

void SamplePointsPage::showSample(int position)
{
    TSeriesState& s = series();
    // A position outside the list is ignored. Otherwise the two numbers are set before load,
    // because load takes the sample and the point to show from them.
    if (position < 1 || position > int(s.liste_Samples.size()))
        return;
    s.lfdnrRelationTreeFirstOrder = position;
    s.lfdNrRelationTree = 1;
    load();
}

void SamplePointsPage::showFinding(const FindingKeys& keys)
{
    TSeriesState& s = series();
    // keys[1] is the sample's id and keys[2] the activity's.
    const int sid = int(idValue(keys[1]));
    const int aid = int(idValue(keys[2]));
    for (int i = 0; i < int(s.liste_Samples.size()); ++i)
        if (s.liste_Samples[i]->mST_3003_SID == sid) {
            showSample(i + 1);
            // liste_Points holds one sample's points, so the search makes sense only after
            // showSample has loaded them. indexOf counts from 0 and showPoint from 1. If no point
            // has that activity, the sample stays shown with its first one.
            if (TPoints* p = TPoints::findPoint(s.liste_Points, sid, aid))
                showPoint(cycle.indexOf(p) + 1);
            return;
        }
}

TabSave SamplePointsPage::save(QObject*)
{
    TSeriesState& s = series();
    if (s.liste_Points.empty())
        return TabSave::Nothing;
    // Taken before writing and kept only after a successful save, so that points which failed to
    // save are written again next time and unchanged ones are not.
    const QByteArray image = TPoints::savedImage(s.liste_Points);
    if (s.stored.unchanged(&s.liste_Points, image))
        return TabSave::Unchanged;
    if (!TPoints::save_Point(s.liste_Points))
        return TabSave::Failed;
    s.stored.keep(&s.liste_Points, image);
    return TabSave::Saved;
}

} // namespace kelpo
