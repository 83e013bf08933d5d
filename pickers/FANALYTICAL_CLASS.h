#pragma once
// Analytical-method picker: the tree picker on ANALYTICAL_CLASS (group,
// technique, method, version). Pickable are the header rows, shown as
// "[short] title" with state picture 2; grouping rows carry 1. A method can
// also be found by part of its short title in the grid DBGrid_analytic.
//
// The caller sets the target's caption (the analysis page's L_9010_0, the
// window title when the texts lack text 9010), shows the picker and then reads
// `methode`: the chosen method, or null when nothing was taken over (Cancel,
// Esc, the close box). Without the dialog, methodeByShortTitle resolves a
// typed short title.
#include "pickers/frmStammBaum.h"

#include <memory>

class QTableWidget;

// One chosen analytical method.
struct Tmethode {
    QString AC_RID;
    QString AC_SHORT;
    QString AC_TITEL;
    QString AC_TITEL_LONG;
    QString AC_SOP_LINK;
};

class TFANALYTICAL_CLASS : public TfrmStammBaum {
    Q_OBJECT
public:
    explicit TFANALYTICAL_CLASS(QWidget* parent = nullptr);

    void translated() override;
    void tvChange(QTreeWidgetItem* node) override;
    void SB_okClick() override;
    // Any close but a successful OK leaves no method.
    void done(int r) override;

    // Shows the row with that AC_RID; an empty key, or one without a valid
    // row of the language, empties the boxes and the method.
    void setcode(const QString& xschl, int sprache);
    // methode from the row shown; false (after message 56) without one.
    bool uebernehmeSchluessel();
    // AC_RID of the row with that short title ("" without one).
    QString getRidbyShortitle(const QString& shorttitle);
    // The call without the dialog: short title, its row, take-over.
    std::shared_ptr<Tmethode> methodeByShortTitle(const QString& shorttitle);
    // The grid: hits of the typed part of a short title; a chosen hit.
    void E_short_tit_findKeyUp();
    void DBGrid_analyticCellClick();
    void SB_PDFClick();

    // The address of a method document below the base address, or "" when
    // the base is no http(s) address or there is no file name.
    static QString documentAddress(const QString& baseUrl, const QString& sopLink);
    // Fills a method grid with the valid methods of the loaded language whose
    // short title contains `part` (all methods for a null text); headings
    // short title (0.3 of the width), title, group, key. Returns the row count.
    static int fillMethodGrid(QTableWidget* grid, QLineEdit* searchBox, const QString& part,
                              const QStringList& headings);

    std::shared_ptr<Tmethode> methode;

    QLabel* L_short_tit;
    QLabel* L_bez;
    QLabel* L_group;
    QLabel* L_schl;
    QLabel* L_Search;
    QLineEdit* E_short_tit;
    QPlainTextEdit* M_bez;
    QPlainTextEdit* M_bez_long;
    QPlainTextEdit* M_info;
    QLineEdit* E_short_tit_find;
    QTableWidget* DBGrid_analytic;
    QFrame* P_PDF;
    QToolButton* SB_PDF;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emptyRow();
};

extern TFANALYTICAL_CLASS* FANALYTICAL_CLASS;
