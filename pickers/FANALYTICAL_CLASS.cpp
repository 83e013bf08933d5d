/*
 * Lets the user pick an analytical method from the ANALYTICAL_CLASS tree or from a grid searched
 * by short title. Both ways end in setcode, which loads the record into the boxes, partly hidden
 * ones, and puts its key into eSchl. Confirming runs uebernehmeSchluessel, which builds methode
 * from those boxes, so they are the state the steps share. Any other way of closing drops methode
 * again. methodeByShortTitle takes the same steps without the user choosing.
 */
#include "pickers/FANALYTICAL_CLASS.h"

#include "core/DbErrors.h"
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "controls/TranslateControls.h"
#include "core/Uebersetzer.h"
#include "platform/DesktopServices.h"
#include "platform/FbError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

TFANALYTICAL_CLASS* FANALYTICAL_CLASS = nullptr;

namespace {

TreePickerConfig analyticConfig()
{
    TreePickerConfig c;
    c.caption = QStringLiteral("Analytical method");
    c.titleText = 9010;
    c.table = QStringLiteral("ANALYTICAL_CLASS");
    c.validColumn = QStringLiteral("AC_VALID");
    c.langColumn = QStringLiteral("AC_LANG");
    c.orderBy = QStringLiteral("AC_CODE,AC_LEVEL,AC_SORT");
    c.levelColumns = {QStringLiteral("AC_LEV1_GROUP"), QStringLiteral("AC_LEV2_TECH"),
                      QStringLiteral("AC_LEV3_METH"), QStringLiteral("AC_LEV4_VERSION")};
    c.compareAllLevels = true;
    // A row with AC_HEADER "1" shows its short title in front: "XRF " with the title
    // "Fluorescence" becomes "[XRF] Fluorescence". Other rows show the title alone.
    c.nodeText = [](const PickerRow& r, int) {
        if (r[QStringLiteral("AC_HEADER")] == QLatin1String("1"))
            return QLatin1Char('[') + r[QStringLiteral("AC_SHORT")].trimmed() + QStringLiteral("] ") +
                   r[QStringLiteral("AC_TITEL")];
        return r[QStringLiteral("AC_TITEL")];
    };
    c.nodeObject = [](const PickerRow& r) { return QVariant::fromValue(TValue{r[QStringLiteral("AC_RID")]}); };
    // tvChange accepts only state 2 as a method, and fillMethodGrid lists AC_HEADER=1, so a change
    // to this rule has to be made in all three places.
    c.statePicture = [](const PickerRow& r, int) { return r[QStringLiteral("AC_HEADER")] == QLatin1String("0") ? 1 : 2; };
    c.collapseLevel1AfterLoad = true;
    c.collapseLevel1Command = true;
    c.keyPreview = false;
    return c;
}

// Each dialog of this class is handed the same object, so the position tvChange stores outlives
// the window.
TfrmStammBaum::SearchState& analyticSearch()
{
    static TfrmStammBaum::SearchState s;
    return s;
}

void setAqua(QLineEdit* e)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, QColor(0, 255, 255));
    e->setPalette(p);
}

} // namespace

