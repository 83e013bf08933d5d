/*
 * Offers the occupations of ISCO_08 as a four-level tree and shows the long texts of the selected
 * one. The base class loads the tree, splits the node text into key and title and writes both to
 * the target on OK. This class supplies the table's columns, the boxes and the details query,
 * which the base runs when a node is selected.
 */
#include "pickers/fSVZisco_Baum.h"

#include "core/NDM.h"
#include "core/Uebersetzer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TfSVZisco_Baum* fSVZisco_Baum = nullptr;

namespace {

TreePickerConfig iscoConfig()
{
    TreePickerConfig c;
    c.caption = QStringLiteral("Occupation");
    c.titleText = 8022;
    c.table = QStringLiteral("ISCO_08");
    c.validColumn = QStringLiteral("IS_VALID");
    c.langColumn = QStringLiteral("IS_LANG");
    c.orderBy = QStringLiteral("IS_CODESEC,IS_CODEDIV,IS_CODEGROUP,IS_CODE");
    // Root first, leaf last, matching orderBy; the base builds the levels by comparing
    // neighbouring rows, so sorting and levels must agree.
    c.levelColumns = {QStringLiteral("IS_CODESEC"), QStringLiteral("IS_CODEDIV"),
                      QStringLiteral("IS_CODEGROUP"), QStringLiteral("IS_CODE")};
    c.titleColumn = QStringLiteral("IS_TITEL");
    return c;
}

TfrmStammBaum::SearchState& iscoSearch()
{
    // Static, since the base keeps only a pointer to it; the term also survives closing the
    // window.
    static TfrmStammBaum::SearchState s;
    return s;
}

} // namespace

TfSVZisco_Baum::TfSVZisco_Baum(QWidget* parent)
    : TfrmStammBaum(parent, iscoConfig(), iscoSearch())
{
    setObjectName(QStringLiteral("fSVZisco_Baum"));
    resize(720, 760);
    trimKey_ = true;
    // The key box can be edited, so OK also takes over a key typed by hand.
    eSchl->setReadOnly(false);
    L_schl = addBox("L_schl", 80039, QStringLiteral("Key"), eSchl);
    eBez = makeEdit("eBez", false);
    L_bez = addBox("L_bez", 80040, QStringLiteral("Title"), eBez);
    setTitleBox(eBez);
    M_def = makeMemo("M_def", 60, false);
    addBox("L_DEFINITION", 80043, QStringLiteral("Definition"), M_def);
    M_inc_t = makeMemo("M_inc_t", 60, false);
    addBox("L_INCLUDE_TASKS", 80044, QStringLiteral("Tasks"), M_inc_t);
    M_inc_oc = makeMemo("M_inc_oc", 48, false);
    addBox("L_INCLUDE_OCCU", 80045, QStringLiteral("Included occupations"), M_inc_oc);
    M_EXCLUDE_OCCU = makeMemo("M_EXCLUDE_OCCU", 48, false);
    addBox("L_EXCLUDE_OCCU", 80046, QStringLiteral("Excluded occupations"), M_EXCLUDE_OCCU);
    M_NOTES = makeMemo("M_NOTES", 48, false);
    addBox("L_NOTES", 80047, QStringLiteral("Notes"), M_NOTES);
}

void TfSVZisco_Baum::details(const QString& key)
{
    // There is no catch here: tvChange of the base calls this, and on fb::Error it rolls back and
    // shows the error.
    fb::Statement& st = NDM->IBSQL_svz;
    TNDM::begin(st, QStringLiteral("SELECT * FROM ISCO_08\nWHERE  IS_VALID=0\nAND IS_LANG=:LANG\nAND IS_CODE=:CODE"));
    st.setParam(QStringLiteral("LANG"), sprache_geladen);
    // The key arrives trimmed from the base, whatever trimKey_ says.
    st.setParam(QStringLiteral("CODE"), key);
    st.execute();
    while (st.fetch()) {
        M_def->setPlainText(st.value(QStringLiteral("IS_DEFINITION")).toString());
        M_inc_t->setPlainText(st.value(QStringLiteral("IS_INCLUDE_TASKS")).toString());
        M_inc_oc->setPlainText(st.value(QStringLiteral("IS_INCLUDE_OCCU")).toString());
        M_EXCLUDE_OCCU->setPlainText(st.value(QStringLiteral("IS_EXCLUDE_OCCU")).toString());
        M_NOTES->setPlainText(st.value(QStringLiteral("IS_NOTES")).toString());
    }
    TNDM::finish(st);
}
