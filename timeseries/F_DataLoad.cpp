/*
 * Takes one raw file from its bytes to stored readings. ImportRawFile opens the content as a
 * TRawImport, shows its notices and, unless opening failed, runs TF_DataLoad modally on that same
 * import object. The dialog changes the import in two ways, by choosing the date order and by
 * loading. Once it has closed, the outcome is read back from the import and not from the dialog's
 * result, and the description takes it over only if a load finished. The dialog holds a plain
 * reference, so the import has to outlive it.
 */
#include "timeseries/F_DataLoad.h"

#include "platform/Messenger.h"
#include "timeseries/ImpDescData.h"
#include "timeseries/ImportErrors.h"
#include "timeseries/RawPreviewModel.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Stands in L_store where a count would be, as long as the description records no earlier load.
const QString kNoCount = QStringLiteral("  ....  ");
const QString kLoading = QStringLiteral("Loading . . . ");

// The frame belongs to its Qt parent, so callers use the pointer without deleting it.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// An invalid colour switches the fill off and puts the application's window colour back. Without
// autoFillBackground the palette colour set here would not be painted.
void fill(QWidget* w, const QColor& c)
{
    w->setAutoFillBackground(c.isValid());
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c.isValid() ? c : QApplication::palette().color(QPalette::Window));
    w->setPalette(p);
}

} // namespace

namespace {

// What a finished load makes of the description.
void completeOutcome(TImpDescData& d, const TRawImport& import, int count, const QString& importId)
{
    // Used both for the copy handed to alsoStore and for the caller's ImpDesc, so the two carry
    // the same values: after 1440 readings ST_11060_REM is "1440" and ST_11030_LoadSuccess is "2".
    d.ST_11070_Imp_Head = import.head().join(QLatin1Char('\n'));
    d.ST_11030_LoadSuccess = QStringLiteral("2");
    d.ST_11060_REM = QString::number(count);
    d.ST_11019_STATUS = 3;
    d.ST_11002_IMID = importId;
    d.IMIDClaimed = true;
}

} // namespace

// The returned code is that of open(), not of the load: it is the same whether the user loads or
// just closes the dialog, which is why `loaded` is reported separately. Each code except Failed
// leads to the dialog, so a file without a caption row can still be looked at.
int ImportRawFile(TImpDescData& ImpDesc, const QByteArray& content, const DescriptionStore& alsoStore, bool* loaded)
{
    // Cleared before anything else so that the early return after a failed open leaves a defined
    // value.
    if (loaded)
        *loaded = false;
    kelpo::Messenger& msgs = kelpo::Messenger::instance();
    TRawImport import;
    const int code = import.open(ImpDesc, content);
    if (alsoStore)
        import.setAlsoStore([&](kelpo::WriteScope& scope, int count, const QString& importId) {
            // A copy, because the load can still fail after this call. ImpDesc itself stays
            // untouched until the dialog has closed and import.loaded() is true. The captured
            // references are valid throughout, since the dialog runs inside this function.
            TImpDescData outcome = ImpDesc;
            completeOutcome(outcome, import, count, importId);
            alsoStore(scope, outcome);
        });
    // Shown before the code is looked at, so a failed open still gives its notices first.
    for (const QString& notice : import.notices())
        msgs.showMessage(notice);
    ImpDesc.RUECK = code;
    ImpDesc.ErrorMeld = import.message();
    if (code == TRawImport::Failed) {
        msgs.showMessage(import.message());
        return code;
    }

    // A text comparison: a code sorting after "0", such as "2", brings up the stored count, while
    // "0" or an empty code gives the dots.
    const QString lastCount =
        ImpDesc.ST_11030_LoadSuccess.compare(QLatin1String("0")) > 0 ? ImpDesc.ST_11060_REM : kNoCount;
    {
        // The value of exec() is not used. Closing by either button leads to the same check of
        // import.loaded() below.
        TF_DataLoad dialog(import, lastCount, QApplication::activeWindow());
        dialog.exec();
    }

    // Only a finished load is this import's outcome.
    if (import.loaded())
        completeOutcome(ImpDesc, import, import.loadCount(), import.importId());
    if (loaded)
        *loaded = import.loaded();
    // Replaces the text taken from open() for the good code alone; other codes keep their
    // explanation in ErrorMeld.
    if (ImpDesc.RUECK == TRawImport::Success)
        ImpDesc.ErrorMeld = QStringLiteral("Success");
    return ImpDesc.RUECK;
}

