#include "exchange/Austausch.h"

#include "core/DbErrors.h"
#include "core/Helpers.h"
#include "core/SeriesTables.h"
#include "core/WithdrawnProducts.h"
#include "exchange/AustauschRun.h"
#include "exchange/ClientDataModule.h"
#include "exchange/ExchangeFileCheck.h"
#include "exchange/ReducedCopy.h"
#include "exchange/ProductIdClash.h"
#include "exchange/ReplaceLosses.h"
#include "exchange/SeriesOrigin.h"
#include "platform/TerminationSignals.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

using exchange::ExchangeError;
using exchange::RowCopySpec;
using exchange::TextRule;
using exchange::basicMaterialColumns;
using exchange::wholeNumber;

namespace {

const QString kSt0000 = QStringLiteral("ST_0000");
const QString kSt2500 = QStringLiteral("ST_2500");
const QString kSt9000 = QStringLiteral("ST_9000");
const QString kSt7000 = QStringLiteral("ST_7000");
const QString kSt5300 = QStringLiteral("ST_5300");
const QString kSt11100 = QStringLiteral("ST_11100");
// The readings a delete takes out at a time: a termination request waits
// for one such block at most.
constexpr qint64 kReadingsPerDelete = 20000;
// A product id is the id of the user who made it times this plus the user's running number.
constexpr qint64 kProductsPerUser = 1000000;

// Copied in this order by the export, each one step.
const QStringList kExportTables = {
    QStringLiteral("ST_0000"), QStringLiteral("ST_1000"), QStringLiteral("ST_2000"), QStringLiteral("ST_2500"),
    QStringLiteral("ST_3000"), QStringLiteral("ST_3100"), QStringLiteral("ST_4000"), QStringLiteral("ST_4100"),
    QStringLiteral("ST_4500"), QStringLiteral("ST_5000"), QStringLiteral("ST_5100"), QStringLiteral("ST_5400"),
    QStringLiteral("ST_5800"), QStringLiteral("ST_8000")};
const QStringList kHeadTables = {QStringLiteral("ST_0000"), QStringLiteral("ST_1000"), QStringLiteral("ST_2000")};
const QStringList kMiddleTables = {
    QStringLiteral("ST_3000"), QStringLiteral("ST_3100"), QStringLiteral("ST_4000"), QStringLiteral("ST_4100"),
    QStringLiteral("ST_4500"), QStringLiteral("ST_5000"), QStringLiteral("ST_5100"), QStringLiteral("ST_5400"),
    QStringLiteral("ST_5800"), QStringLiteral("ST_8000")};
const QStringList kRawDataTables = {QStringLiteral("ST_11000"), QStringLiteral("ST_11100"),
                                    QStringLiteral("ST_14000")};

// The master rows series :M names in the exchange file that no other series
// there names, deleted before the series' own rows.
const QStringList kSeriesMasterDeletes = {
    QStringLiteral("DELETE FROM BAS_1100 p WHERE "
                   "(EXISTS (SELECT 1 FROM ST_1000 s WHERE s.ST_1001_MID = :M AND s.ST_1002_PID = p.BAS_1102_PID) "
                   "OR EXISTS (SELECT 1 FROM ST_2000 s WHERE s.ST_2001_MID = :M AND s.ST_2002_PID = p.BAS_1102_PID)) "
                   "AND NOT EXISTS (SELECT 1 FROM ST_1000 s WHERE s.ST_1001_MID <> :M AND s.ST_1002_PID = p.BAS_1102_PID) "
                   "AND NOT EXISTS (SELECT 1 FROM ST_2000 s WHERE s.ST_2001_MID <> :M AND s.ST_2002_PID = p.BAS_1102_PID)"),
    QStringLiteral("DELETE FROM BAS_7100 p WHERE "
                   "(EXISTS (SELECT 1 FROM ST_7000 s WHERE s.ST_7001_MID = :M AND s.ST_7007_PRODUCTID = p.ST_7107_PRODUCTID) "
                   "OR EXISTS (SELECT 1 FROM ST_5300 s WHERE s.ST_5301_MID = :M AND s.ST_5307_PRO = p.ST_7107_PRODUCTID)) "
                   "AND NOT EXISTS (SELECT 1 FROM ST_7000 s WHERE s.ST_7001_MID <> :M "
                   "AND s.ST_7007_PRODUCTID = p.ST_7107_PRODUCTID) "
                   "AND NOT EXISTS (SELECT 1 FROM ST_5300 s WHERE s.ST_5301_MID <> :M AND s.ST_5307_PRO = p.ST_7107_PRODUCTID)"),
    QStringLiteral("DELETE FROM BAS_0900 d WHERE "
                   "(EXISTS (SELECT 1 FROM ST_3000 s WHERE s.ST_3001_MID = :M AND s.ST_3004_DID = d.ST_0904_DID) "
                   "OR EXISTS (SELECT 1 FROM ST_11000 s WHERE s.ST_11001_MID = :M AND s.ST_11004_DID = d.ST_0904_DID)) "
                   "AND NOT EXISTS (SELECT 1 FROM ST_3000 s WHERE s.ST_3001_MID <> :M AND s.ST_3004_DID = d.ST_0904_DID) "
                   "AND NOT EXISTS (SELECT 1 FROM ST_11000 s WHERE s.ST_11001_MID <> :M AND s.ST_11004_DID = d.ST_0904_DID)"),
    QStringLiteral("DELETE FROM ST_0800 d WHERE "
                   "(EXISTS (SELECT 1 FROM ST_3000 s WHERE s.ST_3001_MID = :M AND s.ST_3004_DID = d.ST_0802_DID) "
                   "OR EXISTS (SELECT 1 FROM ST_11000 s WHERE s.ST_11001_MID = :M AND s.ST_11004_DID = d.ST_0802_DID)) "
                   "AND NOT EXISTS (SELECT 1 FROM ST_3000 s WHERE s.ST_3001_MID <> :M AND s.ST_3004_DID = d.ST_0802_DID) "
                   "AND NOT EXISTS (SELECT 1 FROM ST_11000 s WHERE s.ST_11001_MID <> :M AND s.ST_11004_DID = d.ST_0802_DID)"),
};

// Grid columns 2 to 7 and the header column each sorts by.
const QStringList kSortColumns = {QStringLiteral("ST_0001_MEASUREID"), QStringLiteral("ST_0002_INSTITUTEID"),
                                  QStringLiteral("ST_0003_USERID"),    QStringLiteral("ST_0004_STUDYID"),
                                  QStringLiteral("ST_0005_INPUTDATE"), QStringLiteral("ST_0006_MEASURESTRATEGY")};

// Characters 3 to 5 of a file id name the institute that stored the file.
QString fileInstitute(const QString& fileId)
{
    bool ok = false;
    const int n = fileId.mid(2, 3).toInt(&ok);
    return ok ? QString::number(n) : QString();
}

} // namespace

exchange::OtherInstituteError::OtherInstituteError(const QString& mid, const QString& mainInstitute,
                                                   const QString& fileInstitute, bool exporting)
    : ExchangeError(exporting ? QStringLiteral("The exchange file holds measurement series %1 of institute %3; the "
                                               "main database's series of that number is of institute %2. It was "
                                               "not exported.")
                                    .arg(mid, mainInstitute, fileInstitute)
                              : QStringLiteral("The main database holds measurement series %1 of institute %2; the "
                                               "exchange file's series of that number is of institute %3. It was "
                                               "not imported.")
                                    .arg(mid, mainInstitute, fileInstitute))
{
}

TAustausch::TAustausch(TClientDataModule& dm) : dm_(dm) {}

TAustausch::~TAustausch() = default;

QString TAustausch::seriesKeyOf(const QString& table)
{
    static const QHash<QString, QString> keys = [] {
        QHash<QString, QString> k;
        for (const auto& t : kelpo::seriesTables())
            k.insert(t.table, t.seriesColumn);
        return k;
    }();
    const auto it = keys.constFind(table);
    if (it == keys.constEnd())
        throw ExchangeError(QStringLiteral("%1 is no series table.").arg(table));
    return *it;
}

// ------------------------------------------------------------ series runs

