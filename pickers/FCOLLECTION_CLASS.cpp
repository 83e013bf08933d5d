/*
 * Shows the rows of COLLECTION_CLASS as a tree and hands the chosen code with its long title to
 * the caller's target. The config lambdas give each node its text, CL_CODE and state picture;
 * tvChange turns the selected node into box contents by way of setcode. SB_okClick takes over what
 * eSchl and M_bez hold, so leaving one of them empty is what blocks a take-over. FormActivate runs
 * the base class first and then sets selection and boxes from the target's key box.
 */
#include "pickers/FCOLLECTION_CLASS.h"

#include "core/DbErrors.h"
#include "core/NDM.h"
#include "controls/TranslateControls.h"
#include "core/Uebersetzer.h"
#include "platform/FbError.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

TFCOLLECTION_CLASS* FCOLLECTION_CLASS = nullptr;

namespace {

TreePickerConfig collectionConfig()
{
    TreePickerConfig c;
    c.caption = QStringLiteral("Collection class");
    c.titleText = 3021;
    c.table = QStringLiteral("COLLECTION_CLASS");
    c.validColumn = QStringLiteral("CL_VALID");
    c.extraWhere = QStringLiteral("CL_SHOW_FIELD=1");
    c.langColumn = QStringLiteral("CL_LANG");
    c.orderBy = QStringLiteral("CL_SORT,CL_CODE,CL_LEVEL,CL_HEADER");
    c.levelColumns = {QStringLiteral("CL_CLASS_LEV1"), QStringLiteral("CL_CLASS_LEV2"),
                      QStringLiteral("CL_CLASS_LEV3"), QStringLiteral("CL_CLASS_LEV4"),
                      QStringLiteral("CL_CLASS_LEV5"), QStringLiteral("CL_CLASS_LEV6")};
    c.nodeText = [](const PickerRow& r, int) { return r[QStringLiteral("CL_TITLE")]; };
    c.nodeObject = [](const PickerRow& r) { return QVariant::fromValue(TValue{r[QStringLiteral("CL_CODE")]}); };
    // CL_HEADER 0 gives 1 on every level, the number tvChange and FormActivate test for. Other
    // rows get 2 below the top and 0 at level 0; both can be taken over, as only 1 empties the
    // code box.
    c.statePicture = [](const PickerRow& r, int level) {
        if (r[QStringLiteral("CL_HEADER")] == QLatin1String("0"))
            return 1;
        return level > 0 ? 2 : 0;
    };
    c.collapseLevel1AfterLoad = true;
    c.collapseLevel1Command = true;
    c.keyPreview = false;
    return c;
}

TfrmStammBaum::SearchState& collectionSearch()
{
    // Static, so the search position outlives the dialog object; FormActivate therefore has to
    // reset it when it selects nothing.
    static TfrmStammBaum::SearchState s;
    return s;
}

} // namespace

