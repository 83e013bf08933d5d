#pragma once
// The copy engine of the exchange program: whole measurement series are
// exported from the main database into the working copy of the exchange
// file (with or without confidential data), imported the other way, or
// deleted from the exchange file. Each series is one transaction in its
// target, rolled back on any error. No widgets: the window drives it.
#include "exchange/RowCopy.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class TClientDataModule;

namespace exchange {

// An import (export) refused because the main database (the exchange file)
// holds the series number as a series of another institute (the series
// tables are keyed by the number alone: two institutes' series of one
// number cannot both be stored).
class OtherInstituteError : public ExchangeError {
public:
    OtherInstituteError(const QString& mid, const QString& mainInstitute, const QString& fileInstitute,
                        bool exporting = false);
};

} // namespace exchange

class TAustausch {
public:
    explicit TAustausch(TClientDataModule& dm);
    ~TAustausch();

    // Settings and the site of this program (command line).
    bool analytic_Da = false;     // only then is ST_9000 exchanged
    bool netz_modus = false;
    QString iiduser;              // institute of this site
    QString iduser;               // user of this site
    // Institute of the series being imported: its header row in the exchange file.
    QString originaliid;
    QStringList strategie_liste;  // code list of field 6

    // Products whose master row the importing institute holds as its own
    // and kept in place of another row the file carries under that id,
    // gathered over the committed imports.
    QStringList keptProducts;
    // The importing institute's own premises rows kept whose content the
    // file holds otherwise ("id (name)"), gathered over the committed imports.
    QStringList keptPremises;

    // What the imports withdrew here too because the institute's other
    // database made it confidential ("the product \"name\" (id), out of
    // the master", "the premises \"name\" (id), which takes the code 1 here
    // too"), gathered over the committed imports.
    QStringList withdrawnHereToo;
    // Series of another institute imported from a file written with its
    // confidential data, which the imports kept out as a copy without it
    // would have, gathered over the committed imports.
    QStringList fromFullFiles;

    // Series copied (committed) since the run began whose analysis values
    // the source holds and the copy left behind: analysis values go only
    // with analytic_Da.
    int analysisLeftBehind = 0;

    // Called after each of the 20 steps of a copy with the step number.
    std::function<void(int)> onStep;
    // Called after each row an import copies, with its table and the rows
    // of that table copied so far (tests and benchmarks stop it halfway).
    std::function<void(const QString& table, qint64 copied)> onImportRow;
    // The same for each row an export copies.
    std::function<void(const QString& table, qint64 copied)> onExportRow;
    // Called after each block of readings a delete of a series takes out (a
    // Delete, or the replace of an import or export), with the table and the
    // rows deleted so far.
    std::function<void(const QString& table, qint64 deleted)> onDeleteRows;

    // One series, one transaction in the target. The statements they
    // prepare serve every series that follows, until endRun.
    void exportSeries(const QString& mid, bool withoutConfidential);
    void importSeries(const QString& mid);
    void deleteSeriesInExchange(const QString& mid);
    // A run over many series begins: what it prepares, and its looks at
    // both databases, serve every series until endRun.
    void beginRun();
    // The end of a run over many series: its statements and looks go
    // (before an attachment ends, or its file is replaced).
    void endRun();

    // What makes ST_0000 of the exchange file another table than that of
    // the main database (see exchange::columnsOfAnotherShape): such a file
    // is no exchange database.
    QStringList seriesTableOfAnotherShape();

    // The columns of the tables an import writes that the main database has
    // and the exchange file lacks ("TABLE: COLUMN, ..."): they arrive empty.
    QStringList columnsLackingInExchange();

    // What a delete of a series takes out of the exchange file with it: its
    // files and materials, and the master rows no other series there uses.
    struct DeletedWith {
        int files = 0, materials = 0, premises = 0, products = 0, devices = 0, masks = 0;
    };
    DeletedWith deletedWithSeries(const QString& mid);