void TAustausch::exportSeries(const QString& mid, bool withoutConfidential)
{
    Run run(*this, dm_.IBOriginal, dm_.IBDatenaustausch, true);
    run.copier.onRow = onExportRow;
    run_ = &run;
    try {
        // The file's series of that number is replaced whole: never one of
        // another institute (the same relation as the import's, reversed).
        // The file's copies as the run's comparison just read them (nothing
        // else writes the working copy); the main database's institutes
        // only when the file holds the series: a run over many new series
        // reads nothing more for them.
        {
            QStringList held;
            const Prepared& p = run.prepared;
            if (p.lookedAtFile.first == mid && !mid.isEmpty()) {
                for (const QString& iid : p.lookedAtFile.second)
                    held << iid.trimmed();
            } else {
                fb::Statement& st = run_->scope.statement(
                    QStringLiteral("SELECT ST_0002_INSTITUTEID FROM ST_0000 WHERE ST_0001_MEASUREID = ?"));
                st.setParam(0, mid);
                st.execute();
                while (st.fetch())
                    held << st.text(0).trimmed();
                st.close();
            }
            QString other;
            QStringList mains;
            if (!held.isEmpty())
                mains = sourceValues(QStringLiteral("SELECT ST_0002_INSTITUTEID FROM ST_0000 WHERE ST_0001_MEASUREID = ?"),
                                     {mid});
            for (const QString& h : held)
                for (const QString& m : mains)
                    if (other.isEmpty() && h != m.trimmed() && importedInstitute(h) != m.trimmed())
                        other = h;
            if (!other.isEmpty())
                throw exchange::OtherInstituteError(mid, mains.first().trimmed(), other, true);
        }
        // The series' materials go with the rest: the copy brings back those it carries.
        loesche_in_Austausch(mid, true);
        if (withoutConfidential)
            kopiere_in_Austausch_without_confidential(mid);
        else
            kopiere_in_Austausch(mid);
        const bool leftBehind = leavesAnalysisValues(mid);
        run.scope.commit();
        analysisLeftBehind += leftBehind ? 1 : 0;
    } catch (...) {
        run_ = nullptr;
        throw;
    }
    run_ = nullptr;
}

void TAustausch::importSeries(const QString& mid)
{
    // Before the run, so that the mark outlives its commit or rollback; one
    // mark holds for every series of a run.
    Prepared& p = prepared();
    if (!p.mark)
        p.mark = std::make_unique<kelpo::BulkWriteMark>(dm_.IBOriginal, kRawDataTables);
    Run run(*this, dm_.IBDatenaustausch, dm_.IBOriginal, true);
    run.copier.onRow = onImportRow;
    run_ = &run;
    try {
        // The institute of the series and its maker as the exchange file holds them.
        QStringList iids, users;
        if (p.lookedAtFile.first == mid && !mid.isEmpty()) {
            iids = p.lookedAtFile.second;
            users = p.lookedAtFileUsers;
        } else {
            auto rows = sourceRows(
                QStringLiteral("SELECT ST_0002_INSTITUTEID, ST_0003_USERID FROM ST_0000 WHERE ST_0001_MEASUREID = ?"),
                {mid});
            while (rows->next()) {
                iids << rows->text(0);
                users << (rows->st().isNull(1) ? QString() : rows->text(1).trimmed());
            }
        }
        if (iids.isEmpty())
            throw ExchangeError(QStringLiteral("The exchange file holds no measurement series %1.").arg(mid));
        originaliid = iids.first();
        // Every other table of a series is keyed by its number alone: the
        // import would put this series in place of another institute's.
        // The same read tells whether the series is the importing institute's own.
        {
            const int own = wholeNumber(importedInstitute(originaliid), "institute of the series");
            fb::Statement& st = run_->scope.statement(
                QStringLiteral("SELECT ST_0002_INSTITUTEID, ST_0003_USERID FROM ST_0000 WHERE ST_0001_MEASUREID = ?"));
            st.setParam(0, mid);
            st.execute();
            QString other, mainUser;
            bool first = true;
            ownSeries_ = false;
            while (other.isEmpty() && st.fetch()) {
                if (first)
                    ownSeries_ = !st.isNull(0) && st.text(0).trimmed() == iiduser.trimmed();
                first = false;
                if (st.value(0).toLongLong() != own)
                    other = st.text(0);
                else if (!st.isNull(1))
                    mainUser = st.text(1).trimmed();
            }
            st.close();
            if (!other.isEmpty())
                throw exchange::OtherInstituteError(mid, other, originaliid.trimmed());
            // Nor in place of a series that another user made (the maker
            // as the import stores it: from institute 201 up this site's).
            const QString fileUser = keepsMaker(originaliid) ? users.value(0) : QString();
            if (!mainUser.isEmpty() && !fileUser.isEmpty() && mainUser != fileUser)
                throw exchange::OtherUserError(mid, exchange::makerText(QString(), mainUser, QString::number(own)),
                                               exchange::makerText(QString(), fileUser, originaliid));
        }
        // A material is never linked onto the master row of another product
        // (read on the run's statements, prepared once a run).
        {
            SourceRows fileProducts(run.prepared, run.read, exchange::fileProductsSql());
            fb::Statement& mainProduct = run.scope.statement(exchange::mainProductSql());
            if (const QStringList clashes = exchange::productIdClashes(fileProducts.st(), mainProduct, mid, iiduser);
                !clashes.isEmpty())
                throw ExchangeError(exchange::productIdClashText(mid, clashes));
        }
        own_.reset();
        keptNow_.clear();
        keptPremisesNow_.clear();
        withdrawnNow_.clear();
        fullFileNow_ = false;
        confidentialHere_.clear();
        fromOwnInstitute_ = !originaliid.trimmed().isEmpty() &&
                            originaliid.trimmed().toLongLong() == iiduser.trimmed().toLongLong();
        if (ownSeries_)
            recordWithdrawnHere(mid);
        codesHere_.clear();
        {
            fb::Statement& st = run_->scope.statement(
                QStringLiteral("SELECT ST_7007_PRODUCTID, COALESCE(ST_7050_PROD_CODE, 0) FROM ST_7000 "
                               "WHERE ST_7001_MID = ? AND ST_7007_PRODUCTID IS NOT NULL"));
            st.setParam(0, mid);
            st.execute();
            while (st.fetch()) {
                const QString pid = st.text(0).trimmed();
                const int code = st.value(1).toInt();
                if (code != 0)
                    confidentialHere_.insert(pid);
                codesHere_[pid] = std::max(codesHere_.value(pid, code), code);
            }
            st.close();
        }
        loesche_in_Original(mid);
        kopiere_in_Original(mid);
        const bool leftBehind = leavesAnalysisValues(mid);
        run.scope.commit();
        analysisLeftBehind += leftBehind ? 1 : 0;
        for (const QString& pid : std::as_const(keptNow_))
            if (!keptProducts.contains(pid))
                keptProducts << pid;
        for (const QString& premise : std::as_const(keptPremisesNow_))
            if (!keptPremises.contains(premise))
                keptPremises << premise;
        for (const QString& what : std::as_const(withdrawnNow_))
            if (!withdrawnHereToo.contains(what))
                withdrawnHereToo << what;
        if (fullFileNow_ && !fromFullFiles.contains(mid))
            fromFullFiles << mid;
    } catch (...) {
        run_ = nullptr;
        throw;
    }
    run_ = nullptr;
}

void TAustausch::deleteSeriesInExchange(const QString& mid)
{
    Run run(*this, dm_.IBOriginal, dm_.IBDatenaustausch, false);
    run_ = &run;
    try {
        // The file holds only what its list shows: a series deleted from it
        // leaves no material, no file and no master row only it used.
        deleteSeriesRows(mid, 16, [] {
            QStringList deletes = kSeriesMasterDeletes;
            for (const auto& t : kelpo::seriesTables())
                if (t.table != QLatin1String("ST_15000"))
                    deletes << QStringLiteral("DELETE FROM %1 WHERE %2 = :M").arg(t.table, t.seriesColumn);
            return deletes;
        });
        run.scope.commit();
    } catch (...) {
        run_ = nullptr;
        throw;
    }
    run_ = nullptr;
}

TAustausch::DeletedWith TAustausch::deletedWithSeries(const QString& mid)
{
    // The delete's own conditions, counted.
    QStringList counts{QStringLiteral("SELECT COUNT(*) FROM ST_2500 WHERE ST_2501_MID = :M"),
                       QStringLiteral("SELECT COUNT(*) FROM ST_7000 WHERE ST_7001_MID = :M")};
    for (QString d : kSeriesMasterDeletes)
        counts << d.replace(QStringLiteral("DELETE FROM"), QStringLiteral("SELECT COUNT(*) FROM"));
    QString sql = QStringLiteral("SELECT (") + counts.join(QStringLiteral("), (")) + QStringLiteral(") FROM RDB$DATABASE");
    const int params = int(sql.count(QStringLiteral(":M")));
    sql.replace(QStringLiteral(":M"), QStringLiteral("?"));
    fb::Transaction tr(dm_.IBDatenaustausch, fb::Transaction::Mode::ReadOnly);
    tr.start();
    DeletedWith w;
    {
        fb::Statement st(tr);
        st.setSql(sql);
        for (int i = 0; i < params; ++i)
            st.setParam(i, mid);
        st.execute();
        if (st.fetch()) {
            // In the order of the master deletes: premises, products, masks, devices.
            w.files = st.value(0).toInt();
            w.materials = st.value(1).toInt();
            w.premises = st.value(2).toInt();
            w.products = st.value(3).toInt();
            w.masks = st.value(4).toInt();
            w.devices = st.value(5).toInt();
        }
        st.close();
    }
    tr.commit();
    return w;
}

// ------------------------------------------------------------ series operations

