#pragma once
// The series page (TS_0000): the header of the series and the overview of
// the institute's series.
//
// The number of the series is either the parts of a new number
// (E_year_institute, the prefix of year, institute and user, and XE_0001, the
// running number 1 to 99 typed by the user) or the number of an opened
// series (XE_messserie). Opening: leaving XE_messserie, or a double click or
// Enter on a line of the overview grid ASG_0000; the page shows the header
// (load_0000) and asks the window for the rest (load_measurement).
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/EntryPage.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QFrame;
class QPlainTextEdit;
class QToolButton;
class TComboBox;

namespace kelpo {

class FileAttachments;
class TAlignStringGrid;
class TDateEdit;
class TRadioGroup;
class TXEdit;

class SeriesPage : public EntryPage {
    Q_OBJECT
public:
    SeriesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent = nullptr);

    // A new series: status 'N', no number, the parts of a new number shown,
    // the page cleared and both trees reset.
    void newRecord(QObject* sender) override;
    // clear_0000.
    void clear() override;
    // The header save; Failed stops the save for every sender.
    TabSave save(QObject* sender) override;
    // An attachment's preview shows one stored file as it was read: input
    // typed there goes back only into that file, stored as read.
    PartProof partProof(const QString& part) const override;
    void showParts(const QHash<QString, QString>& read) override;
    QString partCaption(const QString& part) const override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    // Whether the number the page shows (or forms from the running number)
    // is the series open in the window; the Delete command acts on no other.
    bool showsOpenSeries() const;
    void windowShown() override;
    // The header of the typed number again; another stored series is opened
    // whole; no number: the page for a new series.
    void cancel(QObject* sender) override;

    // The page for a new series (the page's part of initialisiere_0000):
    // prefix, number fields, texts and lists when missing, cleared, overview.
    void initialisiere_0000();
    // Texts of group 1 (and 2500 on the attachments) and the code lists.
    void init_0000();
    // The header of series messserieNr shown; false when it has no row or
    // its work status refuses it.
    bool load_0000();
    // The institute's series in the overview grid, newest first.
    void fill_ASG_0000();
    // Opens the series of the grid's current line; a double click also
    // shows the activity panel.
    void openFromGrid(bool showActivityPanel);
    // The search command on this page.
    void search(QObject* sender);
    // Opens series `number` (its header, and then the window the rest);
    // false when it cannot be shown. A read that fails keeps the series
    // that was open.
    bool openNumber(const QString& number);
    // The header is one stored row: a series deleted elsewhere and stored
    // anew under its number is no longer the header typed into, so the
    // header fields count as one part (see EntryPage); so does the file in
    // each attachment's preview.
    QHash<QString, QString> partIdentities() const override;
    // The rules of leaving the two number fields.
    void XE_0001Exit();
    void XE_messserieExit();
    // (yy * 1000 + institute) * 100 + user, checked 32-bit arithmetic.
    static int numberPrefix(int yy, int institute, int user);

    // ---- Controls, named as in the design ----
    QFrame* P_0000;
    QLabel* L_messserie;
    QLineEdit* E_year_institute;
    TXEdit* XE_0001;
    TXEdit* XE_messserie;
    QLabel* L_study;
    TComboBox* CB_0004;
    QLabel* L_0006;
    TComboBox* CB_0006;
    QLabel* L_0009;
    TComboBox* CB_0091;
    TComboBox* CB_0092;
    TComboBox* CB_0093;
    QLabel* L_0012;
    TComboBox* CB_0012;
    QLabel* L_0013;
    QLabel* L_0013_d;
    TDateEdit* DE_0013;
    QLabel* l_eingabedatum;
    TDateEdit* DEdatum;
    QLabel* L_0042;
    TDateEdit* DE_0042;
    QLabel* L_0044;
    TDateEdit* DE_0044;
    QLabel* L_intern_Aktenzeichen;
    TXEdit* XE_0010;
    QLabel* L_0040;
    TXEdit* XE_0040;
    QLabel* L_0096;
    QPlainTextEdit* M_0096_enm_rem;

    QFrame* P_2010;
    QLabel* L_2540_LB;
    // Files ("M") and pictures ("I") of the series, each list with its
    // preview and its attachment commands.
    QLabel* L_0007;
    QToolButton* SB_0007;
    QListWidget* LB_0007;
    QFrame* P_0007;
    TXEdit* XE_0007;
    QPlainTextEdit* M_0007;
    TRadioGroup* RG_2540_MS;
    QToolButton *SB_0007_1, *SB_0007_2, *SB_0007_3, *SB_0007_4;
    QLabel* L_000p;
    QToolButton* SB_000p;
    QListWidget* LB_000p;
    QFrame* P_000p;
    TXEdit* xe_000p;
    QPlainTextEdit* M_000p;
    TRadioGroup* RG_2540_MP;
    QToolButton *sb_000p_1, *sb_000p_2, *sb_000p_3, *sb_000p_4;
    FileAttachments* filesMS;
    FileAttachments* filesMP;

    QLabel* L_G_0000;
    QPlainTextEdit* Memo_grid;
    TAlignStringGrid* ASG_0000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void reconnect();
    // The overview's line of the series shown, when it lists that series.
    void highlightShownSeries();
    CodeList list(int field) const;
    void showRegulationDate();
    // Number fields in the opened form: the full number shown.
    void showOpenedNumber();
    void fillHeaderRecord();
    // Whether the user typed or chose anything into the header of a new
    // series (dates, texts, choices other than the proposed ones).
    bool typedIntoNewSeries() const;
    // The refusal of a new series without its running number, naming the box.
    QString missingRunningNumberText() const;
    static constexpr int kMissingRunningNumber = 101;
    // The typed running number (1 to 99) makes the series number; false
    // when there is none.
    bool takeRunningNumber();
    QString takenNumberText(const QString& number) const;
    // The refusal of a new series whose number is stored already: the
    // input stays for another running number.
    void refuseTakenNumber();
    void bindFieldRules();
};

} // namespace kelpo