// Builds the window from top to bottom out of an import that is already open. The buttons are
// connected last, after all the widgets their handlers use exist.
TF_DataLoad::TF_DataLoad(TRawImport& import, const QString& lastCount, QWidget* parent)
    : QDialog(parent), import_(import)
{
    setObjectName(QStringLiteral("F_DataLoad"));
    setWindowTitle(QStringLiteral("Raw data import"));
    resize(969, 602);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title strip.
    auto* title = panel(this, "PN_title");
    fill(title, QColor(0x1F, 0x3A, 0x68));
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(8, 4, 4, 4);
    auto* caption = new QLabel(QStringLiteral("Raw data import"), title);
    caption->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    titleRow->addWidget(caption);
    titleRow->addStretch();
    SB_OK_4000 = new QToolButton(title);
    SB_OK_4000->setObjectName(QStringLiteral("SB_OK_4000"));
    SB_OK_4000->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    SB_OK_4000->setToolTip(QStringLiteral("Close"));
    SB_loeschen = new QToolButton(title);
    SB_loeschen->setObjectName(QStringLiteral("SB_loeschen"));
    SB_loeschen->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    SB_loeschen->setToolTip(QStringLiteral("Close"));
    titleRow->addWidget(SB_OK_4000);
    titleRow->addWidget(SB_loeschen);
    outer->addWidget(title);

    // Head of the file and the commands.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 6, 6, 6);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(import.head().join(QLatin1Char('\n')));
    top->addWidget(Memo1, 1);

    auto* side = new QVBoxLayout;
    auto* store = panel(this, "PN_store");
    fill(store, QColor(0x00, 0x00, 0x80));
    auto* storeRow = new QHBoxLayout(store);
    L_store = new QLabel(lastCount, store);
    L_store->setObjectName(QStringLiteral("L_store"));
    L_store->setAlignment(Qt::AlignCenter);
    L_store->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold; font-size: 14pt;"));
    storeRow->addWidget(L_store);
    side->addWidget(store);

    BT_load = new QToolButton(this);
    BT_load->setObjectName(QStringLiteral("BT_load"));
    BT_load->setText(QStringLiteral(" load  in DB"));
    BT_load->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BT_load->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BT_load->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Decided once, from the opened import; no method of the dialog switches it later.
    BT_load->setEnabled(import.canLoad());
    side->addWidget(BT_load);

    PNRD_DATE = panel(this, "PNRD_DATE");
    auto* dateRow = new QHBoxLayout(PNRD_DATE);
    CB_GER = new QCheckBox(QStringLiteral("DD.MM.YYYY"), PNRD_DATE);
    CB_GER->setObjectName(QStringLiteral("CB_GER"));
    CB_ENG = new QCheckBox(QStringLiteral("MM.DD.YYYY"), PNRD_DATE);
    CB_ENG->setObjectName(QStringLiteral("CB_ENG"));
    for (QCheckBox* cb : {CB_GER, CB_ENG}) {
        // Pressing the mouse chooses; the box never toggles itself.
        cb->setFocusPolicy(Qt::NoFocus);
        // The focus policy keeps the space key away from the box, so the filter has only the mouse
        // to deal with. Both members are set before the first filter goes in, because eventFilter
        // compares against them.
        cb->installEventFilter(this);
        dateRow->addWidget(cb);
    }
    side->addWidget(PNRD_DATE);

    auto* columnsRow = new QHBoxLayout;
    // The mask's last value column, not the file's count of columns (which
    // the explanation of a refused file gives).
    LB_Columns = new QLabel(QStringLiteral("Last value column of the mask :"), this);
    LB_Columns->setObjectName(QStringLiteral("LB_Columns"));
    LB_colValue = new QLabel(import.mask().valueEnd, this);
    LB_colValue->setObjectName(QStringLiteral("LB_colValue"));
    LB_colValue->setStyleSheet(QStringLiteral("font-weight: bold;"));
    columnsRow->addWidget(LB_Columns);
    columnsRow->addWidget(LB_colValue, 1);
    side->addLayout(columnsRow);

    PN_DATE = new QLabel(import.sampleDate(), this);
    PN_DATE->setObjectName(QStringLiteral("PN_DATE"));
    PN_DATE->setFrameShape(QFrame::StyledPanel);
    PN_DATE->setAlignment(Qt::AlignCenter);
    PN_DATE->setToolTip(QStringLiteral("Sampling date"));
    side->addWidget(PN_DATE);

    LB_warn = new QLabel(QStringLiteral("No correct standard file format !"), this);
    LB_warn->setObjectName(QStringLiteral("LB_warn"));
    LB_warn->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    LB_warn->setVisible(import.result() == TRawImport::WrongFormat);
    // What the check found, while the preview is still open.
    if (import.result() == TRawImport::WrongFormat)
        LB_warn->setToolTip(import.message());
    side->addWidget(LB_warn);
    side->addStretch();

    auto* sideBox = new QWidget(this);
    // The side column sits in a widget of its own because a layout has no width to fix. Memo1,
    // with its stretch of 1, takes the rest of the row.
    sideBox->setLayout(side);
    sideBox->setFixedWidth(260);
    top->addWidget(sideBox);
    outer->addLayout(top, 1);

    // What the check found and what to do, where the user looks: above the
    // preview, across the window.
    LB_why = new QLabel(import.result() == TRawImport::WrongFormat ? import.message() : QString(), this);
    LB_why->setObjectName(QStringLiteral("LB_why"));
    LB_why->setWordWrap(true);
    LB_why->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LB_why->setContentsMargins(8, 4, 8, 4);
    LB_why->setStyleSheet(QStringLiteral("QLabel { color: #8B0000; background-color: #FFF4F4; }"));
    LB_why->setVisible(import.result() == TRawImport::WrongFormat);
    outer->addWidget(LB_why);

    // The preview.
    model_ = new TRawPreviewModel(import, this);
    StrDataGrid = new QTableView(this);
    StrDataGrid->setObjectName(QStringLiteral("StrDataGrid"));
    // setModel() does not take ownership; the model was given the dialog as its parent.
    StrDataGrid->setModel(model_);
    StrDataGrid->horizontalHeader()->hide();
    StrDataGrid->verticalHeader()->hide();
    StrDataGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StrDataGrid->verticalHeader()->setDefaultSectionSize(22);
    StrDataGrid->horizontalHeader()->setDefaultSectionSize(80);
    StrDataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StrDataGrid->setColumnWidth(0, 125);
    StrDataGrid->setColumnWidth(1, 120);
    StrDataGrid->setColumnWidth(2, 100);
    outer->addWidget(StrDataGrid, 3);

    // Bottom strip.
    auto* bottom = panel(this, "PN_bottom");
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(8, 2, 8, 2);
    LB_VWDATE = new QLabel(this);
    LB_VWDATE->setObjectName(QStringLiteral("LB_VWDATE"));
    bottomRow->addWidget(LB_VWDATE);
    bottomRow->addStretch();
    outer->addWidget(bottom);

    showDateOrder(import.dateOrder());
    // Set once here: it keeps the order the import was opened with, while the two check boxes
    // follow later choices.
    LB_VWDATE->setText(import.dateOrder() == 1 ? QStringLiteral("MM.DD.YYYY") : QStringLiteral("DD.MM.YYYY"));

    connect(BT_load, &QToolButton::clicked, this, &TF_DataLoad::BT_loadClick);
    connect(SB_OK_4000, &QToolButton::clicked, this, &TF_DataLoad::SB_OK_4000Click);
    connect(SB_loeschen, &QToolButton::clicked, this, &TF_DataLoad::SB_loeschenClick);
}