void TAustausch::loesche_in_Original(const QString& mid)
{
    deleteSeriesRows(mid, 1 | (ownSeries_ ? 2 : 0) | (analytic_Da ? 4 : 0), [this] {
        QStringList deletes;
        for (const auto& t : kelpo::seriesTables()) {
            // The importing institute's own materials are sorted out by the product tail.
            if ((t.table == kSt7000 && ownSeries_) || t.table == QLatin1String("ST_15000") ||
                (t.table == kSt9000 && !analytic_Da))
                continue;
            if (ownSeries_ && t.table == kSt5300)
                continue;   // sorted out with the materials by the product tail
            if (ownSeries_ && t.table == kSt2500) {
                // Confidential files never travel without their data: they stay.
                deletes << QStringLiteral(
                    "DELETE FROM ST_2500 WHERE ST_2501_MID = :M AND COALESCE(ST_2540_SECRET, 0) <= 0");
                continue;
            }
            deletes << QStringLiteral("DELETE FROM %1 WHERE %2 = :M").arg(t.table, t.seriesColumn);
        }
        return deletes;
    });
}

void TAustausch::deleteSeriesRows(const QString& mid, int form, const std::function<QStringList()>& deletes)
{
    if (mid.isEmpty())
        return;
    // One statement for all tables: a run over many small series would
    // otherwise spend more engine calls on deleting nothing than on copying.
    // Its text is made once per form and run. The readings, which a series
    // may hold by the hundred thousand, go first in blocks of their own.
    TAustausch::Prepared::SeriesDelete& del = run_->prepared.deleteBlocks[form];
    if (del.sql.isEmpty()) {
        const QString readings =
            QStringLiteral("DELETE FROM %1 WHERE %2 = :M").arg(kSt11100, seriesKeyOf(kSt11100));
        del.sql = QStringLiteral("EXECUTE BLOCK (M INTEGER = ?) AS BEGIN\n");
        for (const QString& d : deletes()) {
            if (d == readings)
                del.readings = true;
            else
                del.sql += d + QStringLiteral(";\n");
        }
        del.sql += QStringLiteral("END");
    }
    if (del.readings)
        deleteReadings(mid);
    fb::Statement& st = run_->scope.statement(del.sql);
    st.setParam(0, mid);
    st.execute();
}

void TAustausch::deleteReadings(const QString& mid)
{
    // A logout does not wait for the whole table: the caller rolls back.
    fb::Statement& st = run_->scope.statement(QStringLiteral("DELETE FROM %1 WHERE %2 = ? ROWS %3")
                                                  .arg(kSt11100, seriesKeyOf(kSt11100))
                                                  .arg(kReadingsPerDelete));
    qint64 deleted = 0;
    for (;;) {
        st.setParam(0, mid);
        st.execute();
        const qint64 n = st.rowsAffected();
        deleted += n;
        if (n > 0 && onDeleteRows)
            onDeleteRows(kSt11100, deleted);
        if (n < kReadingsPerDelete)
            return;
        if (const int sig = kelpo::TerminationSignals::requested())
            throw kelpo::TerminationRequested(sig, std::string("interrupted by ") +
                                                       kelpo::TerminationSignals::name(sig));
    }
}

// Product ids of databases from before user ids were made from the
// institute collide between sites: a product that one of the importing
// institute's users made is that institute's own, and the file's row of
// that id may be another product.
bool TAustausch::isOwnProduct(const QString& pid)
{
    fb::Statement& st = run_->scope.statement(QStringLiteral(
        "SELECT FIRST 1 1 FROM UM_0700_USERS u "
        "WHERE u.UM_0701_USERID = CAST(? AS BIGINT) / CAST(? AS BIGINT) AND u.UM_0702_INSTITUTEID = ?"));
    st.setParam(0, pid);
    st.setParam(1, kProductsPerUser);
    st.setParam(2, iiduser);
    st.execute();
    const bool own = st.fetch();
    st.close();
    return own;
}

bool TAustausch::withdrawnHere(const QString& pid, const QString& mid)
{
    if (confidentialHere_.contains(pid.trimmed()) || recordedWithdrawal(pid) > 0)
        return true;
    fb::Statement& st = run_->scope.statement(
        QStringLiteral("SELECT FIRST 1 1 FROM ST_7000 WHERE ST_7007_PRODUCTID = ? AND ST_7001_MID <> ? "
                       "AND COALESCE(ST_7050_PROD_CODE, 0) <> 0"));
    st.setParam(0, pid);
    st.setParam(1, mid);
    st.execute();
    const bool found = st.fetch();
    st.close();
    return found;
}

void TAustausch::recordWithdrawnHere(const QString& mid)
{
    fb::Statement& st = run_->scope.statement(QStringLiteral(
        "SELECT m.ST_7007_PRODUCTID, MAX(m.ST_7050_PROD_CODE) FROM ST_7000 m WHERE m.ST_7001_MID = ? "
        "AND m.ST_7050_PROD_CODE > 0 AND m.ST_7007_PRODUCTID IS NOT NULL AND NOT EXISTS "
        "(SELECT 1 FROM BAS_7100 b WHERE b.ST_7107_PRODUCTID = m.ST_7007_PRODUCTID) GROUP BY 1"));
    st.setParam(0, mid);
    st.execute();
    QList<std::pair<qint64, int>> found;
    while (st.fetch())
        found.append({st.value(0).toLongLong(), st.value(1).toInt()});
    st.close();
    for (const auto& [pid, code] : found)
        kelpo::recordWithdrawal(run_->scope.statement(kelpo::recordWithdrawalSql()), pid, code);
}

int TAustausch::recordedWithdrawal(const QString& pid)
{
    return kelpo::withdrawalCode(run_->scope.statement(kelpo::withdrawalCodeSql()), pid.toLongLong());
}

int TAustausch::strictestCodeBefore(const QString& pid, const QString& mid)
{
    fb::Statement& st = run_->scope.statement(QStringLiteral(
        "SELECT MAX(COALESCE(ST_7050_PROD_CODE, 0)) FROM ST_7000 WHERE ST_7007_PRODUCTID = ? AND ST_7001_MID <> ?"));
    st.setParam(0, pid);
    st.setParam(1, mid);
    st.execute();
    const int others = st.fetch() && !st.isNull(0) ? st.value(0).toInt() : 0;
    st.close();
    return std::max({others, codesHere_.value(pid.trimmed(), 0), recordedWithdrawal(pid)});
}

void TAustausch::withdrawProductHereToo(const QString& pid, int code)
{
    fb::Statement& st =
        run_->scope.statement(QStringLiteral("SELECT ST_7116_PRODNAME FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"));
    st.setParam(0, pid);
    st.execute();
    const bool held = st.fetch();
    const QString name = held ? st.text(0).trimmed() : QString();
    st.close();
    if (held) {
        DeleteRowsInMain(QStringLiteral("BAS_7100"), QStringLiteral("ST_7107_PRODUCTID"), pid);
        withdrawnNow_ << QStringLiteral("the product \"%1\" (%2), out of the master").arg(name, pid.trimmed());
    }
    kelpo::recordWithdrawal(run_->scope.statement(kelpo::recordWithdrawalSql()), pid.toLongLong(), code);
}

void TAustausch::raisePremisesCode(const QString& pid)
{
    const QStringList file =
        sourceValues(QStringLiteral("SELECT COALESCE(BAS_1142_ID_SECRET, 0) FROM BAS_1100 WHERE BAS_1102_PID = ?"), {pid});
    const int fileCode = file.isEmpty() ? 0 : file.first().toInt();
    if (fileCode <= 0)
        return;
    fb::Statement& st = run_->scope.statement(QStringLiteral(
        "SELECT BAS_1104_PREMISE, COALESCE(BAS_1142_ID_SECRET, 0) FROM BAS_1100 WHERE BAS_1102_PID = ?"));
    st.setParam(0, pid);
    st.execute();
    const bool held = st.fetch();
    const QString name = held ? st.text(0).trimmed() : QString();
    const int here = held ? st.value(1).toInt() : 0;
    st.close();
    if (!held || here >= fileCode)
        return;
    fb::Statement& up =
        run_->scope.statement(QStringLiteral("UPDATE BAS_1100 SET BAS_1142_ID_SECRET = ? WHERE BAS_1102_PID = ?"));
    up.setParam(0, fileCode);
    up.setParam(1, pid);
    up.execute();
    withdrawnNow_ << QStringLiteral("the premises \"%1\" (%2), which takes the code %3 here too")
                         .arg(name, pid.trimmed())
                         .arg(fileCode);
}

namespace {

// A row by upper-case column name, texts without trailing blanks, NULL apart from "".
QHash<QString, QString> rowByName(const fb::Statement& st)
{
    QHash<QString, QString> row;
    for (int i = 0; i < st.columnCount(); ++i)
        row.insert(st.columnName(i).toUpper(),
                   st.isNull(i) ? QString() : QLatin1Char('=') + exchange::trimTrailingControls(st.text(i)));
    return row;
}

} // namespace

bool TAustausch::fileProductDiffers(const QString& pid)
{
    return !keptIfDiffering(QStringLiteral("BAS_7100"), QStringLiteral("ST_7107_PRODUCTID"), pid, QString()).isEmpty();
}

