#pragma once
// The window of the exchange program: the series of the main database above,
// those of the exchange file below, the four runs (export, export without
// confidential data, import, delete), the choice of the exchange file and the
// working copy it works on.
#include "exchange/Austausch.h"
#include "exchange/ExchangeFile.h"
#include "exchange/ExchangeSetup.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class TCaptionPanel;
namespace kelpo { class TAlignStringGrid; class SingleInstance; }

namespace exchange {
class ProgressPace;
}

class TClientForm : public QWidget {
public:
    // arguments: the command line without the program name.
    explicit TClientForm(const QStringList& arguments, QWidget* parent = nullptr);
    ~TClientForm() override;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FixedCellClick(kelpo::TAlignStringGrid* Sender, int ACol, int ARow);
    void BBtn_SendenClick();
    void BBtn_Export_withoutClick();
    void BBtn_HolenClick();
    void BBtn_LoeschenClick();
    void BitBtn4Click();
    void cmdendeClick();

    // Settings, main database and the working copy of the default exchange file.
    bool datenbank_einrichten();
    bool kopiere_org_DA_in_bearb_verz(const QString& db_name);
    bool CheckExchangeFileChoice();
    bool ProbeExchangeDatabase();
    // False with the cause of a failed opening (damaged, foreign or holding
    // code), or with an empty cause when a check failed and said so;
    // informs tells a cause that only informs (a file holding definitions of its own).
    bool ConnectExchangeDatabase(QString* cause, bool* informs = nullptr);
    // chosen: through the file choice, where a name without a file may make a new one.
    void ApplyExchangeFileChoice(bool chosen = false);
    void SortGridByColumn(kelpo::TAlignStringGrid* Sender, int ACol);

    // The grids.
    void Initialize();
    void fuelle_Grid(int aCol);
    void fuelle_DatenausGrid(int ACol);

    bool endRequested() const { return endRequested_; }
    int exitCode() const { return exitCode_; }
    bool exchangeReady() const { return exchangeReady_; }
    bool running() const { return running_; }
    const exchange::ExchangeSetup& setup() const { return setup_; }
    // The open dialog, given the file it starts on (its folder and name);
    // tests answer it with a path (empty: cancelled).
    std::function<QString(const QString& startPath)> chooseFile;

    TCaptionPanel* Panel1;
    kelpo::TAlignStringGrid* ASG_Server;
    TCaptionPanel* Panel3;
    QPushButton* BBtn_Senden;
    QPushButton* BBtn_Export_without;
    QPushButton* BBtn_Holen;
    QLabel* L_anzeige;
    QProgressBar* pb;
    TCaptionPanel* Panel4;
    TCaptionPanel* Panel2;
    QLabel* Label2;
    QPushButton* BitBtn4;
    QLineEdit* e_Da_verz;
    QLabel* Label6;
    QLineEdit* e_da_name;
    kelpo::TAlignStringGrid* ASG_Quelle;
    TCaptionPanel* Panel5;
    QPushButton* BBtn_Loeschen;
    QPushButton* cmdende;

    std::unique_ptr<TAustausch> austausch;
    bool netz_Da = false;
    int sortierspalte = 2;
    int col = 0;
    int row = 0;
    QString bearb_Db;
    QString bearb_pfad_db;
    QString iiduser;
    QString iduser;
    QString da_verzeichnis;
    QString da_datenbank;
    QString dbname_da;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    class RunGuard {
    public:
        explicit RunGuard(TClientForm* form);
        ~RunGuard();

    private:
        TClientForm* form_;
    };