TF_DataLoad::~TF_DataLoad() = default;

// Changes the display and not the import, so callers set the order there themselves. Values other
// than 1 count as day first: 0 checks CB_GER in yellow and gives CB_ENG an empty style sheet,
// which removes its mark.
void TF_DataLoad::showDateOrder(int order)
{
    CB_GER->setChecked(order != 1);
    CB_ENG->setChecked(order == 1);
    // The chosen order is marked: day first yellow, month first in the tooltip colour.
    CB_GER->setStyleSheet(order != 1 ? QStringLiteral("QCheckBox { background-color: yellow; }") : QString());
    CB_ENG->setStyleSheet(order == 1 ? QStringLiteral("QCheckBox { background-color: %1; }")
                                           .arg(QApplication::palette().color(QPalette::ToolTipBase).name())
                                     : QString());
}

bool TF_DataLoad::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CB_GER || watched == CB_ENG) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The button is not asked for, so a right click chooses as well.
            watched == CB_GER ? CB_GERMouseDown() : CB_ENGMouseDown();
            return true;
        // Swallowed so that the box cannot toggle itself. The second press of a double click
        // arrives as MouseButtonDblClick and therefore does not choose again.
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The import is changed first and then the marks, so both agree by the time the message is shown.
void TF_DataLoad::CB_GERMouseDown()
{
    import_.setDateOrder(0);
    showDateOrder(0);
    kelpo::Messenger::instance().showMessage(QStringLiteral("A new Dateformat is now in using 0"));
}