TFANALYTICAL_CLASS::TFANALYTICAL_CLASS(QWidget* parent)
    : TfrmStammBaum(parent, analyticConfig(), analyticSearch())
{
    setObjectName(QStringLiteral("FANALYTICAL_CLASS"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(980, 620);
    eSchl->hide();
    E_short_tit = makeEdit("E_short_tit", true);
    L_short_tit = addBox("L_short_tit", 80117, QStringLiteral("Short title"), E_short_tit);
    M_bez = makeMemo("M_bez", 40, true);
    L_bez = addBox("L_bez", 80040, QStringLiteral("Title"), M_bez);
    // Hidden but needed: it holds AC_TITEL, which uebernehmeSchluessel requires and copies, while
    // the user reads M_bez_long.
    M_bez->hide();
    L_bez->hide();
    M_bez_long = makeMemo("M_bez_long", 60, true);
    addBox("L_bez_long", 0, QString(), M_bez_long);
    M_info = makeMemo("M_info", 40, true);
    M_info->hide();
    setTitleBox(M_bez);

    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* side = new QVBoxLayout(Panel1);
    L_Search = new QLabel(QStringLiteral("Search by short title"), Panel1);
    L_Search->setObjectName(QStringLiteral("L_Search"));
    E_short_tit_find = new QLineEdit(Panel1);
    E_short_tit_find->setObjectName(QStringLiteral("E_short_tit_find"));
    E_short_tit_find->installEventFilter(this);
    // L_group and L_schl are never shown by this code; their texts serve as headings of the search
    // grid.
    L_group = new QLabel(QStringLiteral("Group"), Panel1);
    L_group->setObjectName(QStringLiteral("L_group"));
    L_group->setProperty("tag", 80118);
    L_group->hide();
    L_schl = new QLabel(QStringLiteral("Key"), Panel1);
    L_schl->setObjectName(QStringLiteral("L_schl"));
    L_schl->setProperty("tag", 80039);
    L_schl->hide();
    DBGrid_analytic = new QTableWidget(Panel1);
    DBGrid_analytic->setObjectName(QStringLiteral("DBGrid_analytic"));
    DBGrid_analytic->setColumnCount(4);
    DBGrid_analytic->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_analytic->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid_analytic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_analytic->horizontalHeader()->setStretchLastSection(true);
    DBGrid_analytic->hide();
    DBGrid_analytic->installEventFilter(this);
    connect(DBGrid_analytic, &QTableWidget::cellClicked, this, [this] { DBGrid_analyticCellClick(); });
    P_PDF = new QFrame(Panel1);
    P_PDF->setObjectName(QStringLiteral("P_PDF"));
    auto* pdf = new QHBoxLayout(P_PDF);
    SB_PDF = new QToolButton(P_PDF);
    SB_PDF->setObjectName(QStringLiteral("SB_PDF"));
    SB_PDF->setText(QStringLiteral("PDF"));
    pdf->addWidget(SB_PDF);
    pdf->addStretch(1);
    P_PDF->hide();
    connect(SB_PDF, &QToolButton::clicked, this, [this] { SB_PDFClick(); });
    side->addWidget(L_Search);
    side->addWidget(E_short_tit_find);
    side->addWidget(DBGrid_analytic, 1);
    side->addWidget(P_PDF);
    addSidePanel(Panel1);
}

// Puts the label together from two other texts, so those must be translated first: the tool tip
// "Search" and the label "Short title" give "Search by short title".
void TFANALYTICAL_CLASS::translated()
{
    L_Search->setText(SB_suchen->toolTip() + QStringLiteral(" by ") + L_short_tit->text().toLower());
}

void TFANALYTICAL_CLASS::tvChange(QTreeWidgetItem* node)
{
    const QString key = valueOf(node).value;
    // Cleared before loading, because setcode handles a database error itself and returns
    // normally. The empty title then makes uebernehmeSchluessel refuse, even though eSchl is given
    // the key below.
    M_bez->clear();
    M_info->clear();
    try {
        setcode(key, sprache_geladen);
        // This follows setcode because setcode writes the key into eSchl for grouping nodes as
        // well; the next statement takes it out again.
        searchState().lastPosition = absoluteIndexOf(node);
        // A grouping node cannot be taken over.
        eSchl->setText(stateOf(node) == 2 ? key : QString());
    } catch (...) {
        eSchl->clear();
    }
}

// Leaves eSchl alone; the emptied title is enough to make uebernehmeSchluessel refuse.
void TFANALYTICAL_CLASS::emptyRow()
{
    E_short_tit->clear();
    M_bez->clear();
    M_info->clear();
    methode.reset();
}

void TFANALYTICAL_CLASS::setcode(const QString& xschl, int sprache)
{
    if (xschl.isEmpty()) {
        emptyRow();
        return;
    }
    fb::Statement& st = NDM->IBSQL_svz;
    try {
        TNDM::begin(st, QStringLiteral("SELECT * FROM ANALYTICAL_CLASS \nWHERE AC_VALID=0\nAND AC_LANG=:LANG\n"
                                       "AND AC_RID=:RID"));
        st.setParam(QStringLiteral("LANG"), sprache);
        st.setParam(QStringLiteral("RID"), xschl.trimmed());
        st.execute();
        if (st.fetch()) {
            auto text = [&st](const char* c) { return st.value(QLatin1String(c)).toString(); };
            const QString link = text("AC_SOP_LINK");
            // Without a session the base is empty, documentAddress returns nothing and the PDF
            // panel stays hidden. The tool tip also stores the address that SB_PDFClick opens.
            const QString address = documentAddress(Session ? Session->Kelpo_Url : QString(), link);
            P_PDF->setVisible(!address.isEmpty());
            SB_PDF->setToolTip(address);
            eSchl->setText(xschl);
            E_short_tit->setText(text("AC_SHORT"));
            M_bez->setPlainText(text("AC_TITEL"));
            const QString longTitle = text("AC_TITEL_LONG");
            M_bez_long->setPlainText(longTitle.isEmpty() ? text("AC_TITEL") : longTitle);
            M_info->setPlainText(link);
        } else {
            // A key without a valid row of the language is no method.
            emptyRow();
        }
        TNDM::finish(st);
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(NDM->IBTransaction_svz);
        kelpo::showDatabaseError(e);
    }
}

// Keeps only the file name of the stored link and appends it to the upload folder under baseUrl,
// which must end with a slash. For "C:\SOP\XRF 1.pdf" the last backslash is at index 6, so the
// name starts at 7 and ends up as "XRF%201.pdf". Without a backslash or colon cut is -1 and the
// whole link counts as the name. A base that is not http or https, or an empty name, gives an
// empty address.
QString TFANALYTICAL_CLASS::documentAddress(const QString& baseUrl, const QString& sopLink)
{
    const QUrl base(baseUrl);
    const QString scheme = base.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QString();
    const qsizetype cut = std::max(sopLink.lastIndexOf(QLatin1Char('\\')), sopLink.lastIndexOf(QLatin1Char(':')));
    const QString file = sopLink.mid(cut + 1).trimmed();
    if (file.isEmpty())
        return QString();
    return baseUrl + QStringLiteral("Upload/Analytical_Methods/") + QString::fromLatin1(QUrl::toPercentEncoding(file));
}

bool TFANALYTICAL_CLASS::uebernehmeSchluessel()
{
    if (eSchl->text().isEmpty() || M_bez->toPlainText().isEmpty()) {
        notice(56);
        return false;
    }
    // A new object each time, so a caller still holding an earlier result does not see it change.
    methode = std::make_shared<Tmethode>();
    methode->AC_RID = eSchl->text();
    methode->AC_SHORT = E_short_tit->text();
    methode->AC_TITEL = M_bez->toPlainText();
    return true;
}

void TFANALYTICAL_CLASS::SB_okClick()
{
    if (uebernehmeSchluessel())
        accept();
}

// Accepting, cancelling and closing a QDialog all come through here, so a methode from an earlier
// choice cannot survive a cancelled one.
void TFANALYTICAL_CLASS::done(int r)
{
    if (r != QDialog::Accepted)
        methode.reset();
    TfrmStammBaum::done(r);
}

// Compares the short title exactly and takes the first row; validity and language are left to
// setcode. No match gives an empty id, which setcode treats as no method. A database error passes
// to the caller.
QString TFANALYTICAL_CLASS::getRidbyShortitle(const QString& shorttitle)
{
    setAqua(E_short_tit_find);
    fb::Statement& q = NDM->IBQry_analytic;
    TNDM::begin(q, QStringLiteral("SELECT AC_RID FROM ANALYTICAL_CLASS Where AC_SHORT=:short"));
    q.setParam(QStringLiteral("short"), shorttitle);
    q.execute();
    const QString rid = q.fetch() ? q.text(0) : QString();
    TNDM::finish(q);
    return rid;
}

// An unknown short title empties the boxes, so uebernehmeSchluessel shows its notice and the
// result is null. The record is read in sprache_aktuell, whereas tree and grid use
// sprache_geladen.
std::shared_ptr<Tmethode> TFANALYTICAL_CLASS::methodeByShortTitle(const QString& shorttitle)
{
    E_short_tit->setText(shorttitle);
    setcode(getRidbyShortitle(shorttitle), sprache_aktuell);
    uebernehmeSchluessel();
    return methode;
}

// A null part leaves the text condition out and lists the methods of the language; otherwise
// CONTAINING finds the part anywhere in the short title, whatever its case. The grid must already
// have four columns, in the order of the select and of headings, with AC_RID last. Returns the
// number of rows.
int TFANALYTICAL_CLASS::fillMethodGrid(QTableWidget* grid, QLineEdit* searchBox, const QString& part,
                                       const QStringList& headings)
{
    setAqua(searchBox);
    fb::Statement& q = NDM->IBQry_analytic;
    QString sql = QStringLiteral("SELECT AC_SHORT,AC_TITEL,AC_LEV1_GROUP,AC_RID FROM ANALYTICAL_CLASS\n"
                                 "WHERE AC_VALID=0 AND AC_HEADER=1 AND AC_LANG=:LANG");
    if (!part.isNull())
        sql += QStringLiteral("\nAND AC_SHORT CONTAINING :TEXT");
    TNDM::begin(q, sql);
    q.setParam(QStringLiteral("LANG"), sprache_geladen);
    if (!part.isNull())
        q.setParam(QStringLiteral("TEXT"), part);
    q.execute();
    const QSignalBlocker quiet(grid);   // refilling chooses nothing
    grid->setRowCount(0);
    while (q.fetch()) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        for (int c = 0; c < 4; ++c)
            grid->setItem(row, c, new QTableWidgetItem(q.text(c)));
    }
    TNDM::finish(q);
    grid->setHorizontalHeaderLabels(headings);
    grid->setColumnWidth(0, qRound(0.3 * grid->width()));
    return grid->rowCount();
}

void TFANALYTICAL_CLASS::E_short_tit_findKeyUp()
{
    // fillMethodGrid takes null for "no condition", so a null text from the box is replaced by an
    // empty one.
    const QString part = E_short_tit_find->text().isNull() ? QStringLiteral("") : E_short_tit_find->text();
    // Making the first hit current does not emit cellClicked; its record is loaded only by a click
    // or a key release in the grid.
    if (fillMethodGrid(DBGrid_analytic, E_short_tit_find, part,
                       {L_short_tit->text(), L_bez->text(), L_group->text(), L_schl->text()}) > 0)
        DBGrid_analytic->setCurrentCell(0, 1);
    DBGrid_analytic->show();
}

void TFANALYTICAL_CLASS::DBGrid_analyticCellClick()
{
    const int row = DBGrid_analytic->currentRow();
    if (row < 0)
        return;
    // Column 3 is AC_RID in fillMethodGrid's select. The grid lists only AC_HEADER=1 rows, so the
    // key needs no check for grouping nodes as in tvChange.
    const QTableWidgetItem* rid = DBGrid_analytic->item(row, 3);
    eSchl->setText(rid ? rid->text() : QString());
    setcode(eSchl->text(), sprache_geladen);
}

void TFANALYTICAL_CLASS::SB_PDFClick()
{
    kelpo::openDocument(SB_PDF->toolTip());
}

bool TFANALYTICAL_CLASS::eventFilter(QObject* watched, QEvent* event)
{
    // On release the box already holds the typed character and the grid has already moved its
    // current row, so both handlers see the new state. Tab, Return, Enter and Escape do not change
    // the search text and start no query. The event still goes on to the base class.
    if (event->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (watched == E_short_tit_find && k != Qt::Key_Tab && k != Qt::Key_Return && k != Qt::Key_Enter &&
            k != Qt::Key_Escape)
            E_short_tit_findKeyUp();
        else if (watched == DBGrid_analytic)
            DBGrid_analyticCellClick();
    }
    return TfrmStammBaum::eventFilter(watched, event);
}
