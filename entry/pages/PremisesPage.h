#pragma once
// The premises page (TS_1000): the premise of the series with its master
// data (BAS_1100, shared by the institute's series) and, below, the grid of
// the master premises the institute may use: its own and other institutes'
// public ones. The series' premises are stepped through by their running
// number L_Betrieb_lfd (1-based; "0" for none shown).
#include "core/Measurement.h"
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/EntryPage.h"

#include <QStringList>
#include <map>
#include <optional>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class TComboBox;


namespace kelpo {

class TAlignStringGrid;
class TXEdit;
struct GridLayout;

class PremisesPage : public EntryPage {
    Q_OBJECT
public:
    PremisesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent = nullptr);

    // A new premise: status 'N', the page cleared, running number "1".
    void newRecord(QObject* sender) override;
    // load_1000.
    void load() override;
    // clear_1000.
    void clear() override;
    // The series' premise link and its master row.
    TabSave save(QObject* sender) override;
    // The premise shown is the master row read: its number, and whether one
    // was read (input goes back only into that premise as read).
    QHash<QString, QString> partIdentities() const override;
    // A premise number names one master row for good: the program never
    // deletes one.
    PartProof partProof(const QString&) const override { return PartProof::Key; }
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;

    // Texts of group 1000 and the code lists.
    void init_1000();
    // The master premises of the institute and the public ones of others.
    void fill_ASG_BAS_1100();
    // The grid from master rows read already (every one, as getPremise_BAS(0)).
    void fill_ASG_BAS_1100(TListe_Premise_BAS masters);
    // The master row of the number in XE_1002 shown.
    void zeige_1000();
    // The master grid marks the premise the form shows.
    void markShownPremise();
    // Title of an economic-activity code at any of its four levels.
    static QString naceTitle(const QString& code);

    // The shown premise again ("0": reload when no premise number is typed).
    void cancel(QObject* sender) override;
    // Stepping through the series' premises; right of the last: a new one.
    void SB_B_LClick();
    void SB_B_RClick();
    // The master premise of the grid's current line becomes the series'
    // premise: after message 51 when another one is shown, its locations
    // and their measures move to it at once (all or nothing).
    void ASG_BAS_1100DblClick();
    // The economic-activity picker, modally.
    void SB_NACEClick();

    // Field rules.
    void XE_1002Exit();
    void XE_1020Exit();
    void XE_1050Exit();
    void CB_1021Change();
    void CB_1051Change();
    void XE_1023Exit();

    // ---- Controls, named as in the design ----
    QFrame* P_B_Lfd_Nr;
    QToolButton* SB_B_L;
    QLabel* L_Betrieb_lfd;
    QToolButton* SB_B_R;
    QScrollArea* SB_1000;
    QLabel* L_1002;
    TXEdit* XE_1002;
    QLabel* L_1104;
    TXEdit* XE_1104;
    QLabel* L_1105;
    TXEdit* XE_1105;
    QLabel* L_1106;
    TXEdit* XE_1106;
    QLabel* L_1107;
    TXEdit* XE_1107;
    QLabel* L_1108;
    TComboBox* CB_1108;
    QLabel* L_1020;
    TXEdit* XE_1020;
    QLabel* L_1021;
    TComboBox* CB_1021;
    QLabel* L_1022;
    QPlainTextEdit* M_1022;
    QLabel* L_1023;
    TXEdit* XE_1023;
    QToolButton* SB_NACE;
    QPlainTextEdit* M_1023;
    QLabel* L_1024;
    TXEdit* XE_1024;
    QLabel* L_1025;
    TXEdit* XE_1025;
    QLabel* L_1050;
    TXEdit* XE_1050;
    QLabel* L_1051;
    TComboBox* CB_1051;
    QLabel* L_1142;
    TComboBox* CB_1142;
    QLabel* L_1090;
    QPlainTextEdit* M_1090;
    QLabel* L_G_1000;
    TAlignStringGrid* ASG_BAS_1100;

protected:
    void showEvent(QShowEvent* event) override;

private:
    GridLayout masterGridLayout() const;
    const CodeList& list(int field) const { return keptCodeList(field); }
    void showMaster(const TPremiseData_BAS& m);
    void showPremiseNumber(int n);
    void bindFieldRules();
    // Whether the user typed or chose anything on the page (the preset
    // country and proposed classes are no answer).
    bool typedAnything() const;
    // The page's controls as loaded or last saved; unset before a load.
    std::optional<QStringList> shownForm_;
    // The number of the master premise this page read (shown, chosen or
    // saved): a save changes no other stored master row.
    QString readMaster_;
    // That master row as read: a save writes it only while it is stored so.
    std::optional<TPremiseData_BAS> readMasterRow_;
    // The refusal of a save without premise number or name, naming them.
    QString missingFieldsText() const;
    static constexpr int kEmptyFieldsNamed = 102;
    // New shows a premise that is not stored yet: Cancel shows the stored one again.
    bool showsNew_ = false;
};

} // namespace kelpo