QString TAustausch::keptIfDiffering(const QString& table, const QString& key, const QString& value,
                                    const QString& nameColumn)
{
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, key);
    auto f = sourceRows(sql, {value});
    if (!f->next())
        return QString();
    const QHash<QString, QString> fileRow = rowByName(f->st());
    fb::Statement& st = run_->scope.statement(sql);
    st.setParam(0, value);
    st.execute();
    bool differs = !st.fetch();
    QString name;
    if (!differs) {
        const QHash<QString, QString> mainRow = rowByName(st);
        for (auto it = fileRow.cbegin(); it != fileRow.cend() && !differs; ++it)
            // Who last used a premise is no content of it.
            differs = it.key() != QLatin1String("BAS_1140_USED") && mainRow.contains(it.key()) &&
                      mainRow.value(it.key()) != it.value();
        name = mainRow.value(nameColumn).mid(1);
    }
    st.close();
    if (!differs)
        return QString();
    return name.isEmpty() ? value : value + QStringLiteral(" (") + name + QLatin1Char(')');
}

namespace {

// A material row the export without confidential data carries: a public
// product with its master row, or a basic-only one (codes compared as
// texts, as that export does).
bool reducedCopyCarries(const QString& pid, const QString& code, const QString& ingredient, bool hasMaster)
{
    return (!pid.isEmpty() && code <= QLatin1String("0") && hasMaster) || exchange::basicDataOnly(code, ingredient);
}

// A material of the series by its run and product.
QString materialKey(int run, const QString& pid)
{
    return QString::number(run) + QLatin1Char('|') + pid;
}

} // namespace

struct TAustausch::OwnMaterials {
    // Materials the file carries with their basic columns only, by run and
    // product: each updates the main database's row of the same run and
    // product, which keeps its other columns.
    QSet<QString> basicTargets;
    // Run numbers the series holds: kept rows, updated rows, rows written.
    QSet<int> held;
    // Above every run number of the series in either database.
    int nextRun = 1;
};

void TAustausch::prepareOwnMaterials(const QString& mid)
{
    own_ = std::make_unique<OwnMaterials>();
    int maxRun = 0;
    QSet<QString> filePids, fileBasic;
    {
        auto f = sourceRows(QStringLiteral("SELECT * FROM ST_7000 WHERE ST_7001_MID = ?"), {mid});
        const fb::Statement& st = f->st();
        const int runAt = st.columnIndex("ST_7002_MATRUN"), pidAt = st.columnIndex("ST_7007_PRODUCTID"),
                  codeAt = st.columnIndex("ST_7050_PROD_CODE"), ingredientAt = st.columnIndex("ST_7011_INGREDIENT");
        if (runAt < 0 || pidAt < 0 || codeAt < 0 || ingredientAt < 0)
            throw ExchangeError(QStringLiteral("Table ST_7000 of the exchange file lacks the columns of a material."));
        while (f->next()) {
            const int run = f->text(runAt).toInt();
            maxRun = qMax(maxRun, run);
            const QString pid = f->text(pidAt);
            if (pid.isEmpty())
                continue;
            filePids.insert(pid);
            // Only a copy without confidential data carries a "Basic data
            // only" material with its basic columns alone; a whole one (a
            // full copy of the institute's other database) replaces the row.
            if (exchange::basicDataOnly(f->text(codeAt), f->text(ingredientAt)) && !exchange::beyondBasicColumns(st))
                fileBasic.insert(materialKey(run, pid));
        }
    }

    struct Held {
        int run;
        QString pid, code, ingredient;
        bool hasMaster;
    };
    QList<Held> held;
    {
        fb::Statement& st = run_->scope.statement(QStringLiteral(
            "SELECT m.ST_7002_MATRUN, m.ST_7007_PRODUCTID, m.ST_7050_PROD_CODE, m.ST_7011_INGREDIENT, "
            "(SELECT COUNT(*) FROM BAS_7100 p WHERE p.ST_7107_PRODUCTID = m.ST_7007_PRODUCTID) "
            "FROM ST_7000 m WHERE m.ST_7001_MID = ?"));
        st.setParam(0, mid);
        st.execute();
        while (st.fetch())
            held.append({st.text(0).toInt(), st.text(1), st.text(2), st.text(3), st.text(4).toInt() > 0});
        st.close();
    }

    // The file is the series as the other site left it: a row it carries or
    // could have carried and does not is gone there. Only what a copy
    // without confidential data never took along stays.
    QList<int> gone;
    for (const Held& h : held) {
        maxRun = qMax(maxRun, h.run);
        if (!h.pid.isEmpty() && filePids.contains(h.pid)) {
            // A product may be a material of the series more than once:
            // each carried row goes onto the row of its own run.
            if (fileBasic.contains(materialKey(h.run, h.pid))) {
                own_->basicTargets.insert(materialKey(h.run, h.pid));
                own_->held.insert(h.run);
            } else {
                gone << h.run;
            }
        } else if (h.code.trimmed().toLongLong() <= 0 && reducedCopyCarries(h.pid, h.code, h.ingredient, h.hasMaster)) {
            // A confidential material the file's copy lacks stays, as a
            // confidential file does: the replace names it.
            gone << h.run;
        } else {
            own_->held.insert(h.run);
        }
    }
    own_->nextRun = maxRun + 1;
    for (int run : gone) {
        fb::Statement& del =
            run_->scope.statement(QStringLiteral("DELETE FROM ST_7000 WHERE ST_7001_MID = ? AND ST_7002_MATRUN = ?"));
        del.setParam(0, mid);
        del.setParam(1, run);
        del.execute();
    }
    // Used materials of products the series no longer holds go with them;
    // those the file carries are replaced product by product.
    fb::Statement& uses = run_->scope.statement(QStringLiteral(
        "DELETE FROM ST_5300 u WHERE u.ST_5301_MID = ? AND NOT EXISTS (SELECT 1 FROM ST_7000 m "
        "WHERE m.ST_7001_MID = u.ST_5301_MID AND m.ST_7007_PRODUCTID = u.ST_5307_PRO)"));
    uses.setParam(0, mid);
    uses.execute();
}

void TAustausch::ImportOwnMaterials(const QString& mid, const QString& pid)
{
    auto rows = sourceRows(QStringLiteral("SELECT ST_7002_MATRUN, ST_7050_PROD_CODE, ST_7011_INGREDIENT, ") +
                               basicMaterialColumns().join(QLatin1Char(',')) +
                               QStringLiteral(" FROM ST_7000 WHERE ST_7001_MID = ? AND ST_7007_PRODUCTID = ? "
                                              "ORDER BY 1"),
                           {mid, pid});
    while (rows->next()) {
        const QString run = rows->text(0);
        // A material the file carries with its basic columns only (product
        // code 5) keeps its other columns in the main database.
        const int carriedRun = wholeNumber(run, "run number of a material");
        if (exchange::basicDataOnly(rows->text(1), rows->text(2)) && own_->basicTargets.remove(materialKey(carriedRun, pid))) {
            QStringList sets;
            QList<int> from;
            for (int i = 0; i < basicMaterialColumns().size(); ++i) {
                const QString& c = basicMaterialColumns()[i];
                if (c == QLatin1String("ST_7001_MID") || c == QLatin1String("ST_7002_MATRUN"))
                    continue;
                sets << c + QStringLiteral(" = ?");
                from << 3 + i;
            }
            fb::Statement& up =
                run_->scope.statement(QStringLiteral("UPDATE ST_7000 SET ") + sets.join(QLatin1Char(',')) +
                                      QStringLiteral(" WHERE ST_7001_MID = ? AND ST_7002_MATRUN = ? "
                                                     "AND ST_7007_PRODUCTID = ?"));
            int p = 0;
            for (int i : from)
                up.setParam(p++, rows->value(i));
            up.setParam(p++, mid);
            up.setParam(p++, carriedRun);
            up.setParam(p, pid);
            up.execute();
            continue;
        }
        // A material the other site added may carry the run number of a
        // confidential one it never saw: it comes in beside it under a free one.
        int newRun = carriedRun;
        if (own_->held.contains(newRun))
            newRun = own_->nextRun++;
        own_->held.insert(newRun);
        RowCopySpec s(kSt7000, QStringLiteral("ST_7001_MID"), mid, QStringLiteral("ST_7002_MATRUN"), run);
        if (QString::number(newRun) != run)
            s.rewrite.insert(QStringLiteral("ST_7002_MATRUN"), [newRun](QVariant& v) { v = newRun; });
        run_->copier.copy(s);
    }
}

void TAustausch::loesche_in_Austausch(const QString& mid, bool withMaterials)
{
    deleteSeriesRows(mid, (analytic_Da ? 4 : 0) | (withMaterials ? 8 : 0), [this, withMaterials] {
        QStringList deletes;
        for (const auto& t : kelpo::seriesTables()) {
            if ((t.table == kSt7000 && !withMaterials) || t.table == QLatin1String("ST_15000") ||
                (t.table == kSt9000 && !analytic_Da))
                continue;
            deletes << QStringLiteral("DELETE FROM %1 WHERE %2 = :M").arg(t.table, t.seriesColumn);
        }
        return deletes;
    });
}

void TAustausch::kopiere_in_Austausch(const QString& mid)
{
    for (const QString& t : kExportTables) {
        CopyRowsToExchange(t, seriesKeyOf(t), mid);
        step();
    }
    if (analytic_Da)
        CopyRowsToExchange(kSt9000, seriesKeyOf(kSt9000), mid);
    step();
    for (const QString& t : kRawDataTables) {
        CopyRowsToExchange(t, seriesKeyOf(t), mid);
        step();
    }
    ExportDevices(mid);
    step();
    ExportPremisesProducts(mid);
    step();
}

