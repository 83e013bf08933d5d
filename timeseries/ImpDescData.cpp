/*
 * Keeps one row of ST_11000 in memory, which ties a sample of a series to its file, mask and load
 * state, and moves it to and from the database. SetMAskCodeINFOFromDB collects the masks on offer
 * and SetMASKFromREC takes one over; SetDBData loads a row, SaveDataDB updates or inserts it, and
 * the deletes remove rows here and their readings in ST_11100. Writes run in the caller's scope or
 * in one of their own, and their database faults come out as EmyDBfehler. The loading methods
 * share the statement NDM->IBSQL1, so each finishes it before going on.
 */
#include "timeseries/ImpDescData.h"

#include "core/FileListData.h"
#include "core/SeriesClaim.h"
#include "core/WriteScope.h"
#include "timeseries/ImportDb.h"
#include "timeseries/ImportRecords.h"
#include "timeseries/ReadingValues.h"

#include <QSet>
#include <optional>

using kelpo::readings::intValue;

namespace {

// An id the statement cannot do without.
qlonglong requiredId(const QString& text, const char* what)
{
    // A null bound as an id would match no row and the statement would quietly do nothing. The
    // ValueError, for example "no series id given", is turned into EmyDBfehler by inScope.
    const QVariant v = intValue(text);
    if (v.isNull())
        throw kelpo::ValueError(QStringLiteral("no %1 given").arg(QLatin1String(what)));
    return v.toLongLong();
}

// Reading by name keeps the callers independent of the order of columns in the SELECT.
QString column(const fb::Statement& st, const char* name)
{
    return st.text(st.columnIndex(QLatin1String(name)));
}

// The caller's scope, or one of our own that commits at the end.
class ScopeUse {
public:
    explicit ScopeUse(kelpo::WriteScope* joined)
    {
        // A joined scope is only borrowed and must outlive this object; own_ then stays empty,
        // which finish() takes as the sign not to commit.
        if (joined) {
            scope_ = joined;
        } else {
            own_.emplace(NDM->IBDb1);
            // Points into own_, so a ScopeUse must stay where it was made: a copy would point into
            // the old object.
            scope_ = &*own_;
        }
    }
    kelpo::WriteScope& operator*() { return *scope_; }
    kelpo::WriteScope* operator->() { return scope_; }
    // Belongs at the end of the work, because it makes everything before it permanent. For a
    // joined scope it does nothing and the commit stays with the caller.
    void finish()
    {
        if (own_)
            own_->commit();
    }

private:
    std::optional<kelpo::WriteScope> own_;
    kelpo::WriteScope* scope_ = nullptr;
};

// The scope's failure road: the statement's fault becomes EmyDBfehler; the
// scope's destructor rolls back (ours) or the caller's does (a joined one).
template <class Work>
void inScope(const QString& prefix, Work&& work)
{
    // finish() is called inside work too, so a failing commit is reported with the same prefix as
    // a failing statement.
    try {
        work();
    } catch (const fb::Error& e) {
        throw EmyDBfehler(prefix + e.message());
    } catch (const kelpo::ValueError& e) {
        throw EmyDBfehler(prefix + e.message());
    }
}

} // namespace

// An empty id sets the status to 1. A given one lifts 0 or 1 to 2 but leaves 3 and above as they
// are.
void TImpDescData::setST_11005_FID(const QString& fid)
{
    FST_11005_FIleID = fid;
    if (fid.isEmpty())
        ST_11019_STATUS = 1;
    else if (ST_11019_STATUS < 3)
        ST_11019_STATUS = 2;
}

void TImpDescData::setST_11020_MAskCodeSET(const QString& code)
{
    FST_11020_MAskCodeSET = code;
    // Set afresh whatever it was before, so a 2 from an earlier file id is lost. The order in
    // which the two setters are called therefore decides the status.
    ST_11019_STATUS = code.isEmpty() ? 0 : 1;
    // Compared as text: only exactly 301 switches the flag on, and every other code switches it
    // off.
    SAMPDATE_INS = code == QLatin1String("301");
}