    QList<QWidget*> commands() const;
    void buildControls();
    void setExchangeReady(bool ready);
    void updateCommands();
    // emptyNote: what the list says when it stands for a database without series.
    void fillGrid(kelpo::TAlignStringGrid* grid, const QList<QStringList>& rows, const QString& emptyNote = {});
    // The rows in the grid's order, by the text shown; ticks go with their rows.
    void sortRows(kelpo::TAlignStringGrid* grid);
    void clearTicks(kelpo::TAlignStringGrid* grid);
    // The status beside the progress belongs to the run that made it.
    void clearStatus();
    void showStatus(const QString& text);
    // What became of the series a run was given besides those done.
    struct RunCounts {
        int ticked = 0;
        int refused = 0;    // another institute's or another user's series under the same number
        int declined = 0;   // left as they were at the user's answer
        bool deletion = false;   // a Delete's, which refuses and replaces nothing
    };
    // The end of a run: the status and a box saying what was done (the
    // counts first, then the series in `done`, with `where`) or that
    // nothing was, and the analysis values the run left behind.
    void endRun(const QStringList& done, const RunCounts& counts, int doneMessage, int noneMessage, int doneStatus,
                int noneStatus, const QString& where, const QString& more = {});
    QStringList tickedIds(kelpo::TAlignStringGrid* grid) const;
    void runExport(bool withoutConfidential);
    // Reports its failure (a file changed meanwhile under failedMessage, the
    // run's own); the exchange file then stays as it was.
    bool copyWorkingCopyBack(int failedMessage);
    bool reconnectExchange();
    // Message 59 with the file and the cause when a step refused a file;
    // true when it did.
    bool showRefusal(const exchange::FileOutcome& o);
    exchange::ProgramFiles programFiles() const;
    bool runMayStart();
    bool acceptLackingColumns();
    // The Delete's question for one series, saying what goes with it.
    bool confirmDelete(const QString& id);
    // The export without confidential data: says what the exchange file
    // holds that a file for another institute must not, leaving out the
    // series about to be replaced; true when it holds any.
    bool refusedAsConfidential(const QStringList& replaced);
    // An import (export) of a series the main database (the exchange file) holds already.
    void refuseOtherInstitute(const QString& id, const TAustausch::SeriesCopies& copies, bool exporting);
    bool confirmReplace(const QString& id, const TAustausch::SeriesCopies& copies, bool exporting);
    QString instituteText(const QString& iid);
    // The user `uid` of institute `iid` by name where this database knows
    // it, with the database of the institute the id says.
    QString makerText(const QString& iid, const QString& uid);
    // The series being copied (k of n, the one under way included) and its
    // step, and what became of the series not copied.
    struct SeriesProgress {
        int k = 0, n = 0;
        QString id;
        int step = 0;
        RunCounts counts;
        // The bar shows the whole run: the series before this one whole,
        // this one's steps as a fraction of one.
        int maximum() const;
        int value() const;
    };
    void showSeriesProgress(QProgressDialog& dlg, const SeriesProgress& now);
    // The progress of a run over `n` series: the engine's steps show at the pace.
    void followSteps(QProgressDialog& dlg, exchange::ProgressPace& pace, SeriesProgress& now, int n);
    // Whether series `id` is copied: one of another institute is refused, one
    // the target holds already only when the user confirms; the progress names it.
    bool mayCopySeries(const QString& id, bool exporting, QProgressDialog& dlg, exchange::ProgressPace& pace,
                       SeriesProgress& now);
    // A run's prepared statements go when the run ends, however it ends.
    struct RunStatements {
        explicit RunStatements(TAustausch& x) : x_(x) { x_.beginRun(); }
        ~RunStatements() { x_.endRun(); }
        RunStatements(const RunStatements&) = delete;
        RunStatements& operator=(const RunStatements&) = delete;
        TAustausch& x_;
    };
    void requestEnd(int exitCode);

    QStringList arguments_;
    int user_ = 0;        // the user and the institute of the command line
    int institute_ = 0;
    exchange::ExchangeSetup setup_;
    // The exchange file the working copy came from, its folder held open.
    std::unique_ptr<exchange::ExchangeFile> file_;
    // Held while the program runs: one copy per user session and main database.
    std::unique_ptr<kelpo::SingleInstance> instance_;
    bool attachChecked_ = false;   // the working copy of file_ was opened once by a child
    QByteArray checkedSource_;     // the source file as it was when that check passed
    bool shown_ = false;
    bool endRequested_ = false;
    int exitCode_ = 0;
    bool exchangeReady_ = false;
    bool lowerGridFilled_ = true;   // the last fill of ASG_Quelle worked
    bool running_ = false;
    // What the replace of the series about to be imported lowers (see TAustausch::SeriesCopies).
    QStringList loweredNow_;
    // The series of the running import that another user made here, as the closing box names them.
    QStringList otherUsersNow_;
    // Each list's order: a column and its direction (a second click reverses it).
    struct GridOrder {
        int column = 2;
        bool descending = true;
    };
    GridOrder serverOrder_, quelleOrder_;
    GridOrder& orderOf(kelpo::TAlignStringGrid* grid) { return grid == ASG_Quelle ? quelleOrder_ : serverOrder_; }
    QLabel* emptyNoteOf(kelpo::TAlignStringGrid* grid);
};

extern TClientForm* ClientForm;
// The language of the measurement-strategy names (first argument); the texts stay in language 1.
extern int sprache_exchange;

// Creates the window, the database module and the message box in this order
// and runs the program on the arguments (the command line without the
// program name); returns the exit code.
int runExchangeProgram(const QStringList& arguments);