TFCOLLECTION_CLASS::TFCOLLECTION_CLASS(QWidget* parent)
    : TfrmStammBaum(parent, collectionConfig(), collectionSearch())
{
    setObjectName(QStringLiteral("FCOLLECTION_CLASS"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    L_schl = addBox("L_schl", 80039, QStringLiteral("Key"), eSchl);
    M_bez = makeMemo("M_bez", 48, true);
    L_bez = addBox("L_bez", 80040, QStringLiteral("Title"), M_bez);
    M_info = makeMemo("M_info", 72, true);
    Label1 = addBox("Label1", 80111, QStringLiteral("Information"), M_info);
    setTitleBox(M_bez);
}

void TFCOLLECTION_CLASS::tvChange(QTreeWidgetItem* node)
{
    const QString code = valueOf(node).value;
    // setcode writes only when it finds a row, so the old texts must go first; otherwise the
    // previous node's title could be taken over with the new code.
    M_bez->clear();
    M_info->clear();
    // A grouping node leaves the code box empty, so it cannot be taken over.
    eSchl->setText(stateOf(node) == 1 ? QString() : code);
    try {
        // Gets the code even for a grouping node, so its title and help text can be read although
        // eSchl stays empty.
        setcode(code, sprache_geladen);
        searchState().lastPosition = absoluteIndexOf(node);
    } catch (...) {
        eSchl->clear();
    }
}

void TFCOLLECTION_CLASS::setcode(const QString& xschl, int sprache)
{
    fb::Statement& st = NDM->IBSQL_svz;
    try {
        // Repeats the CL_SHOW_FIELD condition of the tree's extraWhere. If the two differ, the
        // tree can show a node whose title is not found here, and OK then refuses it.
        TNDM::begin(st, QStringLiteral("SELECT * FROM COLLECTION_CLASS \nWHERE  CL_VALID=0 AND CL_SHOW_FIELD=1\n"
                                       "AND CL_LANG=:LANG\nAND CL_CODE=:CODE"));
        st.setParam(QStringLiteral("LANG"), sprache);
        st.setParam(QStringLiteral("CODE"), xschl.trimmed());
        st.execute();
        if (st.fetch()) {
            M_bez->setPlainText(st.value(QStringLiteral("CL_LONG_TITLE")).toString());
            M_info->setPlainText(st.value(QStringLiteral("CL_HELP_INFO")).toString());
        }
        TNDM::finish(st);
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(NDM->IBTransaction_svz);
        kelpo::showDatabaseError(e);
    }
}

void TFCOLLECTION_CLASS::FormActivate()
{
    TfrmStammBaum::FormActivate();
    // The field's own class, or nothing: never the class of an earlier sample.
    const QString code = target().key ? target().key->text().trimmed() : QString();
    QTreeWidgetItem* own = nullptr;
    // An empty code sets n to 0 and skips the search. Grouping nodes are passed over even when
    // their code matches, and blanks around either code do not matter.
    for (int i = 0, n = code.isEmpty() ? 0 : nodeCount(); i < n && !own; ++i)
        if (stateOf(nodeAt(i)) != 1 && valueOf(nodeAt(i)).value.trimmed() == code)
            own = nodeAt(i);
    if (own) {
        // QTreeWidget signals a current item only when it changes, so the boxes of a node that is
        // already current are filled by a direct call.
        if (tv->currentItem() == own)
            tvChange(own);
        else
            selectNode(own);
        return;
    }
    // The selection goes first and the boxes after it, so nothing a selection change writes into
    // them remains.
    tv->setCurrentItem(nullptr);
    tv->clearSelection();
    eSchl->clear();
    M_bez->clear();
    M_info->clear();
    searchState().lastPosition = 0;
}

QString TFCOLLECTION_CLASS::refusal() const
{
    const QTreeWidgetItem* node = tv->currentItem();
    if (!node)
        return message(56);
    // tvChange empties eSchl for a grouping node, so a filled code box here means that the long
    // title is the missing part.
    const bool group = eSchl->text().isEmpty();
    QString reason = message(group ? 196 : 197);
    if (reason.isEmpty())
        reason = group ? QStringLiteral("%1 is a group heading; choose one of the entries below it.")
                       : QStringLiteral("%1 has no long title in the collection classes; an entry is taken over "
                                        "with its long title, so the master data need one.");
    return message(56) + QLatin1Char(' ') + reason.arg(QLatin1Char('"') + node->text(0) + QLatin1Char('"'));
}

bool TFCOLLECTION_CLASS::uebernehmeSchluessel()
{
    // Both boxes are checked before anything is written, so a refusal leaves the target as it was.
    if (eSchl->text().isEmpty() || M_bez->toPlainText().isEmpty()) {
        notice(refusal());
        return false;
    }
    writeTarget(eSchl->text(), M_bez->toPlainText());
    return true;
}

void TFCOLLECTION_CLASS::SB_okClick()
{
    if (uebernehmeSchluessel())
        accept();
}