void TImpDescData::iniRec_MasK()
{
    // An empty M_maskcode marks a free slot, which SetMASKIndexNeu relies on.
    for (MYMAskRec& r : Rec_Mask)
        r = MYMAskRec();
}

void TImpDescData::iniALL()
{
    // File id and mask code are cleared in their members, not through the setters, which would
    // move the status: an empty file id would leave it at 1 instead of 0.
    ST_11001_MID.clear();
    ST_11003_SID.clear();
    ST_11003_NAME.clear();
    ST_11004_DID.clear();
    ST_11004_NAME.clear();
    ST_11005_Name.clear();
    FST_11005_FIleID.clear();
    ST_11002_IMID.clear();
    FST_11020_MAskCodeSET.clear();
    ST_11020_MASKCODE_Exist = false;
    ST_11021_MASKTYP.clear();
    // Not empty but "0", which reads as mask type 0 with the TAB delimiter.
    ST_11021_UserMASKTYP = QStringLiteral("0");
    ST_11022_VAlid.clear();
    ST_11030_LoadSuccess.clear();
    ST_11050_MAsk_XML.clear();
    ST_11060_REM.clear();
    ST_11070_Imp_Head.clear();
    lfdnr = 0;
    RowinDB = false;
    ST_11019_STATUS = 0;
    MAskCodeINFO.clear();
    MASKIndex = 0;
    // SetMAskCodeINFOFromDB looks up its texts in this language, so it has to be set again before
    // that call.
    lang.clear();
    RUECK = 0;
    ErrorMeld.clear();
    SAMPLEDATE.clear();
    SAMPDATE_INS = false;
    DELIMITER.clear();
    Options = 0;
    IMIDClaimed = false;
    iniRec_MasK();
}

// ---- delimiter choice ---------------------------------------------------------

int TImpDescData::delimiterDigit() const
{
    // The delimiter is the first digit of a type from 1000 up: 2005 gives 2. Smaller numbers and
    // texts that are no number carry no delimiter and count as 1, TAB.
    qlonglong v = 0;
    const QString& t = ST_11021_UserMASKTYP;
    if (kelpo::readings::parseInt(t, v) != kelpo::readings::Parsed::Value || v < 1000)
        return 1;
    return t.trimmed().at(0).unicode() - '0';
}

// The mask type without its delimiter digit: 2005 is cut to "005" and gives 5, while 7 is below
// 1000 and stays 7. A text that is no number gives 0.
int TImpDescData::maskTypeRest() const
{
    qlonglong v = 0;
    const QString& t = ST_11021_UserMASKTYP;
    if (kelpo::readings::parseInt(t, v) != kelpo::readings::Parsed::Value)
        return 0;
    if (v < 1000)
        return int(v);
    qlonglong rest = 0;
    kelpo::readings::parseInt(t.trimmed().mid(1), rest);
    return int(rest);
}

QString TImpDescData::GetaktDeli_TYPCAP() const
{
    switch (delimiterDigit()) {
    case 1:
        return QStringLiteral(" OPTION > TAB");
    case 2:
        return QStringLiteral(" OPTION > ;");
    case 3:
        return QStringLiteral(" OPTION > |");
    default:
        return QString();
    }
}

// The digits 1, 2 and 3 are one higher than the indices 0, 1 and 2 of the delimiter dialog. A
// first digit from 4 to 9 gives an empty text.
QString TImpDescData::GetaktDeli_TYPSTR() const
{
    switch (delimiterDigit()) {
    case 1:
        return QStringLiteral("\t");
    case 2:
        return QStringLiteral(";");
    case 3:
        return QStringLiteral("|");
    default:
        return QString();
    }
}