void TAustausch::kopiere_in_Austausch_without_confidential(const QString& mid)
{
    for (const QString& t : kHeadTables) {
        CopyRowsToExchange(t, seriesKeyOf(t), mid);
        step();
    }
    ExportFilesPublic(mid);
    step();
    for (const QString& t : kMiddleTables) {
        CopyRowsToExchange(t, seriesKeyOf(t), mid);
        step();
    }
    if (analytic_Da)
        CopyRowsToExchange(kSt9000, seriesKeyOf(kSt9000), mid);
    step();
    for (const QString& t : kRawDataTables) {
        CopyRowsToExchange(t, seriesKeyOf(t), mid);
        step();
    }
    ExportDevices(mid);
    step();
    ExportPremisesProductsPublic(mid);
    step();
}

void TAustausch::kopiere_in_Original(const QString& mid)
{
    for (const QString& t : kHeadTables) {
        CopyRowsToMain(t, seriesKeyOf(t), mid);
        step();
    }
    ImportFiles(mid);
    step();
    for (const QString& t : kMiddleTables) {
        CopyRowsToMain(t, seriesKeyOf(t), mid);
        step();
    }
    if (analytic_Da)
        CopyRowsToMain(kSt9000, seriesKeyOf(kSt9000), mid);
    step();
    for (const QString& t : kRawDataTables) {
        CopyRowsToMain(t, seriesKeyOf(t), mid);
        step();
    }
    ImportDevices(mid);
    step();
    ImportPremisesProducts(mid);
    step();
}

// ------------------------------------------------------------ tails

void TAustausch::ExportFilesPublic(const QString& mid)
{
    auto rows = sourceRows(QStringLiteral("SELECT ST_2501_MID, ST_2502_FILE_ID FROM ST_2500 "
                                          "WHERE ST_2501_MID = ? AND COALESCE(ST_2540_SECRET, 0) <= 0"),
                           {mid});
    while (rows->next()) {
        const QString m = rows->text(0), fid = rows->text(1);
        DeleteRowsInExchange2(kSt2500, QStringLiteral("ST_2501_MID"), m, QStringLiteral("ST_2502_FILE_ID"), fid);
        CopyRowsToExchange2(kSt2500, QStringLiteral("ST_2501_MID"), m, QStringLiteral("ST_2502_FILE_ID"), fid);
    }
}

void TAustausch::ImportFiles(const QString& mid)
{
    auto rows = sourceRows(
        QStringLiteral("SELECT ST_2501_MID, ST_2502_FILE_ID, ST_2540_SECRET FROM ST_2500 WHERE ST_2501_MID = ?"),
        {mid});
    while (rows->next()) {
        const QString m = rows->text(0), fid = rows->text(1);
        DeleteRowsInMain2(kSt2500, QStringLiteral("ST_2501_MID"), m, QStringLiteral("ST_2502_FILE_ID"), fid);
        // Another institute's confidential file (any code above 0, the
        // entry window's 1 as older data's 10) stays out.
        const QVariant secret = rows->value(2);
        if (!secret.isNull() && secret.toLongLong() > 0 && fileInstitute(fid) != QString::number(iiduser.trimmed().toInt())) {
            fullFileNow_ = fullFileNow_ || !fromOwnInstitute_;
            continue;
        }
        CopyRowsToMain2(kSt2500, QStringLiteral("ST_2501_MID"), m, QStringLiteral("ST_2502_FILE_ID"), fid);
    }
}

void TAustausch::ExportDevices(const QString& mid)
{
    const QStringList dids = namedIds(run_->devices, QStringLiteral("SELECT DISTINCT ST_3004_DID FROM ST_3000 "
                                                                    "WHERE ST_3001_MID = ? AND ST_3004_DID IS NOT NULL"),
                                      mid);
    for (const QString& did : dids) {
        // Every mask of the device is replaced in the exchange file.
        if (!sourceValues(QStringLiteral("SELECT FIRST 1 ST_0904_DID FROM BAS_0900 WHERE ST_0904_DID = ?"), {did})
                 .isEmpty()) {
            DeleteRowsInExchange(QStringLiteral("BAS_0900"), QStringLiteral("ST_0904_DID"), did);
            CopyRowsToExchange(QStringLiteral("BAS_0900"), QStringLiteral("ST_0904_DID"), did);
        }
        if (!sourceValues(QStringLiteral("SELECT ST_0802_DID FROM ST_0800 WHERE ST_0802_DID = ?"), {did}).isEmpty()) {
            DeleteRowsInExchange(QStringLiteral("ST_0800"), QStringLiteral("ST_0802_DID"), did);
            CopyDeviceToExchange(did);
        }
    }
}

void TAustausch::ImportDevices(const QString& mid)
{
    const QStringList dids = namedIds(run_->devices, QStringLiteral("SELECT DISTINCT ST_3004_DID FROM ST_3000 "
                                                                    "WHERE ST_3001_MID = ? AND ST_3004_DID IS NOT NULL"),
                                      mid);
    for (const QString& did : dids) {
        // A device the main database knows keeps its masks and its row.
        if (!sourceValues(QStringLiteral("SELECT FIRST 1 ST_0904_DID FROM BAS_0900 WHERE ST_0904_DID = ?"), {did})
                 .isEmpty() &&
            !ExistsInMain(QStringLiteral("BAS_0900"), QStringLiteral("ST_0904_DID"), did)) {
            DeleteRowsInMain(QStringLiteral("BAS_0900"), QStringLiteral("ST_0904_DID"), did);
            CopyRowsToMain(QStringLiteral("BAS_0900"), QStringLiteral("ST_0904_DID"), did);
        }
        if (!sourceValues(QStringLiteral("SELECT ST_0802_DID FROM ST_0800 WHERE ST_0802_DID = ?"), {did}).isEmpty() &&
            !ExistsInMain(QStringLiteral("ST_0800"), QStringLiteral("ST_0802_DID"), did)) {
            DeleteRowsInMain(QStringLiteral("ST_0800"), QStringLiteral("ST_0802_DID"), did);
            CopyDeviceToMain(did);
        }
    }
}

