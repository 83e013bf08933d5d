/*
 * Lets the user tick several value descriptions in a tree and choose one analytical method for all
 * of them. The tree and the method grid work apart from each other: ticks live in the node states
 * (2 open, 3 ticked), the method in the hidden key box eSch_ac. Only uebernehmeSchluessel brings
 * them together, in liste_chemical and methode, when OK is pressed. FormActivate clears ticks and
 * method at each opening, and done drops the results unless the dialog was accepted. The database
 * reads share the statement NDM->IBSQL_svz, so one has to be finished before the next begins.
 */
#include "pickers/Fchemical_CLASS.h"

#include "core/DbErrors.h"
#include "core/NDM.h"
#include "controls/TranslateControls.h"
#include "core/Uebersetzer.h"
#include "platform/FbError.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFchemical_CLASS* Fchemical_CLASS = nullptr;

namespace {

TreePickerConfig chemicalConfig()
{
    TreePickerConfig c;
    c.caption = QStringLiteral("Value description");
    c.table = QStringLiteral("VDE_CLASS");
    c.validColumn = QStringLiteral("VDE_VALID");
    c.langColumn = QStringLiteral("VDE_LANG");
    c.orderBy = QStringLiteral("VDE_CODE,VDE_LEVEL,VDE_SORT");
    c.levelColumns = {QStringLiteral("VDE_LEV1_GROUP"), QStringLiteral("VDE_LEV2_SUBGROUP"),
                      QStringLiteral("VDE_LEV3_DESCRIPT")};
    c.compareAllLevels = true;
    // A header row with VDE_SHORT "pH" and VDE_TITEL "Acidity" is shown as "[pH] Acidity"; without
    // a short title, or on a grouping row, the title stands alone. uebernehmeSchluessel passes
    // this node text on as VDE_TITEL.
    c.nodeText = [](const PickerRow& r, int) {
        const QString shortTitle = r[QStringLiteral("VDE_SHORT")].trimmed();
        if (r[QStringLiteral("VDE_HEADER")] == QLatin1String("1") && !shortTitle.isEmpty())
            return QLatin1Char('[') + shortTitle + QStringLiteral("] ") + r[QStringLiteral("VDE_TITEL")];
        return r[QStringLiteral("VDE_TITEL")];
    };
    // The values are positional: key, sort, code, colour. The last three are plain numbers, so the
    // compiler would not notice a swap. toInt turns an empty or non-numeric column into 0.
    c.nodeObject = [](const PickerRow& r) {
        return QVariant::fromValue(TValue{r[QStringLiteral("VDE_RID")], r[QStringLiteral("VDE_SORT")].toInt(),
                                          r[QStringLiteral("VDE_CODE")].toInt(), r[QStringLiteral("VDE_COLOR")].toInt()});
    };
    // Picture 2 is the unticked state of a header row. Other rows get 0, which neither the reset
    // in FormActivate nor the collecting loop in uebernehmeSchluessel reacts to.
    c.statePicture = [](const PickerRow& r, int) { return r[QStringLiteral("VDE_HEADER")] == QLatin1String("1") ? 2 : 0; };
    c.checkStates = true;
    c.collapseLevel1AfterLoad = true;
    c.collapseLevel1Command = true;
    c.keyPreview = false;
    return c;
}

TfrmStammBaum::SearchState& chemicalSearch()
{
    static TfrmStammBaum::SearchState s;
    return s;
}

// A colour value 0x00BBGGRR.
QColor fromColorValue(int v)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored
    // and the colour is opaque.
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

// The label stays out of sight but its text is used: gridHeadings and translated read their words
// from labels made here.
QLabel* hiddenLabel(QWidget* parent, const char* name, int tag, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setProperty("tag", tag);
    l->hide();
    return l;
}

} // namespace

