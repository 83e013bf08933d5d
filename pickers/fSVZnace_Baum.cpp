/*
 * Sets up the tree picker for NACE2 with four levels, a key box and a title box; loading,
 * searching and taking over are left to the base class.
 */
#include "pickers/fSVZnace_Baum.h"

#include <QLabel>
#include <QLineEdit>

TfSVZnace_Baum* fSVZnace_Baum = nullptr;

namespace {

TreePickerConfig naceConfig()
{
    TreePickerConfig c;
    c.caption = QStringLiteral("Economic activity");
    c.titleText = 1023;
    c.table = QStringLiteral("NACE2");
    c.validColumn = QStringLiteral("NAC_VALID");
    c.langColumn = QStringLiteral("NAC_LANG");
    c.orderBy = QStringLiteral("NAC_CODESEC,NAC_CODEDIV,NAC_CODEGROUP,NAC_CODECLASS");
    c.levelColumns = {QStringLiteral("NAC_CODESEC"), QStringLiteral("NAC_CODEDIV"),
                      QStringLiteral("NAC_CODEGROUP"), QStringLiteral("NAC_CODECLASS")};
    c.titleColumn = QStringLiteral("NAC_TITEL");
    return c;
}

TfrmStammBaum::SearchState& naceSearch()
{
    // Shared by all instances of this picker and kept between windows.
    static TfrmStammBaum::SearchState s;
    return s;
}

} // namespace

TfSVZnace_Baum::TfSVZnace_Baum(QWidget* parent)
    : TfrmStammBaum(parent, naceConfig(), naceSearch())
{
    setObjectName(QStringLiteral("fSVZnace_Baum"));
    // eSchl stays read-only as the base made it, so a key can only come from a node.
    L_Schl = addBox("L_Schl", 80039, QStringLiteral("Key"), eSchl);
    eBez = makeEdit("eBez", false);
    // The limit also cuts text set by the program, so a longer title from the tree is shown and
    // taken over with 200 characters.
    eBez->setMaxLength(200);
    L_Bez = addBox("L_Bez", 80040, QStringLiteral("Title"), eBez);
    setTitleBox(eBez);
}