// Order 1 is month first; the steps are those of CB_GERMouseDown.
void TF_DataLoad::CB_ENGMouseDown()
{
    import_.setDateOrder(1);
    showDateOrder(1);
    kelpo::Messenger::instance().showMessage(QStringLiteral("A new Dateformat is now in using 1"));
}

// Ends in one of three ways: a finished load shows its count and report, a load that returns false
// puts the old text back, and an EmyImportError does the same and shows its message. The dialog
// stays open in all three.
void TF_DataLoad::BT_loadClick()
{
    const QString before = L_store->text();
    L_store->setText(kLoading);
    // Painted at once, because update() would wait for an event loop that the load is about to
    // hold up.
    L_store->repaint();

    // At least 1, since a range from 0 to 0 makes Qt show a busy bar without stages.
    QProgressDialog progress(kLoading, QStringLiteral("Cancel"), 0, std::max(1, import_.dataLineCount()), this);
    progress.setObjectName(QStringLiteral("PD_load"));
    progress.setWindowTitle(windowTitle());
    progress.setMinimumWidth(420);
    // Once visible it blocks input to this dialog, so that processEvents() in step cannot start a
    // second load from BT_load.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // Otherwise reaching the maximum would reset and hide the progress by itself; here it goes
    // after load() has returned.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QElapsedTimer shown;
    shown.start();
    // Repaints at most about every 50 ms, plus once at the end: of calls at 0, 20, 40 and 60 ms
    // only the last one paints. Cancel is looked at on each call, and a false result tells load()
    // to stop.
    const auto step = [&](int done, int total) {
        if (done == total || shown.elapsed() >= 50) {
            progress.setValue(done);
            QApplication::processEvents();
            shown.restart();
        }
        return !progress.wasCanceled();
    };

    try {
        if (import_.load(step)) {
            L_store->setText(QString::number(import_.loadCount()));
            // Closed before the message so that the modal progress does not stand in its way.
            progress.close();
            kelpo::Messenger::instance().showMessage(import_.loadReport());
        } else {
            L_store->setText(before);
        }
    } catch (const EmyImportError& e) {
        progress.close();
        L_store->setText(before);
        kelpo::Messenger::instance().error(e.message());
    }
}

void TF_DataLoad::SB_OK_4000Click()
{
    accept();
}

// Ends the dialog as SB_OK_4000Click does. A load already finished is not undone.
void TF_DataLoad::SB_loeschenClick()
{
    reject();
}