// Puts another delimiter in front of the same mask type: Vor 3000 with type 2005 gives 3005. For a
// rest below 1000, delimiterDigit reads the result back rightly when Vor is 1000, 2000 or 3000.
QString TImpDescData::GetaktDeli_TYP(int Vor) const
{
    return QString::number(Vor + maskTypeRest());
}

// ---- masks --------------------------------------------------------------------

bool TImpDescData::SetMAskCodeINFOFromDB(const QString& DID)
{
    // Emptied first, so that a shorter list leaves no masks of the previous DID behind.
    iniRec_MasK();
    int n = 0;
    fb::Statement& st = NDM->IBSQL1;
    kelpo::importdb::guarded(NDM->IBTransaction1, QStringLiteral("OB 0920 Error select in table  :"), [&] {
        const QVariant did = intValue(DID);
        TNDM::begin(st, QStringLiteral("SELECT ST_0920_MASKCODE, ST_0921_MASKTYP, ST_0950_MASK_XML FROM BAS_0900 "
                                       "WHERE ST_0904_DID = :DID AND ST_0922_VALID = 0 ORDER BY ST_0920_MASKCODE"));
        st.setParam(QStringLiteral("DID"), did);
        st.execute();
        // Room for three: the first three by code are offered.
        while (n < 3 && st.fetch()) {
            Rec_Mask[n] = {DID, column(st, "ST_0920_MASKCODE"), column(st, "ST_0921_MASKTYP"),
                           column(st, "ST_0950_MASK_XML")};
            ++n;
        }
        TNDM::finish(st);
    });
    QString info;
    // The texts are looked up only now, when the shared statement has been finished.
    for (int i = 0; i < n; ++i) {
        TWMyBASICDATA_OB text;
        text.BD_FIELD_NO = QStringLiteral("921");
        text.BD_CODE_NR = Rec_Mask[i].M_masktyp;
        text.BD_LANG = lang;
        info += Rec_Mask[i].M_maskcode + QStringLiteral(" - ") + text.getDesciptByFCL() + QLatin1Char('\n');
    }
    // Flag, text and index are set together: two masks give true, two lines and index 0; none
    // gives false, the substitute text and -1.
    ST_11020_MASKCODE_Exist = n > 0;
    MAskCodeINFO = n > 0 ? info : QStringLiteral("No data value import");
    MASKIndex = n > 0 ? 0 : -1;
    return n > 0;
}

void TImpDescData::SetMASKFromREC(int i)
{
    // Guards the three slots of Rec_Mask. A free slot within the range is accepted: it empties the
    // mask code and sets the status to 0.
    if (i < 0 || i > 2)
        return;
    setST_11020_MAskCodeSET(Rec_Mask[i].M_maskcode);
    ST_11021_MASKTYP = Rec_Mask[i].M_masktyp;
    ST_11050_MAsk_XML = Rec_Mask[i].M_MaskXML;
}

void TImpDescData::SetMASKIndexNeu()
{
    if (MAskCodeINFO.isEmpty()) {
        MASKIndex = -1;
        return;
    }
    // Index 0 also stands when no slot matches. Free slots are skipped, so an empty current code
    // does not match one of them.
    MASKIndex = 0;
    for (int i = 0; i < 3; ++i)
        if (!Rec_Mask[i].M_maskcode.isEmpty() && Rec_Mask[i].M_maskcode == FST_11020_MAskCodeSET) {
            MASKIndex = i;
            return;
        }
}

// ---- load and save ------------------------------------------------------------