    // What the main database and the exchange file hold under one series
    // number, for an import and an export alike.
    struct SeriesCopies {
        enum class Newer { File, Main, Unknown };
        bool inMain = false, inFile = false;
        QString fileInstitute;      // as the file holds it
        QString importInstitute;    // as the import stores it (this site's from 201 up)
        // Institutes of the main database's series of that number that are
        // not the file's series (an import of which would not store them):
        // either way one would replace another institute's series, refused.
        QStringList otherInstitutes;
        // Last changes (ST_0030_CHANGEDATE); null: none since it was entered.
        QDate fileChanged, mainChanged;
        Newer newer = Newer::Unknown;   // Unknown: the same day, or neither changed
        // An import's: what the main database's copy holds that the file's
        // copy would take away or make public (see exchange::replaceLowers).
        QStringList lowered;
        // An import's: the product ids whose master row here is another
        // product than the file's (see exchange::productIdClashes), refused.
        QStringList productClashes;
        // The users who made the main database's copy and the file's as an
        // import stores it (ST_0003_USERID); empty where not known, and the
        // file's where an import does not keep it (a series of an institute
        // from 201 up becomes the importing user's).
        QString mainUser, fileUser;
        // Another user made the main database's series of that number: an
        // import never replaces it (see SeriesOrigin.h), and an export's
        // question says the two are different series.
        bool otherUser() const
        {
            return inFile && inMain && otherInstitutes.isEmpty() && !mainUser.isEmpty() && !fileUser.isEmpty() &&
                   mainUser != fileUser;
        }
        bool refused() const { return inFile && (!otherInstitutes.isEmpty() || !productClashes.isEmpty()); }
    };
    // For an export (exporting) the main database is read only when the file
    // holds the series: without it there is nothing to ask and nothing to refuse.
    SeriesCopies compareWithMain(const QString& mid, bool exporting = false);
    // The institute an import stores for one the file holds.
    QString importedInstitute(const QString& fileInstitute) const;
    // Whether an import keeps the maker of a series of that institute (up to
    // 200; from 201 up this site's user takes it over).
    static bool keepsMaker(const QString& fileInstitute);

    // The series of the main database or of the exchange file as grid
    // columns 2 to 7 (id, institute shortcut, user, study, input date,
    // strategy), sorted descending by grid column sortColumn when 2 to 7.
    QList<QStringList> seriesRows(bool exchangeFile, int sortColumn);

    // Look-ups in the main database; an empty text when nothing matches.
    QString InstituteShortcut(const QString& iid);
    QString InstituteName(const QString& iid);
    // A user id counts within its institute: the name of the user of that
    // institute, or the id said as such when the main database knows no such user.
    QString UserName(const QString& iid, const QString& uid);
    QString StudyAbbreviation(const QString& stid);

    // Line 0 the 0-based row of the default entry ("-1" for none), then
    // "description=code" lines; no list after a database error (reported).
    std::optional<QStringList> LoadBasicDataList(int field, int valid, int language);
    static QString NameForValue(const QStringList& list, const QString& code);

    // The column of the series id of a series table, by table name.
    static QString seriesKeyOf(const QString& table);

private:
    struct Run;
    struct Prepared;
    Prepared& prepared();

    // The Part's steps, in the series transaction of the current run.
    void loesche_in_Original(const QString& mid);
    // withMaterials: ST_7000 of the series too (an export, which copies them again).
    void loesche_in_Austausch(const QString& mid, bool withMaterials = false);
    void kopiere_in_Austausch(const QString& mid);
    void kopiere_in_Austausch_without_confidential(const QString& mid);
    void kopiere_in_Original(const QString& mid);
    // Whether the source of the running series holds analysis values that
    // this copy leaves behind (none are when analytic_Da).
    bool leavesAnalysisValues(const QString& mid);

    void ExportFilesPublic(const QString& mid);
    void ImportFiles(const QString& mid);
    void ExportDevices(const QString& mid);
    void ImportDevices(const QString& mid);
    void ExportPremisesProducts(const QString& mid);
    void ExportPremisesProductsPublic(const QString& mid);
    void ImportPremisesProducts(const QString& mid);
    void ImportOwnMaterials(const QString& mid, const QString& pid);
    // The importing institute's own series: a material the file carries is
    // replaced, one the other site deleted goes, and a confidential one the
    // file does not carry stays.
    void prepareOwnMaterials(const QString& mid);
    // The product was made by a user of the importing institute: no import
    // writes its master row.
    bool isOwnProduct(const QString& pid);
    // This database took the product out of its master: a material of it
    // holds a confidentiality code (the series' own as read before the import).
    bool withdrawnHere(const QString& pid, const QString& mid);
    // Records in the main database what this import finds withdrawn here:
    // the products of the series' own materials that a code keeps out of
    // the master (read before the import replaces them).
    void recordWithdrawnHere(const QString& mid);
    // The code product `pid` is recorded withdrawn with here (0: none).
    int recordedWithdrawal(const QString& pid);
    // The institute's other database made the product (premises)
    // confidential: it leaves the master here too (premises rows take the code).
    void withdrawProductHereToo(const QString& pid, int code);
    // The strictest code the main database knew for the product before this
    // import: its materials in every series and its withdrawal.
    int strictestCodeBefore(const QString& pid, const QString& mid);
    void raisePremisesCode(const QString& pid);
    // A series of another institute: its materials of product `pid` as a
    // copy without confidential data carries them, by the strictest code
    // `fileCode` the file gives the product. True when it carried any.
    bool importMaterialsAsReduced(const QString& mid, const QString& pid, bool fileHasMaster, int fileCode);
    // A material with its basic columns only into the target of the run;
    // `value` gives the value of each of basicMaterialColumns.
    void insertBasicMaterial(const std::function<QVariant(int)>& value);
    // The strictest confidentiality code the main database knows for a
    // product: its materials' codes and its withdrawal (an export reads it).
    int strictestCodeHere(const QString& pid);
    // A series of the exchange file other than `mid` that this database
    // lacks uses the product (premises): its master row stays in the file.
    bool otherListedSeriesUses(bool product, const QString& id, const QString& mid);
    // The file's master row of the product says something else than the main database's.
    bool fileProductDiffers(const QString& pid);
    // "value (name)" when the file's row of that key says something else
    // than the main database's, else empty.
    QString keptIfDiffering(const QString& table, const QString& key, const QString& value,
                            const QString& nameColumn);