void TAustausch::ExportPremisesProducts(const QString& mid)
{
    const QStringList pids = namedIds(run_->premises, QStringLiteral("SELECT DISTINCT ST_1002_PID FROM ST_1000 "
                                                                     "WHERE ST_1001_MID = ? AND ST_1002_PID IS NOT NULL"),
                                      mid);
    for (const QString& pid : pids) {
        if (sourceValues(QStringLiteral("SELECT BAS_1102_PID FROM BAS_1100 WHERE BAS_1102_PID = ?"), {pid}).isEmpty())
            continue;
        DeleteRowsInExchange(QStringLiteral("BAS_1100"), QStringLiteral("BAS_1102_PID"), pid);
        CopyRowsToExchange(QStringLiteral("BAS_1100"), QStringLiteral("BAS_1102_PID"), pid);
    }

    // The series' materials went by the series id with its other rows (see
    // exportSeries), so that a series without materials leaves none behind.

    QSet<QString> done;
    auto rows = sourceRows(QStringLiteral("SELECT ST_7001_MID, ST_7007_PRODUCTID, ST_7004_IIDUSER FROM ST_7000 "
                                          "WHERE ST_7001_MID = ? ORDER BY ST_7002_MATRUN"),
                           {mid});
    while (rows->next()) {
        const QString m = rows->text(0), pid = rows->text(1), iid = rows->text(2);
        // A product used twice in the series is copied once.
        if (pid.isEmpty() || done.contains(pid))
            continue;
        done.insert(pid);
        // A master row this database lacks stays in the file for another series there that uses it.
        if (!sourceValues(QStringLiteral("SELECT FIRST 1 1 FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {pid}).isEmpty() ||
            !otherListedSeriesUses(true, pid, m))
            DeleteRowsInExchange(QStringLiteral("BAS_7100"), QStringLiteral("ST_7107_PRODUCTID"), pid);
        DeleteRowsInExchange2(kSt5300, QStringLiteral("ST_5301_MID"), m, QStringLiteral("ST_5307_PRO"), pid);
        CopyRowsToExchange2(kSt7000, QStringLiteral("ST_7001_MID"), m, QStringLiteral("ST_7007_PRODUCTID"), pid);
        CopyRowsToExchange2(QStringLiteral("BAS_7100"), QStringLiteral("ST_7104_IIDUSER"), iid,
                            QStringLiteral("ST_7107_PRODUCTID"), pid);
        CopyRowsToExchange2(kSt5300, QStringLiteral("ST_5301_MID"), m, QStringLiteral("ST_5307_PRO"), pid);
    }
}

void TAustausch::ExportPremisesProductsPublic(const QString& mid)
{
    const QStringList pids = namedIds(run_->premises, QStringLiteral("SELECT DISTINCT ST_1002_PID FROM ST_1000 "
                                                                     "WHERE ST_1001_MID = ? AND ST_1002_PID IS NOT NULL"),
                                      mid);
    for (const QString& pid : pids) {
        const QStringList here =
            sourceValues(QStringLiteral("SELECT CASE WHEN BAS_1142_ID_SECRET <= 0 THEN 1 ELSE 0 END FROM BAS_1100 "
                                        "WHERE BAS_1102_PID = ?"),
                         {pid});
        // A confidential premises row leaves the exchange file and is not
        // copied; one this database lacks stays for another series there.
        if (!here.isEmpty() || !otherListedSeriesUses(false, pid, mid))
            DeleteRowsInExchange(QStringLiteral("BAS_1100"), QStringLiteral("BAS_1102_PID"), pid);
        if (here.value(0) == QLatin1String("1"))
            CopyRowsToExchange(QStringLiteral("BAS_1100"), QStringLiteral("BAS_1102_PID"), pid);
    }

    // Each product goes by the strictest code this database knows for it,
    // whichever series' material says it: every series of the file that
    // uses it carries it alike.
    struct Decision {
        bool passable = false;   // public here, with its master row: carried whole
        int code = 0;            // else the strictest code
    };
    QHash<QString, Decision> decided;
    QSet<QString> usesDone;
    auto rows = sourceRows(QStringLiteral("SELECT ST_7050_PROD_CODE, ") + basicMaterialColumns().join(QLatin1Char(',')) +
                               QStringLiteral(" FROM ST_7000 WHERE ST_7001_MID = ? ORDER BY ST_7002_MATRUN"),
                           {mid});
    const int pidColumn = 1 + int(basicMaterialColumns().indexOf(QStringLiteral("ST_7007_PRODUCTID")));
    const int ingredientColumn = 1 + int(basicMaterialColumns().indexOf(QStringLiteral("ST_7011_INGREDIENT")));
    const int codeColumn = 1 + int(basicMaterialColumns().indexOf(QStringLiteral("ST_7050_PROD_CODE")));
    while (rows->next()) {
        const QString m = rows->text(1);
        const QString pid = rows->text(pidColumn);
        auto copyUses = [&] {
            if (usesDone.contains(pid))
                return;
            usesDone.insert(pid);
            CopyRowsToExchange2(kSt5300, QStringLiteral("ST_5301_MID"), m, QStringLiteral("ST_5307_PRO"), pid);
        };
        Decision d;
        if (pid.isEmpty()) {
            d.code = rows->value(0).isNull() ? 0 : rows->value(0).toInt();
        } else if (decided.contains(pid)) {
            d = decided.value(pid);
        } else {
            d.code = strictestCodeHere(pid);
            const bool master =
                !sourceValues(QStringLiteral("SELECT FIRST 1 1 FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {pid})
                     .isEmpty();
            d.passable = d.code <= 0 && master;
            decided.insert(pid, d);
            // The file's master row of the product goes unless this copy
            // writes it: one an earlier copy left there may since have been
            // made confidential or deleted here. Only a row this database
            // merely lacks stays for another series of the file.
            if (d.passable || d.code > 0 || !otherListedSeriesUses(true, pid, m))
                DeleteRowsInExchange(QStringLiteral("BAS_7100"), QStringLiteral("ST_7107_PRODUCTID"), pid);
            DeleteRowsInExchange2(kSt5300, QStringLiteral("ST_5301_MID"), m, QStringLiteral("ST_5307_PRO"), pid);
            if (d.passable) {
                CopyRowsToExchangeKey3(QStringLiteral("BAS_7100"), QStringLiteral("ST_7107_PRODUCTID"), pid);
                CopyRowsToExchange2(kSt7000, QStringLiteral("ST_7001_MID"), m, QStringLiteral("ST_7007_PRODUCTID"),
                                    pid);
                copyUses();
            }
        }
        // Code 5: the material with its basic data only, no product master.
        if (!d.passable && d.code == 5 && rows->text(ingredientColumn).trimmed() == QLatin1String("0")) {
            insertBasicMaterial([&](int i) {
                return i + 1 == codeColumn ? QVariant(d.code) : rows->value(i + 1);
            });
            if (!pid.isEmpty())
                copyUses();
        }
    }
}

int TAustausch::strictestCodeHere(const QString& pid)
{
    return sourceValues(QStringLiteral("SELECT MAXVALUE(COALESCE((SELECT MAX(ST_7050_PROD_CODE) FROM ST_7000 "
                                       "WHERE ST_7007_PRODUCTID = ?), 0), COALESCE((SELECT WP_CODE FROM "
                                       "WITHDRAWN_PRODUCTS WHERE WP_PRODUCTID = ?), 0)) FROM RDB$DATABASE"),
                        {pid, pid})
        .value(0)
        .toInt();
}

bool TAustausch::otherListedSeriesUses(bool product, const QString& id, const QString& mid)
{
    fb::Statement& st = run_->scope.statement(
        product ? QStringLiteral("SELECT h.ST_0001_MEASUREID FROM ST_0000 h WHERE h.ST_0001_MEASUREID <> ? AND ("
                                 "EXISTS (SELECT 1 FROM ST_7000 s WHERE s.ST_7001_MID = h.ST_0001_MEASUREID "
                                 "AND s.ST_7007_PRODUCTID = ?) OR EXISTS (SELECT 1 FROM ST_5300 s "
                                 "WHERE s.ST_5301_MID = h.ST_0001_MEASUREID AND s.ST_5307_PRO = ?))")
                : QStringLiteral("SELECT h.ST_0001_MEASUREID FROM ST_0000 h WHERE h.ST_0001_MEASUREID <> ? AND ("
                                 "EXISTS (SELECT 1 FROM ST_1000 s WHERE s.ST_1001_MID = h.ST_0001_MEASUREID "
                                 "AND s.ST_1002_PID = ?) OR EXISTS (SELECT 1 FROM ST_2000 s "
                                 "WHERE s.ST_2001_MID = h.ST_0001_MEASUREID AND s.ST_2002_PID = ?))"));
    st.setParam(0, mid);
    st.setParam(1, id);
    st.setParam(2, id);
    st.execute();
    QStringList users;
    while (st.fetch())
        users << st.text(0);
    st.close();
    // A series this database holds would be written as this one is: only
    // one it lacks keeps the row as the file holds it.
    for (const QString& other : std::as_const(users))
        if (sourceValues(QStringLiteral("SELECT FIRST 1 1 FROM ST_0000 WHERE ST_0001_MEASUREID = ?"), {other}).isEmpty())
            return true;
    return false;
}

// Master rows the file carries replace those of the main database by key,
// except the importing institute's own (premises, and products its users
// made), which are only added where missing; a master row the file does not
// carry (another institute's premises, a premises row or product left out
// as confidential) stays as it is.
void TAustausch::ImportPremisesProducts(const QString& mid)
{
    const QStringList pids = namedIds(run_->premises, QStringLiteral("SELECT DISTINCT ST_1002_PID FROM ST_1000 "
                                                                     "WHERE ST_1001_MID = ? AND ST_1002_PID IS NOT NULL"),
                                      mid);
    for (const QString& pid : pids) {
        const QStringList owners =
            sourceValues(QStringLiteral("SELECT BAS_1103_IID FROM BAS_1100 WHERE BAS_1102_PID = ?"), {pid});
        // Another institute's confidential premises row never comes in; a
        // file that holds one was written with its confidential data.
        if (!fromOwnInstitute_ && !owners.isEmpty() &&
            !sourceValues(QStringLiteral("SELECT FIRST 1 1 FROM BAS_1100 WHERE BAS_1102_PID = ? "
                                         "AND COALESCE(BAS_1142_ID_SECRET, 0) > 0"),
                          {pid})
                 .isEmpty())
            fullFileNow_ = true;
        // Only the importing institute's own premises are taken over, and
        // only where the main database lacks them: no other site changes
        // them, so the file's row is a copy this site gave out, and the row
        // stored here may have changed since. Made confidential at the
        // institute's other database, it is confidential here too.
        if (!owners.contains(iiduser))
            continue;
        if (ExistsInMain(QStringLiteral("BAS_1100"), QStringLiteral("BAS_1102_PID"), pid)) {
            if (fromOwnInstitute_)
                raisePremisesCode(pid);
            const QString kept = keptIfDiffering(QStringLiteral("BAS_1100"), QStringLiteral("BAS_1102_PID"), pid,
                                                 QStringLiteral("BAS_1104_PREMISE"));
            if (!kept.isEmpty())
                keptPremisesNow_ << kept;
            continue;
        }
        CopyRowsToMain(QStringLiteral("BAS_1100"), QStringLiteral("BAS_1102_PID"), pid);
    }

    // Another institute's series lost its materials with its other rows
    // (loesche_in_Original).
    if (ownSeries_)
        prepareOwnMaterials(mid);

    QSet<QString> done;
    auto rows = sourceRows(QStringLiteral("SELECT ST_7001_MID, ST_7007_PRODUCTID FROM ST_7000 "
                                          "WHERE ST_7001_MID = ? ORDER BY ST_7002_MATRUN"),
                           {mid});
    while (rows->next()) {
        const QString m = rows->text(0), pid = rows->text(1);
        if (pid.isEmpty() || done.contains(pid))
            continue;
        done.insert(pid);
        const bool fileHasMaster =
            !sourceValues(QStringLiteral("SELECT FIRST 1 ST_7107_PRODUCTID FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"),
                          {pid})
                 .isEmpty();
        // The strictest code the file gives the product, in any of its series.
        const int fileCode = sourceValues(QStringLiteral("SELECT MAX(COALESCE(ST_7050_PROD_CODE, 0)) FROM ST_7000 "
                                                         "WHERE ST_7007_PRODUCTID = ?"),
                                          {pid})
                                 .value(0)
                                 .toInt();
        if (fromOwnInstitute_ && fileCode > 0 && fileCode > strictestCodeBefore(pid, m)) {
            // The institute's other database keeps it out of its master: so does this one.
            withdrawProductHereToo(pid, fileCode);
        } else if (recordedWithdrawal(pid) > 0) {
            // Withdrawn here: no copy brings its master row back.
        } else if (!fromOwnInstitute_ && fileCode > 0) {
            // A copy without confidential data carries no master row of it.
            fullFileNow_ = fullFileNow_ || fileHasMaster;
        } else if (fileHasMaster) {
            // This institute's products are kept as stored here; one the
            // main database lacks comes in from the institute's other
            // database unless this one took it out of its master.
            if (isOwnProduct(pid)) {
                if (ExistsInMain(QStringLiteral("BAS_7100"), QStringLiteral("ST_7107_PRODUCTID"), pid)) {
                    if (fileProductDiffers(pid))
                        keptNow_ << pid;
                } else if (!withdrawnHere(pid, m)) {
                    CopyRowsToMainKey3(QStringLiteral("BAS_7100"), QStringLiteral("ST_7107_PRODUCTID"), pid);
                }
            } else {
                DeleteRowsInMain(QStringLiteral("BAS_7100"), QStringLiteral("ST_7107_PRODUCTID"), pid);
                CopyRowsToMainKey3(QStringLiteral("BAS_7100"), QStringLiteral("ST_7107_PRODUCTID"), pid);
            }
        }
        DeleteRowsInMain2(kSt5300, QStringLiteral("ST_5301_MID"), m, QStringLiteral("ST_5307_PRO"), pid);
        bool carried = true;
        if (ownSeries_)
            ImportOwnMaterials(m, pid);
        else if (!fromOwnInstitute_)
            carried = importMaterialsAsReduced(m, pid, fileHasMaster, fileCode);
        else
            CopyRowsToMain2(kSt7000, QStringLiteral("ST_7001_MID"), m, QStringLiteral("ST_7007_PRODUCTID"), pid);
        // A product withdrawn here stays so on every material of it, whatever code the file's copy gives it.
        if (const int withdrawn = recordedWithdrawal(pid); withdrawn > 0) {
            fb::Statement& up = run_->scope.statement(
                QStringLiteral("UPDATE ST_7000 SET ST_7050_PROD_CODE = ? WHERE ST_7001_MID = ? "
                               "AND ST_7007_PRODUCTID = ? AND COALESCE(ST_7050_PROD_CODE, 0) < ?"));
            up.setParam(0, withdrawn);
            up.setParam(1, m);
            up.setParam(2, pid);
            up.setParam(3, withdrawn);
            up.execute();
        }
        if (carried)
            CopyRowsToMain2(kSt5300, QStringLiteral("ST_5301_MID"), m, QStringLiteral("ST_5307_PRO"), pid);
        else if (!sourceValues(QStringLiteral("SELECT FIRST 1 1 FROM ST_5300 WHERE ST_5301_MID = ? AND ST_5307_PRO = ?"),
                               {m, pid})
                      .isEmpty())
            fullFileNow_ = true;
    }
}

bool TAustausch::importMaterialsAsReduced(const QString& mid, const QString& pid, bool fileHasMaster, int fileCode)
{
    auto rows = sourceRows(QStringLiteral("SELECT * FROM ST_7000 WHERE ST_7001_MID = ? AND ST_7007_PRODUCTID = ? "
                                          "ORDER BY ST_7002_MATRUN"),
                           {mid, pid});
    const fb::Statement& st = rows->st();
    QHash<QString, int> column;
    for (int i = 0; i < st.columnCount(); ++i)
        column.insert(st.columnName(i).toUpper(), i);
    const int codeAt = column.value(QStringLiteral("ST_7050_PROD_CODE"), -1);
    const int ingredientAt = column.value(QStringLiteral("ST_7011_INGREDIENT"), -1);
    const int runAt = column.value(QStringLiteral("ST_7002_MATRUN"), -1);
    if (codeAt < 0 || ingredientAt < 0 || runAt < 0)
        throw ExchangeError(QStringLiteral("Table ST_7000 of the exchange file lacks the columns of a material."));
    bool carried = false;
    while (rows->next()) {
        // The strictest code the file gives the product decides for each of its rows.
        const qint64 code = std::max<qint64>(st.isNull(codeAt) ? 0 : st.value(codeAt).toLongLong(), fileCode);
        if (code <= 0) {
            // A public material goes with its product's master row, or not at all.
            if (fileHasMaster) {
                CopyRowsToMain2(kSt7000, QStringLiteral("ST_7001_MID"), mid, QStringLiteral("ST_7002_MATRUN"),
                                rows->text(runAt));
                carried = true;
            } else {
                fullFileNow_ = true;
            }
            continue;
        }
        if (code != 5 || rows->text(ingredientAt).trimmed() != QLatin1String("0")) {
            fullFileNow_ = true;
            continue;
        }
        // "Basic data only": the basic columns, nothing beyond them.
        if (exchange::beyondBasicColumns(st))
            fullFileNow_ = true;
        insertBasicMaterial([&](int i) {
            if (basicMaterialColumns()[i] == QLatin1String("ST_7050_PROD_CODE"))
                return QVariant(code);
            const int at = column.value(basicMaterialColumns()[i], -1);
            return at < 0 ? QVariant() : rows->value(at);
        });
        carried = true;
    }
    return carried;
}

void TAustausch::insertBasicMaterial(const std::function<QVariant(int)>& value)
{
    QStringList marks;
    for (int i = 0; i < basicMaterialColumns().size(); ++i)
        marks << QStringLiteral("?");
    fb::Statement& ins = run_->scope.statement(QStringLiteral("INSERT INTO ST_7000 (%1) VALUES (%2)")
                                                   .arg(basicMaterialColumns().join(QLatin1Char(',')),
                                                        marks.join(QLatin1Char(','))));
    for (int i = 0; i < basicMaterialColumns().size(); ++i) {
        const QVariant v = value(i);
        if (v.typeId() == QMetaType::QString && !ins.transaction().attachment().encodable(v.toString()))
            throw ExchangeError(QStringLiteral("Table ST_7000, column %1: the text \"%2\" holds characters "
                                               "that the exchange file cannot store.")
                                    .arg(basicMaterialColumns()[i], v.toString().left(60)));
        ins.setParam(i, v);
    }
    ins.execute();
}

QStringList TAustausch::seriesTableOfAnotherShape()
{
    return exchange::columnsOfAnotherShape(dm_.IBDatenaustausch, dm_.IBOriginal, kSt0000, kSortColumns.first());
}

QStringList TAustausch::columnsLackingInExchange()
{
    QStringList tables = kHeadTables;
    tables << kSt2500 << kMiddleTables;
    if (analytic_Da)
        tables << kSt9000;
    tables << kRawDataTables << kSt7000 << kSt5300
           << QStringList{QStringLiteral("BAS_0900"), QStringLiteral("ST_0800"), QStringLiteral("BAS_1100"),
                          QStringLiteral("BAS_7100")};
    return exchange::columnsLacking(dm_.IBDatenaustausch, dm_.IBOriginal, tables);
}


bool TAustausch::leavesAnalysisValues(const QString& mid)
{
    return !analytic_Da &&
           !sourceValues(QStringLiteral("SELECT FIRST 1 1 FROM ST_9000 WHERE %1 = ?").arg(seriesKeyOf(kSt9000)), {mid})
                .isEmpty();
}

QString TAustausch::importedInstitute(const QString& fileInstitute) const
{
    // Institutes from 201 up become this site's (see importRewrite).
    return wholeNumber(fileInstitute, "institute of the series") <= 200 ? fileInstitute.trimmed() : iiduser.trimmed();
}

bool TAustausch::keepsMaker(const QString& fileInstitute)
{
    return wholeNumber(fileInstitute, "institute of the series") <= 200;
}

TAustausch::SeriesCopies TAustausch::compareWithMain(const QString& mid, bool exporting)
{
    const QString sql = QStringLiteral(
        "SELECT ST_0002_INSTITUTEID, ST_0030_CHANGEDATE, ST_0003_USERID FROM ST_0000 WHERE ST_0001_MEASUREID = ?");
    // The file's in the order the import's own read of it gives them (see
    // importSeries), the main database's by institute.
    const QString ordered = sql + QStringLiteral(" ORDER BY ST_0002_INSTITUTEID");
    // Calls `row` with each copy's institute, last change (null: none) and
    // maker (empty: none). Within a run the run's looks serve, else a fresh
    // read of each database.
    auto readCopies = [&](fb::Statement& q, const QString& text, auto&& row) {
        std::unique_ptr<SourceRows> looked;
        fb::Statement* st = &q;
        if (prepared_) {
            const bool file = &q == &dm_.IBQuery_Austausch;
            fb::Attachment& att = file ? dm_.IBDatenaustausch : dm_.IBOriginal;
            looked = std::make_unique<SourceRows>(*prepared_,
                                                  Prepared::look(file ? prepared_->lookFile : prepared_->lookMain, att), text);
            st = &looked->st();
        } else {
            TClientDataModule::begin(q, text);
        }
        st->setParam(0, mid);
        st->execute();
        while (st->fetch())
            row(st->text(0).trimmed(), st->isNull(1) ? QDate() : st->value(1).toDate(),
                st->isNull(2) ? QString() : st->text(2).trimmed());
        st->close();
    };
    auto later = [](QDate& kept, const QDate& d) {
        if (d.isValid() && (!kept.isValid() || d > kept))
            kept = d;
    };
    SeriesCopies c;
    QStringList stored;   // the institutes the import stores
    QStringList fileInstitutes;
    QStringList fileUsers;
    readCopies(dm_.IBQuery_Austausch, sql, [&](const QString& iid, const QDate& d, const QString& user) {
        c.inFile = true;
        if (c.fileInstitute.isEmpty() || iid.toLongLong() < c.fileInstitute.toLongLong()) {
            c.fileInstitute = iid;
            c.importInstitute = importedInstitute(iid);
            // From institute 201 up the import stores this site's user in place of the maker.
            c.fileUser = keepsMaker(iid) ? user : QString();
        }
        fileInstitutes << iid;
        fileUsers << user;
        stored << importedInstitute(iid);
        later(c.fileChanged, d);
    });
    // The run's look at the working copy, which nothing else writes: an
    // import of this series that follows reads the same.
    if (prepared_) {
        prepared_->lookedAtFile = {mid, fileInstitutes};
        prepared_->lookedAtFileUsers = fileUsers;
    }
    if (exporting && !c.inFile)
        return c;
    readCopies(dm_.IBQuery1, ordered, [&](const QString& iid, const QDate& d, const QString& user) {
        c.inMain = true;
        if (stored.contains(iid))
            later(c.mainChanged, d);
        else
            c.otherInstitutes << iid;
        if (iid == c.importInstitute)
            c.mainUser = user;
    });

    if (!exporting && c.inFile && c.otherInstitutes.isEmpty() && !c.otherUser()) {
        if (prepared_) {
            // Within a run on its looks, the statements prepared once.
            SourceRows fileProducts(*prepared_, Prepared::look(prepared_->lookFile, dm_.IBDatenaustausch),
                                    exchange::fileProductsSql());
            SourceRows mainProduct(*prepared_, Prepared::look(prepared_->lookMain, dm_.IBOriginal),
                                   exchange::mainProductSql());
            c.productClashes = exchange::productIdClashes(fileProducts.st(), mainProduct.st(), mid, iiduser);
        } else {
            c.productClashes = exchange::productIdClashes(dm_.IBDatenaustausch, dm_.IBOriginal, mid, iiduser);
        }
    }
    if (!exporting && c.inFile && c.inMain && c.otherInstitutes.isEmpty() && !c.otherUser())
        c.lowered = exchange::replaceLowers(dm_.IBDatenaustausch, dm_.IBOriginal, mid,
                                            c.importInstitute.trimmed() == iiduser.trimmed());

    // A copy never changed since it was entered is older than a changed one.
    if (c.fileChanged.isValid() && (!c.mainChanged.isValid() || c.fileChanged > c.mainChanged))
        c.newer = SeriesCopies::Newer::File;
    else if (c.mainChanged.isValid() && (!c.fileChanged.isValid() || c.mainChanged > c.fileChanged))
        c.newer = SeriesCopies::Newer::Main;
    return c;
}

// ------------------------------------------------------------ lists and look-ups

QList<QStringList> TAustausch::seriesRows(bool exchangeFile, int sortColumn)
{
    fb::Statement& q = exchangeFile ? dm_.IBQuery_Austausch : dm_.IBQuery1;
    QString sql = QStringLiteral("SELECT ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, ST_0004_STUDYID, "
                                 "ST_0005_INPUTDATE, ST_0006_MEASURESTRATEGY FROM ST_0000");
    if (sortColumn >= 2 && sortColumn <= 7)
        sql += QStringLiteral(" ORDER BY ") + kSortColumns[sortColumn - 2] + QStringLiteral(" DESC");
    TClientDataModule::begin(q, sql);
    q.execute();
    // Many series share an institute, a user and a study: each name is
    // looked up once per list.
    QHash<QString, QString> shortcuts, names, users, studies;
    auto user = [this, &users](const QString& iid, const QString& uid) {
        const QString key = iid + QLatin1Char('|') + uid;
        auto it = users.constFind(key);
        if (it == users.constEnd())
            it = users.insert(key, UserName(iid, uid));
        return *it;
    };
    using Find = QString (TAustausch::*)(const QString&);
    auto once = [this](QHash<QString, QString>& names, const QString& id, Find find) {
        auto it = names.constFind(id);
        if (it == names.constEnd())
            it = names.insert(id, (this->*find)(id));
        return *it;
    };
    QList<QStringList> rows;
    while (q.fetch()) {
        // The names always come from the main database; an institute
        // without a shortcut there shows its name, one it does not know its
        // id, said as such.
        const QString iid = q.text(1);
        QString institute = once(shortcuts, iid, &TAustausch::InstituteShortcut).trimmed();
        if (institute.isEmpty())
            institute = once(names, iid, &TAustausch::InstituteName).trimmed();
        rows << QStringList{q.text(0),
                            institute.isEmpty() ? kelpo::instituteIdText(iid) : institute,
                            user(iid, q.text(2)),
                            once(studies, q.text(3), &TAustausch::StudyAbbreviation),
                            q.text(4),
                            NameForValue(strategie_liste, q.text(5))};
    }
    return rows;
}

QString TAustausch::lookUp(const QString& sql, const QStringList& values)
{
    fb::Statement& st = dm_.IBSQL1_Original;
    st.close();
    // A link the user's action asked to check is checked here too: a list
    // of the exchange file looks its names up in a read that stays open.
    dm_.IBOriginal.reopenIfWanted();
    if (!dm_.IBTransaction1.active())
        dm_.IBTransaction1.start();
    if (st.sql() != sql)
        st.setSql(sql);
    for (int i = 0; i < values.size(); ++i)
        st.setParam(i, values[i]);
    st.execute();
    const QString result = st.fetch() ? st.text(0) : QString();
    st.close();
    return result;
}

QString TAustausch::InstituteShortcut(const QString& iid)
{
    return lookUp(QStringLiteral("SELECT UM_0506_SHORTCUT FROM UM_0500_INSTITUTE WHERE UM_0501_IID = ?"), {iid});
}

QString TAustausch::InstituteName(const QString& iid)
{
    return lookUp(QStringLiteral("SELECT UM_0502_INSTITUTE FROM UM_0500_INSTITUTE WHERE UM_0501_IID = ?"), {iid});
}

QString TAustausch::UserName(const QString& iid, const QString& uid)
{
    if (uid.isEmpty() || iid.isEmpty())
        return kelpo::userIdText(uid);
    const QString name = lookUp(QStringLiteral("SELECT UM_0711_USERNAME FROM UM_0700_USERS "
                                               "WHERE UM_0702_INSTITUTEID = ? AND UM_0701_USERID = ?"),
                                {iid, uid});
    return name.isEmpty() ? kelpo::userIdText(uid) : name;
}

QString TAustausch::StudyAbbreviation(const QString& stid)
{
    return lookUp(QStringLiteral("SELECT BAS_0555_ABBREV FROM BAS_0550 WHERE BAS_0551_STID = ?"), {stid});
}

std::optional<QStringList> TAustausch::LoadBasicDataList(int field, int valid, int language)
{
    fb::Statement& st = dm_.IBSQL1_Original;
    try {
        TClientDataModule::begin(st, QStringLiteral("SELECT BD_CODE_NR, BD_DESCRIPTION, BD_DEFAULT FROM BASICDATATABLE "
                                                    "WHERE BD_VALID = ? AND BD_LANG = ? AND BD_FIELD_NO = ? "
                                                    "ORDER BY BD_SORT, BD_CODE_NR"));
        st.setParam(0, valid);
        st.setParam(1, language);
        st.setParam(2, field);
        st.execute();
        QStringList list{QStringLiteral("-1")};
        int row = 0;
        while (st.fetch()) {
            // The last default row wins.
            if (st.text(2) == QLatin1String("1"))
                list[0] = QString::number(row);
            list << st.text(1) + QLatin1Char('=') + st.text(0);
            ++row;
        }
        st.close();
        return list;
    } catch (const fb::Error& e) {
        st.close();
        TClientDataModule::rollbackQuietly(st.transaction());
        kelpo::showLoaderDatabaseError(e.message());
        return std::nullopt;
    }
}

QString TAustausch::NameForValue(const QStringList& list, const QString& code)
{
    return ::textOfCode(list, code);
}