void TImpDescData::SetDBData(const QString& MID, const QString& SID)
{
    bool found = false;
    // The columns go into locals first; no member changes until the statement is finished.
    QString imid, sid, did, fid, code, type, load, rem, head;
    fb::Statement& st = NDM->IBSQL1;
    kelpo::importdb::guarded(NDM->IBTransaction1, QStringLiteral("Fehler öffnen Datei :"), [&] {
        const QVariant mid = intValue(MID);
        const QVariant s = intValue(SID);
        TNDM::begin(st, QStringLiteral("SELECT ST_11002_IMID, ST_11003_SID, ST_11004_DID, ST_11005_FID, "
                                       "ST_11020_MASKCODE, ST_11021_MASKTYP, ST_11030_LOADSUCCESS, ST_11060_REM, "
                                       "ST_11070_IMP_HEAD FROM ST_11000 "
                                       "WHERE ST_11001_MID = :MID AND ST_11003_SID = :SID ORDER BY ST_11002_IMID"));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("SID"), s);
        st.execute();
        // If a sample has several rows, the one with the lowest IMID counts. SaveDataDB and
        // settleImportId sort the same way and so meet the same row.
        if (st.fetch()) {
            found = true;
            imid = column(st, "ST_11002_IMID");
            sid = column(st, "ST_11003_SID");
            did = column(st, "ST_11004_DID");
            fid = column(st, "ST_11005_FID");
            code = column(st, "ST_11020_MASKCODE");
            type = column(st, "ST_11021_MASKTYP");
            load = column(st, "ST_11030_LOADSUCCESS");
            rem = column(st, "ST_11060_REM");
            head = column(st, "ST_11070_IMP_HEAD");
        }
        TNDM::finish(st);
    });
    // Empties the whole object, MID, SID, lang and mask list included. A caller that wants to go
    // on with this sample must set them again.
    if (!found) {
        iniALL();
        return;
    }
    ST_11001_MID = MID;
    ST_11002_IMID = imid;
    ST_11003_SID = sid;
    ST_11004_DID = did;
    setST_11005_FID(fid);
    setST_11020_MAskCodeSET(code);
    ST_11020_MASKCODE_Exist = true;
    ST_11021_MASKTYP = type;
    // Must come before DELIMITER is set, since GetaktDeli_TYPSTR reads the delimiter from this
    // member.
    ST_11021_UserMASKTYP = type;
    DELIMITER = GetaktDeli_TYPSTR();
    ST_11030_LoadSuccess = load.isEmpty() ? QStringLiteral("0") : load;
    ST_11060_REM = rem;
    ST_11070_Imp_Head = head;
    // The id now comes from a stored row. SaveDataDB passes the member to settleImportId only
    // while this flag is set.
    IMIDClaimed = false;

    // A second read with its own object, made after the first one has been finished. Its faults
    // are given the same prefix.
    if (!fid.isEmpty()) {
        TFileListData file;
        file.mST_2501_MID = MID;
        file.mST_2502_FILE_ID = fid;
        try {
            file.setFileFromDB();
        } catch (const fb::Error& e) {
            throw EmyDBfehler(QStringLiteral("Fehler öffnen Datei :") + e.message());
        } catch (const kelpo::ValueError& e) {
            throw EmyDBfehler(QStringLiteral("Fehler öffnen Datei :") + e.message());
        }
        ST_11005_Name = file.mST_2511_FILENAME;
        DELIMITER = GetaktDeli_TYPSTR();
    } else {
        ST_11004_NAME.clear();
    }
}