    // Row copies by direction; see RowCopySpec for the rules.
    void CopyRowsToMain(const QString& t, const QString& k, const QString& v);
    void CopyRowsToMain2(const QString& t, const QString& k, const QString& v, const QString& k2, const QString& w);
    void CopyRowsToMainKey3(const QString& t, const QString& k, const QString& v);
    void CopyRowsToExchange(const QString& t, const QString& k, const QString& v);
    void CopyRowsToExchangeKey3(const QString& t, const QString& k, const QString& v);
    void CopyRowsToExchange2(const QString& t, const QString& k, const QString& v, const QString& k2,
                             const QString& w);
    // The copies of ST_3000 and ST_1000 of the series gather the devices
    // and premises their rows name.
    void gatherIds(exchange::RowCopySpec& s);
    // Those ids, or when no copy gathered them, those of `sql` for the series.
    QStringList namedIds(const std::optional<std::set<qint64>>& gathered, const QString& sql, const QString& mid);
    void CopyDeviceToExchange(const QString& did);
    void CopyDeviceToMain(const QString& did);

    void DeleteRowsInMain(const QString& t, const QString& k, const QString& v);
    void DeleteRowsInMain2(const QString& t, const QString& k, const QString& v, const QString& k2,
                           const QString& w);
    void DeleteRowsInExchange(const QString& t, const QString& k, const QString& v);
    void DeleteRowsInExchange2(const QString& t, const QString& k, const QString& v, const QString& k2,
                               const QString& w);
    bool ExistsInMain(const QString& t, const QString& k, const QString& v);
    QString MapStudyId(const QString& oldStudy, const QString& iid);

    // The rows of series `mid` that each of `deletes` ("DELETE ... :M")
    // names; `form` tells the lists apart (it says what decides them).
    void deleteSeriesRows(const QString& mid, int form, const std::function<QStringList()>& deletes);
    // The readings of series `mid` in blocks, a termination request heard between them.
    void deleteReadings(const QString& mid);
    void deleteRows(const QString& t, const QString& k, const QString& v, const QString& k2, const QString& w);
    // Institute, user (and study) of a series from institute 201 up become this site's.
    QHash<QString, std::function<void(QVariant&)>> importRewrite(bool withStudy);
    // Rows of the source: the first column of each row as text.
    QStringList sourceValues(const QString& sql, const QStringList& params);
    struct SourceRows;
    std::unique_ptr<SourceRows> sourceRows(const QString& sql, const QStringList& params);
    QString lookUp(const QString& sql, const QStringList& values);
    void step();

    TClientDataModule& dm_;
    Run* run_ = nullptr;
    // The series being imported is the importing institute's own: what a
    // file without confidential data cannot carry stays as it is.
    bool ownSeries_ = false;
    QStringList keptNow_;   // kept product master rows of the running import
    QSet<QString> confidentialHere_;   // products of confidential materials of the series before the import
    QHash<QString, int> codesHere_;    // the strictest code of each product of the series before the import
    QStringList keptPremisesNow_;
    // The series comes from a file of this institute (another database of
    // it), or of another institute.
    bool fromOwnInstitute_ = false;
    QStringList withdrawnNow_;
    bool fullFileNow_ = false;   // the import kept out what a reduced copy never carries
    struct OwnMaterials;
    std::unique_ptr<OwnMaterials> own_;
    std::unique_ptr<Prepared> prepared_;
};