TFchemical_CLASS::TFchemical_CLASS(QWidget* parent)
    : TfrmStammBaum(parent, chemicalConfig(), chemicalSearch())
{
    setObjectName(QStringLiteral("Fchemical_CLASS"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(980, 620);
    // Hidden but still in use: tvChange keeps the key of the current node in it.
    eSchl->hide();
    M_bez = makeMemo("M_bez", 40, true);
    M_bez->hide();
    // The title box is the hidden M_bez with the plain title; the visible box under L_bez is
    // M_bez_long.
    setTitleBox(M_bez);
    M_bez_long = makeMemo("M_bez_long", 60, true);
    L_bez = addBox("L_bez", 80040, QStringLiteral("Title"), M_bez_long);
    M_info = makeMemo("M_info", 40, true);
    Label1 = addBox("Label1", 80111, QStringLiteral("Information"), M_info);

    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* side = new QVBoxLayout(Panel1);
    L_AC = new QLabel(QStringLiteral("Analytical method"), Panel1);
    L_AC->setObjectName(QStringLiteral("L_AC"));
    QFont bold = L_AC->font();
    bold.setBold(true);
    L_AC->setFont(bold);
    l_Search = new QLabel(QStringLiteral("Search by short title"), Panel1);
    l_Search->setObjectName(QStringLiteral("l_Search"));
    E_short_tit_find = new QLineEdit(Panel1);
    E_short_tit_find->setObjectName(QStringLiteral("E_short_tit_find"));
    E_short_tit_find->installEventFilter(this);
    DBGrid_analytic = new QTableWidget(Panel1);
    DBGrid_analytic->setObjectName(QStringLiteral("DBGrid_analytic"));
    DBGrid_analytic->setColumnCount(4);
    DBGrid_analytic->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_analytic->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid_analytic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_analytic->horizontalHeader()->setStretchLastSection(true);
    DBGrid_analytic->installEventFilter(this);
    connect(DBGrid_analytic, &QTableWidget::cellClicked, this, [this] { DBGrid_analyticCellClick(); });
    // Moving up or down within a column does not pass the test below; the key release in
    // eventFilter and cellClicked cover those moves. A click into another column may load the
    // method twice, with the same result.
    connect(DBGrid_analytic, &QTableWidget::currentCellChanged, this,
            [this](int, int column, int, int previousColumn) {
                if (column != previousColumn)   // entering a column
                    DBGrid_analyticCellClick();
            });
    eSch_ac = new QLineEdit(Panel1);
    eSch_ac->setObjectName(QStringLiteral("eSch_ac"));
    eSch_ac->setReadOnly(true);
    eSch_ac->hide();
    E_short_tit_ac = new QLineEdit(Panel1);
    E_short_tit_ac->setObjectName(QStringLiteral("E_short_tit_ac"));
    E_short_tit_ac->setReadOnly(true);
    M_bez_ac = new QPlainTextEdit(Panel1);
    M_bez_ac->setObjectName(QStringLiteral("M_bez_ac"));
    M_bez_ac->setReadOnly(true);
    M_bez_ac->setFixedHeight(48);
    L_short_tit = hiddenLabel(Panel1, "L_short_tit", 80117, QStringLiteral("Short title"));
    L_bez_ac = hiddenLabel(Panel1, "L_bez_ac", 80040, QStringLiteral("Title"));
    Label4 = hiddenLabel(Panel1, "Label4", 80039, QStringLiteral("Key"));
    L_group = hiddenLabel(Panel1, "L_group", 80118, QStringLiteral("Group"));
    side->addWidget(L_AC);
    side->addWidget(l_Search);
    side->addWidget(E_short_tit_find);
    side->addWidget(DBGrid_analytic, 1);
    side->addWidget(E_short_tit_ac);
    side->addWidget(M_bez_ac);
    addSidePanel(Panel1);
}

QStringList TFchemical_CLASS::gridHeadings() const
{
    // The order must match the columns fillMethodGrid fills: short title, title, group, key.
    return {L_short_tit->text(), L_bez->text(), L_group->text(), Label4->text()};
}

void TFchemical_CLASS::translated()
{
    // Built from texts that must already be in the user's language. Caption "Method" and picker
    // title "Value description" give "Method for all selected value description"; a target without
    // a caption leaves the first part empty.
    L_AC->setText((target().caption ? target().caption->text() : QString()) + QStringLiteral(" for all selected ") +
                  pickerTitle().toLower());
    l_Search->setText(SB_suchen->toolTip() + QStringLiteral(" by ") + L_short_tit->text().toLower());
}

void TFchemical_CLASS::FormActivate()
{
    // A tree that is already loaded is kept and only loses its ticks, 3 going back to 2; the rows
    // are read only while there are no nodes.
    if (nodeCount() > 0) {
        for (int i = 0, n = nodeCount(); i < n; ++i)
            if (stateOf(nodeAt(i)) == 3)
                setState(nodeAt(i), 2);
    } else {
        BaumLaden();
    }
    // A method of an earlier opening is not offered again.
    E_short_tit_ac->clear();
    E_short_tit_find->clear();
    M_bez_ac->clear();
    // This box alone decides in uebernehmeSchluessel whether there is a method, so it has to be
    // emptied along with the visible ones.
    eSch_ac->clear();
    // The null text asks for all methods; the grid is hidden when there are none.
    DBGrid_analytic->setVisible(
        TFANALYTICAL_CLASS::fillMethodGrid(DBGrid_analytic, E_short_tit_find, QString(), gridHeadings()) > 0);
}

void TFchemical_CLASS::tvChange(QTreeWidgetItem* node)
{
    const TValue v = valueOf(node);
    M_bez->clear();
    M_info->clear();
    eSchl->setText(v.value);
    try {
        setcode(v.value, sprache_geladen);
        searchState().lastPosition = absoluteIndexOf(node);
        QPalette p = BearbPan->palette();
        // The colour comes from the node's own TValue, loaded with the tree, so it needs no
        // further query.
        p.setColor(QPalette::Window, fromColorValue(v.color));
        BearbPan->setPalette(p);
    } catch (...) {
        eSchl->clear();
    }
}

void TFchemical_CLASS::setcode(const QString& xschl, int sprache)
{
    fb::Statement& st = NDM->IBSQL_svz;
    try {
        TNDM::begin(st, QStringLiteral("SELECT * FROM VDE_CLASS\nWHERE VDE_VALID=0\nAND VDE_LANG=:LANG\nAND VDE_RID=:RID"));
        st.setParam(QStringLiteral("LANG"), sprache);
        st.setParam(QStringLiteral("RID"), xschl.trimmed());
        st.execute();
        if (st.fetch()) {
            M_bez_long->setPlainText(st.value(QStringLiteral("VDE_TITEL_LONG")).toString());
            M_bez->setPlainText(st.value(QStringLiteral("VDE_TITEL")).toString());
            // Without a long title the visible box shows the plain one, so M_bez must be filled
            // before this test.
            if (M_bez_long->toPlainText().isEmpty())
                M_bez_long->setPlainText(M_bez->toPlainText());
        }
        TNDM::finish(st);
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(NDM->IBTransaction_svz);
        kelpo::showDatabaseError(e);
    }
}

// Fills only the display boxes; the key in eSch_ac is set by DBGrid_analyticCellClick before the
// call.
void TFchemical_CLASS::setcode_ac(const QString& xschl, int sprache)
{
    fb::Statement& st = NDM->IBSQL_svz;
    try {
        TNDM::begin(st, QStringLiteral("SELECT * FROM ANALYTICAL_CLASS \nWHERE AC_VALID=0\nAND AC_LANG=:LANG\nAND AC_RID=:RID"));
        st.setParam(QStringLiteral("LANG"), sprache);
        st.setParam(QStringLiteral("RID"), xschl.trimmed());
        st.execute();
        if (st.fetch()) {
            E_short_tit_ac->setText(st.value(QStringLiteral("AC_SHORT")).toString());
            M_bez_ac->setPlainText(st.value(QStringLiteral("AC_TITEL")).toString());
        }
        TNDM::finish(st);
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(NDM->IBTransaction_svz);
        kelpo::showDatabaseError(e);
    }
}

void TFchemical_CLASS::DBGrid_analyticCellClick()
{
    // currentRow is -1 while no cell is current, for instance in an empty grid; the method chosen
    // so far then stays.
    const int row = DBGrid_analytic->currentRow();
    if (row < 0)
        return;
    // Column 3 holds the key, the last of the four columns.
    const QTableWidgetItem* rid = DBGrid_analytic->item(row, 3);
    eSch_ac->setText(rid ? rid->text() : QString());
    setcode_ac(eSch_ac->text(), sprache_geladen);
}

void TFchemical_CLASS::E_short_tit_findKeyUp()
{
    // A null text would ask fillMethodGrid for all methods, so a null box text is replaced by an
    // empty one that is not null.
    const QString part = E_short_tit_find->text().isNull() ? QStringLiteral("") : E_short_tit_find->text();
    const bool hits = TFANALYTICAL_CLASS::fillMethodGrid(DBGrid_analytic, E_short_tit_find, part, gridHeadings()) > 0;
    DBGrid_analytic->setVisible(hits);
    if (hits)
        DBGrid_analytic->setCurrentCell(0, 1);
}

bool TFchemical_CLASS::uebernehmeSchluessel()
{
    if (!eSch_ac->text().isEmpty()) {
        // Only key, short title and title are filled; AC_TITEL_LONG and AC_SOP_LINK stay empty.
        methode = std::make_shared<Tmethode>();
        methode->AC_RID = eSch_ac->text();
        methode->AC_SHORT = E_short_tit_ac->text();
        methode->AC_TITEL = M_bez_ac->toPlainText();
    } else {
        methode.reset();
    }
    // A new list for every attempt, so entries of an earlier refused OK cannot pile up. VDE_SHORT
    // and VDE_TITEL_LONG of its entries stay empty.
    liste_chemical = std::make_shared<QList<Tchemical>>();
    for (int i = 0, n = nodeCount(); i < n; ++i) {
        QTreeWidgetItem* node = nodeAt(i);
        if (stateOf(node) != 3)
            continue;
        const TValue v = valueOf(node);
        Tchemical c;
        c.VDE_RID = v.value;
        c.VDE_CODE = v.code;
        c.VDE_SORT = v.sort;
        c.VDE_Color = v.color;
        c.VDE_TITEL = node->text(0);
        liste_chemical->append(c);
    }
    if (!liste_chemical->isEmpty())
        return true;
    // The window stays open here with an empty list and perhaps a method set; a later Cancel
    // clears both in done.
    notice(56);
    return false;
}

void TFchemical_CLASS::SB_okClick()
{
    if (uebernehmeSchluessel())
        accept();
}

void TFchemical_CLASS::done(int r)
{
    // Runs before the base class closes the window, so whoever is told of the closing already
    // finds the results gone. Cancel and Esc arrive here through reject, OK through accept.
    if (r != QDialog::Accepted) {
        methode.reset();
        liste_chemical.reset();
    }
    TfrmStammBaum::done(r);
}

int TFchemical_CLASS::getcolorbycode(int code)
{
    fb::Statement& st = NDM->IBSQL_svz;
    try {
        // There is no language condition, so the first valid row of the code decides. The result
        // is a raw number in the form fromColorValue takes; 0 is also returned after a database
        // error and cannot be told from black.
        TNDM::begin(st, QStringLiteral("SELECT VDE_COLOR FROM VDE_CLASS\nWHERE VDE_VALID=0\nAND VDE_Code=:code"));
        st.setParam(QStringLiteral("code"), code);
        st.execute();
        const int color = st.fetch() ? st.value(0).toInt() : 0;
        st.close();
        return color;
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(NDM->IBTransaction_svz);
        kelpo::showDatabaseError(e);
        return 0;
    }
}

bool TFchemical_CLASS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Focus moves when Tab is pressed, so its release can land in the box just entered;
        // without this exception the grid would be refilled though nothing was typed. Return,
        // Enter and Escape do not change the text either.
        if (watched == E_short_tit_find && k != Qt::Key_Tab && k != Qt::Key_Return && k != Qt::Key_Enter &&
            k != Qt::Key_Escape)
            E_short_tit_findKeyUp();
        else if (watched == DBGrid_analytic)
            DBGrid_analyticCellClick();
    }
    return TfrmStammBaum::eventFilter(watched, event);
}