// Finds the IMID in three steps: the one the sample already has, else the claimed one, else the
// lowest number that is free in both tables. Runs in the caller's transaction, so it sees that
// transaction's own uncommitted rows.
qlonglong TImpDescData::settleImportId(fb::Transaction& tr, qlonglong mid, qlonglong sid, const QString& claimed)
{
    fb::Statement own(tr);
    own.setSql(QStringLiteral("SELECT ST_11002_IMID FROM ST_11000 WHERE ST_11001_MID = ? AND ST_11003_SID = ? "
                              "ORDER BY ST_11002_IMID"));
    own.setParam(0, mid);
    own.setParam(1, sid);
    own.execute();
    if (own.fetch())
        return own.value(0).toLongLong();
    own.close();

    // Ids are shared out per series, so the rows of all its samples count, not only those of this
    // one.
    QSet<qlonglong> described;
    fb::Statement all(tr);
    all.setSql(QStringLiteral("SELECT ST_11002_IMID FROM ST_11000 WHERE ST_11001_MID = ?"));
    all.setParam(0, mid);
    all.execute();
    while (all.fetch())
        described.insert(all.value(0).toLongLong());
    all.close();

    // A claimed id is kept when no row describes it, even if ST_11100 already holds readings under
    // it. SaveDataDB passes an empty text when nothing was claimed.
    qlonglong kept = 0;
    if (kelpo::readings::parseInt(claimed, kept) == kelpo::readings::Parsed::Value && kept >= 0 &&
        !described.contains(kept))
        return kept;

    fb::Statement used(tr);
    used.setSql(QStringLiteral("SELECT FIRST 1 1 FROM ST_11100 WHERE ST_11101_MID = ? AND ST_11102_IMID = ?"));
    // Example: with 0 and 1 described and readings left under 2, the result is 3. Without the look
    // into ST_11100 a new description would take over those readings.
    for (qlonglong n = 0;; ++n) {
        if (described.contains(n))
            continue;
        used.setParam(0, mid);
        used.setParam(1, n);
        used.execute();
        const bool taken = used.fetch();
        // Closed before the next round executes the same statement again.
        used.close();
        if (!taken)
            return n;
    }
}

