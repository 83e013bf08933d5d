#pragma once
// Value-description picker: the tree picker on VDE_CLASS with check boxes on
// the tickable entries (header rows), and one analytical method for all of
// them, chosen from the method grid (found by part of its short title).
//
// The caller sets the target's caption (the analysis page's L_9010_0, which
// heads the method part) and
// shows the picker; afterwards `liste_chemical` holds one Tchemical per
// ticked entry in tree order (null: nothing to add) and `methode` the method
// (null: none). Every showing removes the ticks and the chosen method.
#include "pickers/FANALYTICAL_CLASS.h"

#include <QList>

// One ticked value description.
struct Tchemical {
    QString VDE_RID;
    int VDE_CODE = 0;
    int VDE_SORT = 0;
    int VDE_Color = 0;
    QString VDE_SHORT;
    QString VDE_TITEL;
    QString VDE_TITEL_LONG;
};

class TFchemical_CLASS : public TfrmStammBaum {
    Q_OBJECT
public:
    explicit TFchemical_CLASS(QWidget* parent = nullptr);

    void FormActivate() override;
    void translated() override;
    void tvChange(QTreeWidgetItem* node) override;
    void SB_okClick() override;
    // Any close but a successful OK leaves no result.
    void done(int r) override;

    void setcode(const QString& xschl, int sprache);
    void setcode_ac(const QString& xschl, int sprache);
    // The result from the ticks and the method; false (after message 56)
    // when nothing is ticked.
    bool uebernehmeSchluessel();
    // VDE_COLOR of a value-description code (0 when it has no valid row).
    static int getcolorbycode(int code);
    void E_short_tit_findKeyUp();
    void DBGrid_analyticCellClick();

    std::shared_ptr<QList<Tchemical>> liste_chemical;
    std::shared_ptr<Tmethode> methode;

    QPlainTextEdit* M_bez;
    QPlainTextEdit* M_bez_long;
    QPlainTextEdit* M_info;
    QLabel* L_bez;
    QLabel* Label1;
    QLabel* L_AC;
    QLabel* l_Search;
    QLineEdit* E_short_tit_find;
    QTableWidget* DBGrid_analytic;
    QLineEdit* eSch_ac;
    QLineEdit* E_short_tit_ac;
    QPlainTextEdit* M_bez_ac;
    QLabel* L_short_tit;
    QLabel* L_bez_ac;
    QLabel* Label4;
    QLabel* L_group;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList gridHeadings() const;
};

extern TFchemical_CLASS* Fchemical_CLASS;
