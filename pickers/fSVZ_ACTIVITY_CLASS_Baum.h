#pragma once
// Activity-class picker: the tree picker on ACTIVITY_CLASS (source domain,
// activity class, activity code). A selection reads the code's row into the
// window's holders (getcode); the take-over (uebernehmeSchluessel) writes
// code, title, domain, class, subclass, their titles and the product fields
// into the activities page and shows the process combo boxes the class asks
// for (ACT_SHOW_FIELD, field numbers separated by ";").
//
// The caller sets the target (ActivityClassTarget) before showing the picker
// or calling the operations without it. Without the dialog the activities
// page calls takeOverCode(code, title, sprache), which loads the tree when it
// is empty or of another language, then getcode and uebernehmeSchluessel.
#include "pickers/ActivityClassPicking.h"
#include "pickers/frmStammBaum.h"

#include <QHash>

class QComboBox;
namespace kelpo { class TXEdit; }

class TfSVZ_ACTIVITY_CLASS_Baum : public TfrmStammBaum, public kelpo::ActivityClassPicking {
    Q_OBJECT
public:
    // The first picker made is the one the activities page reaches.
    explicit TfSVZ_ACTIVITY_CLASS_Baum(QWidget* parent = nullptr);
    ~TfSVZ_ACTIVITY_CLASS_Baum() override;

    void takeOverInto(const ActivityClassTarget& target, const QString& code, const QString& title,
                      int sprache) override;
    void chooseInto(const ActivityClassTarget& target) override;

    void setActivityTarget(const ActivityClassTarget& t) { act_ = t; }
    const ActivityClassTarget& activityTarget() const { return act_; }

    // Loads the tree at the first showing; opens on the target's own code
    // (its node selected), or on nothing.
    void FormActivate() override;
    void translated() override;
    void tvChange(QTreeWidgetItem* node) override;
    // Takes over (whether or not anything was taken) and closes.
    void SB_okClick() override;

    // The row of activity code xschl in language sprache into the holders,
    // and the titles of its domain and class from the tree.
    void getcode(const QString& xschl, int sprache);
    // Writes the held entry into the target and places the process combos;
    // with an empty key or title only the panel height is set.
    void uebernehmeSchluessel();
    // The call without the dialog: tree (kept per language), key, title,
    // getcode, take-over.
    void takeOverCode(const QString& code, const QString& title, int sprache);
    // Opens the help document at the picker's destination.
    void SB_HilfeClick();

    QToolButton* SB_Hilfe;
    QLabel* L_schl;
    QLabel* L_bez;
    QLabel* L_5042;
    QLabel* L_5046;
    QLabel* L_5047;
    QLabel* L_5045;
    QLabel* L_DEFINITION;
    QLabel* Label1;
    QLineEdit* eGruppe;
    QLineEdit* eKlasse;
    QLineEdit* esubKlasse;
    QPlainTextEdit* M_bez;
    QPlainTextEdit* M_product;
    QPlainTextEdit* M_Definition;
    QPlainTextEdit* M_Examples;
    kelpo::TXEdit* XE_product_code;
    QLabel* L_source_domain_bez;
    QLabel* L_act_class_bez;
    QLabel* L_act_subclass_bez;
    QLabel* L_ACT_SHOW_FIELD;

private:
    // Empties the holders of the entry held.
    void clearHeld();
    ActivityClassTarget act_;
    int loadedLanguage_ = -1;
};

extern TfSVZ_ACTIVITY_CLASS_Baum* fSVZ_ACTIVITY_CLASS_Baum;