// Looks up the sample's row, settles the id and then updates or inserts, with lookup and write in
// one scope.
void TImpDescData::SaveDataDB(kelpo::WriteScope* joined)
{
    ScopeUse scope(joined);
    qlonglong mid = 0, sid = 0, imid = 0;
    bool exists = false;
    inScope(QStringLiteral("OB 11002 Error open table :"), [&] {
        mid = requiredId(ST_11001_MID, "series id");
        sid = requiredId(ST_11003_SID, "sample id");
        fb::Statement& st = scope->statement(
            QStringLiteral("SELECT ST_11002_IMID FROM ST_11000 WHERE ST_11001_MID = ? AND ST_11003_SID = ? "
                           "ORDER BY ST_11002_IMID"));
        st.setParam(0, mid);
        st.setParam(1, sid);
        st.execute();
        exists = st.fetch();
        if (exists)
            imid = st.value(0).toLongLong();
        st.close();
        if (!exists)
            imid = settleImportId(scope->transaction(), mid, sid, IMIDClaimed ? ST_11002_IMID : QString());
    });
    // A found id replaces the one in memory at once. A new id reaches the member only after the
    // write, so a failed insert leaves the old text there.
    if (exists)
        ST_11002_IMID = QString::number(imid);

    // The user's type, delimiter digit included, is taken over only when get900SetFromDB succeeds
    // for this DID and code; otherwise ST_11021_MASKTYP is saved as it stands.
    if (!FST_11020_MAskCodeSET.isEmpty()) {
        TWMyBAS_0900_OB mask;
        mask.ST_0904_DID = ST_11004_DID;
        mask.ST_0920_MASKCODE = FST_11020_MAskCodeSET;
        if (mask.get900SetFromDB())
            ST_11021_MASKTYP = ST_11021_UserMASKTYP;
    }

    const QString prefix = exists ? QStringLiteral("OB 11003 Error save to table :")
                                  : QStringLiteral("OB 11004 Error save to table :");
    inScope(prefix, [&] {
        // The order must match the first seven placeholders of both statements. Series and import
        // id follow as the eighth and ninth in both, and only the insert takes the sample id as a
        // tenth.
        const QVariantList values{intValue(ST_11004_DID),        intValue(FST_11005_FIleID),
                                  intValue(FST_11020_MAskCodeSET), intValue(ST_11021_MASKTYP),
                                  intValue(ST_11030_LoadSuccess), kelpo::sqlTextValue(ST_11060_REM),
                                  kelpo::sqlTextValue(ST_11070_Imp_Head)};
        fb::Statement& st = scope->statement(
            exists ? QStringLiteral("UPDATE ST_11000 SET ST_11004_DID = ?, ST_11005_FID = ?, ST_11020_MASKCODE = ?, "
                                    "ST_11021_MASKTYP = ?, ST_11030_LOADSUCCESS = ?, ST_11060_REM = ?, "
                                    "ST_11070_IMP_HEAD = ? WHERE ST_11001_MID = ? AND ST_11002_IMID = ?")
                   : QStringLiteral("INSERT INTO ST_11000 (ST_11004_DID, ST_11005_FID, ST_11020_MASKCODE, "
                                    "ST_11021_MASKTYP, ST_11030_LOADSUCCESS, ST_11060_REM, ST_11070_IMP_HEAD, "
                                    "ST_11001_MID, ST_11002_IMID, ST_11003_SID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        int i = 0;
        for (const QVariant& v : values)
            st.setParam(i++, v);
        st.setParam(i++, mid);
        st.setParam(i++, imid);
        if (!exists)
            st.setParam(i++, sid);
        st.execute();
        scope.finish();
    });
    ST_11002_IMID = QString::number(imid);
}

// ---- deletes ------------------------------------------------------------------

void TImpDescData::loescheSatzinDB(kelpo::WriteScope* joined)
{
    // Row and readings are deleted in one scope, which the second method joins. finish() comes
    // after both, so with a scope of our own a fault in either undoes both.
    ScopeUse scope(joined);
    inScope(QStringLiteral("OB 11005 Error delete in table :") + ST_11001_MID + QStringLiteral(" - ") + ST_11003_SID,
            [&] {
                const qlonglong mid = requiredId(ST_11001_MID, "series id");
                // A sample id of exactly "0" means all rows of the series.
                const bool all = ST_11003_SID == QLatin1String("0");
                const qlonglong sid = all ? 0 : requiredId(ST_11003_SID, "sample id");
                fb::Statement& st = scope->statement(
                    all ? QStringLiteral("DELETE FROM ST_11000 WHERE ST_11001_MID = ?")
                        : QStringLiteral("DELETE FROM ST_11000 WHERE ST_11001_MID = ? AND ST_11003_SID = ?"));
                st.setParam(0, mid);
                if (!all)
                    st.setParam(1, sid);
                st.execute();
            });
    // The readings go by ST_11002_IMID, not by the sample id. Even when the "0" above deletes all
    // descriptions, only the readings of that one import go, unless the member holds the single
    // blank.
    loescheWertezuSatzinDB(&*scope);
    inScope(QStringLiteral("OB 11005 Error delete in table :") + ST_11001_MID + QStringLiteral(" - ") + ST_11003_SID,
            [&] { scope.finish(); });
}

void TImpDescData::loescheWertezuSatzinDB(kelpo::WriteScope* joined)
{
    ScopeUse scope(joined);
    inScope(QStringLiteral("OB 11006 Error delete in table :") + ST_11001_MID + QStringLiteral(" - ") + ST_11002_IMID,
            [&] {
                const qlonglong mid = requiredId(ST_11001_MID, "series id");
                // One blank stands for all readings of the series. An empty text is not this case
                // and goes to requiredId.
                const bool all = ST_11002_IMID == QLatin1String(" ");
                const qlonglong imid = all ? 0 : requiredId(ST_11002_IMID, "import id");
                fb::Statement& st = scope->statement(
                    all ? QStringLiteral("DELETE FROM ST_11100 WHERE ST_11101_MID = ?")
                        : QStringLiteral("DELETE FROM ST_11100 WHERE ST_11101_MID = ? AND ST_11102_IMID = ?"));
                st.setParam(0, mid);
                if (!all)
                    st.setParam(1, imid);
                st.execute();
                // Takes the statement that has just run, so it follows execute, and it comes
                // before finish() while the transaction is still open.
                kelpo::SeriesClaim::noteChange(st);
                scope.finish();
            });
}
