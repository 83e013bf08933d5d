#include "core/MaterialsData.h"

#include "core/WithdrawnProducts.h"

#include "core/MasterRows.h"
#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/WriteScope.h"
#include "core/TreeModel.h"
#include "core/WMyStr_SQL.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

using namespace kelpo::rowvalues;

namespace {

// The columns of ST_7000 in the order of the insert; the master's are the
// same less MID and MATRUN, numbered 100 higher, with ST_7108_PUB_REGUL
// after the product id.
const QStringList kMaterialColumns{
    "ST_7001_MID",          "ST_7002_MATRUN",        "ST_7004_IIDUSER",        "ST_7005_RUNMAT",
    "ST_7007_PRODUCTID",    "ST_7010_PURE",          "ST_7011_INGREDIENT",     "ST_7012_PARENT",
    "ST_7014_NANO_YN",      "ST_7016_PRODNAME",      "ST_7017_TRADEDNAME",     "ST_7018_PRODVERSION",
    "ST_7019_NOTATION",     "ST_7020_PRODUCER",      "ST_7021_CAS",            "ST_7023_OECD",
    "ST_7024_KIND_DENS",    "ST_7025_DENSITY",       "ST_7026_DENSITY_UNIT",   "ST_7030_PRODFORM",
    "ST_7031_VISCOSITY",    "ST_7032_DUSTINESS_CAT", "ST_7035_DUST_MEAS_SYSTEM", "ST_7036_DUSTINESS_MEAS",
    "ST_7037_DUSTINESS_UNIT", "ST_7040_MOISTURE_CONT", "ST_7041_MOLMASS",      "ST_7045_BET",
    "ST_7046_BET_UNIT",     "ST_7050_PROD_CODE",     "ST_7060_CONC",           "ST_7061_CONC_UNIT",
    "ST_7070_CHILD_YN",     "ST_7071_CHILD_COUNT",   "ST_7072_CHILD_LIST",     "ST_7080_PARTICLE",
    "ST_7082_VSPEZ_AREA",   "ST_7086_COATING_YN",    "ST_7088_DOPING_YN",      "ST_7090_REMARKS"};

const QStringList kMasterColumns{
    "ST_7104_IIDUSER",       "ST_7105_RUNMAT",         "ST_7107_PRODUCTID",      "ST_7108_PUB_REGUL",
    "ST_7110_PURE",          "ST_7111_INGREDIENT",     "ST_7112_PARENT",         "ST_7114_NANO_YN",
    "ST_7116_PRODNAME",      "ST_7117_TRADEDNAME",     "ST_7118_PRODVERSION",    "ST_7119_NOTATION",
    "ST_7120_PRODUCER",      "ST_7121_CAS",            "ST_7123_OECD",           "ST_7124_KIND_DENS",
    "ST_7125_DENSITY",       "ST_7126_DENSITY_UNIT",   "ST_7130_PRODFORM",       "ST_7131_VISCOSITY",
    "ST_7132_DUSTINESS_CAT", "ST_7135_DUST_MEAS_SYSTEM", "ST_7136_DUSTINESS_MEAS", "ST_7137_DUSTINESS_UNIT",
    "ST_7140_MOISTURE_CONT", "ST_7141_MOLMASS",        "ST_7145_BET",            "ST_7146_BET_UNIT",
    "ST_7150_PROD_CODE",     "ST_7160_CONC",           "ST_7161_CONC_UNIT",      "ST_7170_CHILD_YN",
    "ST_7171_CHILD_COUNT",   "ST_7172_CHILD_LIST",     "ST_7180_PARTICLE",       "ST_7182_VSPEZ_AREA",
    "ST_7186_COATING_YN",    "ST_7188_DOPING_YN",      "ST_7190_REMARKS"};

using Values = QVector<QVariant>;

constexpr int kUniqueKeyViolation = -803;

QVariant idOrNull(qint64 id)
{
    return id == 0 ? QVariant() : QVariant(id);
}

// The decimal columns: the numeric rule; a text that is no number raises
// ValueError before anything is written.
QVariant decimal(const QString& s)
{
    return kelpo::sqlNumberValue(s);
}

Values materialValues(const TMaterialsData& m)
{
    return {m.mST_7001_MID,
            m.mST_7002_MATRUN,
            idOrNull(m.mST_7004_IIDUSER),
            idOrNull(m.mST_7005_RUNMAT),
            m.mST_7007_PRODUCTID,
            code(m.mST_7010_PURE),
            code(m.mST_7011_INGREDIENT),
            idOrNull(m.mST_7012_PARENT),
            code(m.mST_7014_NANO_YN),
            textOrNull(m.mST_7016_PRODNAME),
            textOrNull(m.mST_7017_TRADENAME),
            textOrNull(m.mST_7018_PRODVERSION),
            textOrNull(m.mST_7019_NOTATION),
            textOrNull(m.mST_7020_PRODUCER),
            textOrNull(m.mST_7021_CAS),
            code(m.mST_7023_OECD),
            code(m.mST_7024_KIND_DENS),
            decimal(m.mST_7025_DENSITY),
            code(m.mST_7026_DENSITY_UNIT),
            code(m.mST_7030_PRODFORM),
            code(m.mST_7031_VISCOSITY),
            code(m.mST_7032_DUSTINESS_CAT),
            code(m.mST_7035_DUST_MEAS_SYSTEM),
            decimal(m.mST_7036_DUSTINESS_MEAS),
            code(m.mST_7037_DUSTINESS_UNIT),
            code(m.mST_7040_MOISTURE_CONT),
            decimal(m.mST_7041_MOLMASS),
            decimal(m.mST_7045_BET),
            code(m.mST_7046_BET_UNIT),
            code(m.mST_7050_PROD_CODE),
            decimal(m.mST_7060_CONC),
            code(m.mST_7061_CONC_UNIT),
            code(m.mST_7070_CHILD_YN),
            code(m.mST_7071_CHILD_COUNT),
            textOrNull(m.mST_7072_CHILD_LIST),
            decimal(m.mST_7080_PARTICLE),
            decimal(m.mST_7082_VSPEZ_AREA),
            code(m.mST_7086_COATING_YN),
            code(m.mST_7088_DOPING_YN),
            textOrNull(m.mST_7090_REMARKS)};
}

// The master keeps the unit and category codes as they are, -1 included.
Values masterValues(const TMaterialsData& m)
{
    return {m.mST_7004_IIDUSER,
            m.mST_7005_RUNMAT,
            m.mST_7007_PRODUCTID,
            0,   // ST_7108_PUB_REGUL
            code(m.mST_7010_PURE),
            code(m.mST_7011_INGREDIENT),
            idOrNull(m.mST_7012_PARENT),
            code(m.mST_7014_NANO_YN),
            textOrNull(m.mST_7016_PRODNAME),
            textOrNull(m.mST_7017_TRADENAME),
            textOrNull(m.mST_7018_PRODVERSION),
            textOrNull(m.mST_7019_NOTATION),
            textOrNull(m.mST_7020_PRODUCER),
            textOrNull(m.mST_7021_CAS),
            code(m.mST_7023_OECD),
            code(m.mST_7024_KIND_DENS),
            decimal(m.mST_7025_DENSITY),
            m.mST_7026_DENSITY_UNIT,
            m.mST_7030_PRODFORM,
            m.mST_7031_VISCOSITY,
            m.mST_7032_DUSTINESS_CAT,
            m.mST_7035_DUST_MEAS_SYSTEM,
            decimal(m.mST_7036_DUSTINESS_MEAS),
            m.mST_7037_DUSTINESS_UNIT,
            m.mST_7040_MOISTURE_CONT,
            decimal(m.mST_7041_MOLMASS),
            decimal(m.mST_7045_BET),
            m.mST_7046_BET_UNIT,
            m.mST_7050_PROD_CODE,
            decimal(m.mST_7060_CONC),
            m.mST_7061_CONC_UNIT,
            code(m.mST_7070_CHILD_YN),
            code(m.mST_7071_CHILD_COUNT),
            textOrNull(m.mST_7072_CHILD_LIST),
            decimal(m.mST_7080_PARTICLE),
            decimal(m.mST_7082_VSPEZ_AREA),
            code(m.mST_7086_COATING_YN),
            code(m.mST_7088_DOPING_YN),
            textOrNull(m.mST_7090_REMARKS)};
}

qint64 bigOrZero(const fb::Statement& st, int column)
{
    const QVariant v = st.value(column);
    return v.isNull() ? 0 : v.toLongLong();
}

// A stored decimal as the text a user would type: "." and no exponent, so
// that it goes back through the numeric rule unchanged.
QString decimalText(const fb::Statement& st, int column)
{
    const QVariant v = st.value(column);
    if (v.isNull())
        return QString();
    QString s = QString::number(v.toDouble(), 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0)
        return s;
    const int exponent = s.mid(e + 1).toInt();
    QString mantissa = s.left(e);
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = mantissa.size();
    const QString digits = QString(mantissa).remove(QLatin1Char('.'));
    const qsizetype newPoint = point + exponent;
    QString out;
    if (newPoint <= 0)
        out = QStringLiteral("0.") + QString(-newPoint, QLatin1Char('0')) + digits;
    else if (newPoint >= digits.size())
        out = digits + QString(newPoint - digits.size(), QLatin1Char('0'));
    else
        out = digits.left(newPoint) + QLatin1Char('.') + digits.mid(newPoint);
    return negative ? QLatin1Char('-') + out : out;
}

// Fills the fields shared by ST_7000 and BAS_7100 from a row of either; p is
// the column prefix ("ST_70" or "ST_71").
void fillCommon(TMaterialsData& m, const fb::Statement& st, const char* p)
{
    // Each column by its name, found through the statement's cache of the
    // names asked for in turn (no text made per value).
    char name[48];
    const std::size_t lp = std::min(std::strlen(p), sizeof name - 1);
    std::memcpy(name, p, lp);
    auto col = [&](const char* rest) {
        // The prefix stays in place; only the rest is copied per column.
        const std::size_t lr = std::min(std::strlen(rest), sizeof name - 1 - lp);
        std::memcpy(name + lp, rest, lr);
        name[lp + lr] = '\0';
        const int i = st.columnIndex(name);
        if (i < 0)
            throw fb::Error(QStringLiteral("column %1 not found").arg(QLatin1String(name)));
        return i;
    };
    auto integer = [&](const char* rest) {
        const QVariant v = st.value(col(rest));
        return v.isNull() ? 0 : v.toInt();
    };
    auto codeValue = [&](const char* rest) {
        const QVariant v = st.value(col(rest));
        return v.isNull() ? -1 : v.toInt();
    };
    auto textValue = [&](const char* rest) { return st.text(col(rest)); };

    m.mST_7004_IIDUSER = integer("04_IIDUSER");
    m.mST_7005_RUNMAT = integer("05_RUNMAT");
    m.mST_7007_PRODUCTID = bigOrZero(st, col("07_PRODUCTID"));
    m.mST_7010_PURE = codeValue("10_PURE");
    m.mST_7011_INGREDIENT = codeValue("11_INGREDIENT");
    m.mST_7012_PARENT = bigOrZero(st, col("12_PARENT"));
    m.mST_7014_NANO_YN = codeValue("14_NANO_YN");
    m.mST_7016_PRODNAME = textValue("16_PRODNAME");
    m.mST_7017_TRADENAME = textValue("17_TRADEDNAME");
    m.mST_7018_PRODVERSION = textValue("18_PRODVERSION");
    m.mST_7019_NOTATION = textValue("19_NOTATION");
    m.mST_7020_PRODUCER = textValue("20_PRODUCER");
    m.mST_7021_CAS = textValue("21_CAS");
    m.mST_7023_OECD = codeValue("23_OECD");
    m.mST_7024_KIND_DENS = codeValue("24_KIND_DENS");
    m.mST_7025_DENSITY = decimalText(st, col("25_DENSITY"));
    m.mST_7026_DENSITY_UNIT = codeValue("26_DENSITY_UNIT");
    m.mST_7030_PRODFORM = codeValue("30_PRODFORM");
    m.mST_7031_VISCOSITY = codeValue("31_VISCOSITY");
    m.mST_7032_DUSTINESS_CAT = codeValue("32_DUSTINESS_CAT");
    m.mST_7035_DUST_MEAS_SYSTEM = codeValue("35_DUST_MEAS_SYSTEM");
    m.mST_7036_DUSTINESS_MEAS = decimalText(st, col("36_DUSTINESS_MEAS"));
    m.mST_7037_DUSTINESS_UNIT = codeValue("37_DUSTINESS_UNIT");
    m.mST_7040_MOISTURE_CONT = codeValue("40_MOISTURE_CONT");
    m.mST_7041_MOLMASS = decimalText(st, col("41_MOLMASS"));
    m.mST_7045_BET = decimalText(st, col("45_BET"));
    m.mST_7046_BET_UNIT = codeValue("46_BET_UNIT");
    m.mST_7050_PROD_CODE = codeValue("50_PROD_CODE");
    m.mST_7060_CONC = decimalText(st, col("60_CONC"));
    m.mST_7061_CONC_UNIT = codeValue("61_CONC_UNIT");
    m.mST_7070_CHILD_YN = codeValue("70_CHILD_YN");
    m.mST_7071_CHILD_COUNT = codeValue("71_CHILD_COUNT");
    m.mST_7072_CHILD_LIST = textValue("72_CHILD_LIST");
    m.mST_7080_PARTICLE = decimalText(st, col("80_PARTICLE"));
    m.mST_7082_VSPEZ_AREA = decimalText(st, col("82_VSPEZ_AREA"));
    m.mST_7086_COATING_YN = codeValue("86_COATING_YN");
    m.mST_7088_DOPING_YN = codeValue("88_DOPING_YN");
    m.mST_7090_REMARKS = textValue("90_REMARKS");
}

QString nodeText(int lfdnr, const QString& name)
{
    return QLatin1Char('[') + QString::number(lfdnr) + QStringLiteral("] ") + name;
}

} // namespace

const QStringList& TMaterialsData::masterColumns()
{
    return kMasterColumns;
}

namespace {

// What the window reads of a material's master row: `row` from the current
// row's master columns (nullopt when the row has none), its values as shown.
void noteMasterRead(TMaterialsData& m, std::optional<QStringList> row)
{
    m.mMasterRead.known = true;
    m.mMasterRead.row = std::move(row);
    m.mMasterRead.code = m.mST_7050_PROD_CODE;
    try {
        m.mMasterRead.shown = masterValues(m);
    } catch (const kelpo::ValueError&) {
        // A value that does not convert counts as changed.
        m.mMasterRead.shown.clear();
    }
}

QString describe(const TMaterialsData& m)
{
    return QStringLiteral("the %1 \"%2\" (%3)")
        .arg(m.mST_7011_INGREDIENT != 0 ? QStringLiteral("ingredient") : QStringLiteral("product"),
             m.mST_7016_PRODNAME)
        .arg(m.mST_7007_PRODUCTID);
}

// The master row of product `id` as it stands in the save's transaction.
std::optional<QStringList> storedMasterRow(fb::Statement& st, qint64 id)
{
    st.setSql(QStringLiteral("SELECT %1 FROM BAS_7100 WHERE ST_7107_PRODUCTID = :ID")
                  .arg(kMasterColumns.join(QStringLiteral(", "))));
    st.setParam(QStringLiteral("ID"), id);
    st.execute();
    std::optional<QStringList> row;
    if (st.fetch())
        row = kelpo::masterRowValues(st, kMasterColumns);
    st.close();
    return row;
}

// Writes what this window changed of the master row of material m's
// product: nothing when it changed nothing; the changed columns of a
// public product, or the whole row when none is stored; the row taken out
// of a product made confidential. Raises MasterRowChanged when the stored
// row is no longer the one the window read. True when it wrote.
bool writeMasterRow(fb::Statement& st, const TMaterialsData& m)
{
    const TMaterialsData::MasterRead& read = m.mMasterRead;
    const Values now = masterValues(m);
    if (read.known && now == read.shown)
        return false;
    const qint64 id = m.mST_7007_PRODUCTID;
    const std::optional<QStringList> stored = kelpo::lockedMasterRow(
        st.transaction(), QStringLiteral("BAS_7100"), QStringLiteral("ST_7107_PRODUCTID"), id, kMasterColumns,
        describe(m));
    if (read.known && stored != read.row)
        throw kelpo::MasterRowChanged{describe(m)};
    if (m.mST_7050_PROD_CODE != 0) {
        // Kept as data: no exchange brings the row back (no code chosen is no withdrawal).
        if (m.mST_7050_PROD_CODE > 0)
            kelpo::recordWithdrawal(st, id, m.mST_7050_PROD_CODE);
        if (!stored)
            return false;
        st.setSql(QStringLiteral("DELETE FROM BAS_7100 WHERE ST_7107_PRODUCTID = :ID"));
        st.setParam(QStringLiteral("ID"), id);
        st.execute();
        return true;
    }
    // Withdrawn here, a product is public again only by the user's choice:
    // a material read with a code above 0 saved public. A save of one that
    // read public (a withdrawal recorded since it was read) leaves both.
    if (kelpo::withdrawalCode(st, id) > 0) {
        if (!read.known || read.code <= 0)
            return false;
        kelpo::endWithdrawal(st, id);
    }
    if (!stored) {
        st.setSql(insertSql(QStringLiteral("BAS_7100"), kMasterColumns));
        kelpo::executeRow(st, now);
        return true;
    }
    // Only the columns changed here: what the window did not change keeps
    // what is stored, also where its copy of the product was older.
    QStringList sets;
    QList<int> changed;
    for (int i = 0; i < kMasterColumns.size(); ++i) {
        if (kMasterColumns[i] == QLatin1String("ST_7107_PRODUCTID"))
            continue;
        if (read.known && read.shown.size() == now.size() && read.shown[i] == now[i])
            continue;
        sets << QStringLiteral("%1 = :%1").arg(kMasterColumns[i]);
        changed << i;
    }
    if (changed.isEmpty())
        return false;
    st.setSql(QStringLiteral("UPDATE BAS_7100 SET %1 WHERE ST_7107_PRODUCTID = :ID").arg(sets.join(QStringLiteral(", "))));
    for (int i : changed)
        st.setParam(kMasterColumns[i], now[i]);
    st.setParam(QStringLiteral("ID"), id);
    st.execute();
    return true;
}

// Takes the new id of `m` for series `mid` in the save's transaction: its
// master row is inserted (the key refuses an id stored or being stored by
// another workstation), unless the id is a material of another series
// already. False when the id is taken; nothing of it is written then.
bool takeNewId(fb::Statement& st, const TMaterialsData& m, int mid)
{
    st.setSql(QStringLiteral("SELECT FIRST 1 1 FROM ST_7000 WHERE ST_7007_PRODUCTID = :ID AND ST_7001_MID <> :MID"));
    st.setParam(QStringLiteral("ID"), m.mST_7007_PRODUCTID);
    st.setParam(QStringLiteral("MID"), mid);
    st.execute();
    const bool elsewhere = st.fetch();
    st.close();
    if (elsewhere)
        return false;
    try {
        if (m.mST_7050_PROD_CODE == 0) {
            st.setSql(insertSql(QStringLiteral("BAS_7100"), kMasterColumns));
            kelpo::executeRow(st, masterValues(m));
        } else {
            // A confidential product holds the key only until the save's
            // end, which takes the row out again.
            st.setSql(QStringLiteral("INSERT INTO BAS_7100 (ST_7107_PRODUCTID) VALUES (:ID)"));
            st.setParam(QStringLiteral("ID"), m.mST_7007_PRODUCTID);
            st.execute();
        }
    } catch (const fb::Error& e) {
        if (e.sqlcode() != kUniqueKeyViolation)
            throw;
        return false;
    }
    return true;
}

int checkedNext(qint64 largest)
{
    if (largest >= std::numeric_limits<int>::max())
        throw std::overflow_error("running number beyond the integer range");
    return int(largest + 1);
}

} // namespace

std::unique_ptr<TMaterialsList> TMaterialsData::loadmaterials(int MID)
{
    auto liste = std::make_unique<TMaterialsList>();
    // The materials and their products' master rows in one snapshot.
    TNDM::SharedRead snapshot;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT * FROM ST_7000 WHERE ST_7001_MID = :MID ORDER BY ST_7002_MATRUN"));
        st.setParam(QStringLiteral("MID"), MID);
        bool anyProduct = false;
        kelpo::readRows(st, [&](const fb::Statement& st) {
            auto m = std::make_unique<TMaterialsData>();
            m->mST_7001_MID = MID;
            m->mST_7002_MATRUN = intOrZero(st, "ST_7002_MATRUN");
            fillCommon(*m, st, "ST_70");
            anyProduct = anyProduct || m->mST_7007_PRODUCTID != 0;
            m->mLfdnr = int(liste->size()) + 1;
            m->mNodeText = nodeText(m->mLfdnr, m->mST_7016_PRODNAME);
            liste->push_back(std::move(m));
        });
        // The master rows apart: joined, every material would carry the
        // master's wide columns, mostly empty.
        QHash<qint64, QStringList> masters;
        if (anyProduct) {
            // Found from the materials by the master's key: an IN over the
            // materials would visit every master row.
            QStringList columns;
            for (const QString& c : kMasterColumns)
                columns << QStringLiteral("b.") + c;
            TNDM::begin(st, QStringLiteral("SELECT %1 FROM ST_7000 s JOIN BAS_7100 b "
                                           "ON b.ST_7107_PRODUCTID = s.ST_7007_PRODUCTID WHERE s.ST_7001_MID = :MID")
                                .arg(columns.join(QStringLiteral(", "))));
            st.setParam(QStringLiteral("MID"), MID);
            const int id = kMasterColumns.indexOf(QStringLiteral("ST_7107_PRODUCTID"));
            kelpo::readRows(st, [&](const fb::Statement& st) {
                masters.insert(st.int64At(id), kelpo::masterRowValues(st, kMasterColumns));
            });
        }
        // A withdrawn product is shown with its withdrawal's code where its
        // row says less (a row of another series, one an older copy wrote).
        QHash<qint64, int> withdrawn;
        if (anyProduct) {
            TNDM::begin(st, QStringLiteral("SELECT DISTINCT w.WP_PRODUCTID, w.WP_CODE FROM ST_7000 s "
                                           "JOIN WITHDRAWN_PRODUCTS w ON w.WP_PRODUCTID = s.ST_7007_PRODUCTID "
                                           "WHERE s.ST_7001_MID = :MID AND w.WP_CODE > 0"));
            st.setParam(QStringLiteral("MID"), MID);
            kelpo::readRows(st, [&](const fb::Statement& st) { withdrawn.insert(st.int64At(0), st.value(1).toInt()); });
        }
        for (const auto& m : *liste) {
            const int code = withdrawn.value(m->mST_7007_PRODUCTID, 0);
            if (code > 0 && m->mST_7050_PROD_CODE < code)
                m->mST_7050_PROD_CODE = code;
            const auto found = masters.constFind(m->mST_7007_PRODUCTID);
            noteMasterRead(*m, found == masters.constEnd() ? std::nullopt : std::optional<QStringList>(*found));
        }
    });
    if (!ok)
        return nullptr;
    return liste;
}

QByteArray TMaterialsData::savedImage(const TMaterialsList& materials)
{
    return kelpo::rowsImage([&](const auto& add) {
        for (const auto& m : materials)
            if (!m->mST_7016_PRODNAME.isEmpty())
                add(materialValues(*m));
    });
}

bool TMaterialsData::savematerials(TMaterialsList& materials, QHash<qint64, qint64>* renumbered)
{
    fb::Statement& st = NDM->IBSQL2;
    QHash<qint64, qint64> moved;
    QHash<qint64, std::optional<QStringList>> written;   // master rows this save wrote, as stored
    bool ok = false;
    try {
        ok = guarded(st, [&] {
            if (materials.empty())
                throw std::invalid_argument("savematerials: no materials to save");
            // Every value is checked before anything is written.
            for (const auto& m : materials)
                if (!m->mST_7016_PRODNAME.isEmpty()) {
                    materialValues(*m);
                    masterValues(*m);
                }
            const int mid = materials.front()->mST_7001_MID;

            TNDM::begin(st, QStringLiteral("DELETE FROM ST_7000 WHERE ST_7001_MID = :MID"));
            st.setParam(QStringLiteral("MID"), mid);
            st.execute();

            // Ids this window made are taken first, products before their
            // ingredients: their master rows are inserted, never replaced, so
            // that an id another workstation of the user took meanwhile is
            // refused by the key and this material takes the user's next number.
            std::vector<TMaterialsData*> fresh;
            for (int ingredient : {0, 1})
                for (const auto& m : materials)
                    if (m->mNew && !m->mST_7016_PRODNAME.isEmpty() && (m->mST_7011_INGREDIENT != 0) == (ingredient != 0))
                        fresh.push_back(m.get());
            QHash<int, int> last;   // per user, the last number tried
            for (TMaterialsData* m : fresh) {
                for (int attempt = 0;; ++attempt) {
                    if (takeNewId(st, *m, mid))
                        break;
                    if (attempt >= 100)
                        throw fb::Error(QStringLiteral("No free product number was found for the new product."));
                    // Past every number of the list too: a new id names no
                    // other material of it.
                    const int user = m->mST_7004_IIDUSER;
                    int floor = last.value(user);
                    for (const auto& o : materials)
                        if (o->mST_7004_IIDUSER == user)
                            floor = std::max(floor, o->mST_7005_RUNMAT);
                    const int next = getnextRUNMAT(user, floor);
                    if (next <= 0)
                        throw fb::Error(QStringLiteral("The next product number could not be read."));
                    last[user] = next;
                    const qint64 before = m->mST_7007_PRODUCTID;
                    m->mST_7005_RUNMAT = next;
                    m->mST_7007_PRODUCTID = erstelle_ProductID(user, next);
                    for (auto& other : materials)
                        if (other->mST_7012_PARENT == before)
                            other->mST_7012_PARENT = m->mST_7007_PRODUCTID;
                    for (auto it = moved.begin(); it != moved.end(); ++it)
                        if (it.value() == before)
                            it.value() = m->mST_7007_PRODUCTID;
                    if (!moved.contains(before))
                        moved.insert(before, m->mST_7007_PRODUCTID);
                }
            }

            std::vector<Values> stored;
            std::vector<qint64> masterIds;                  // each product id once, in list order
            QHash<qint64, const TMaterialsData*> deciding;  // the last material of an id decides
            QSet<qint64> inserted;                          // new ids: their master row is in already
            for (const auto& m : materials) {
                if (m->mST_7016_PRODNAME.isEmpty())
                    continue;
                stored.push_back(materialValues(*m));
                const qint64 id = m->mST_7007_PRODUCTID;
                if (m->mNew)
                    inserted.insert(id);
                if (!deciding.contains(id))
                    masterIds.push_back(id);
                deciding[id] = m.get();
            }
            st.setSql(insertSql(QStringLiteral("ST_7000"), kMaterialColumns));
            kelpo::executeRows(st, stored);
            for (qint64 id : masterIds) {
                const TMaterialsData& m = *deciding.value(id);
                if (inserted.contains(id)) {
                    // A new id's row is the one inserted above, which a
                    // confidential product takes out again.
                    if (m.mST_7050_PROD_CODE != 0) {
                        st.setSql(QStringLiteral("DELETE FROM BAS_7100 WHERE ST_7107_PRODUCTID = :ID"));
                        st.setParam(QStringLiteral("ID"), id);
                        st.execute();
                        if (m.mST_7050_PROD_CODE > 0)
                            kelpo::recordWithdrawal(st, id, m.mST_7050_PROD_CODE);
                    }
                    written.insert(id, std::nullopt);
                } else if (writeMasterRow(st, m)) {
                    written.insert(id, std::nullopt);
                }
            }
            // What this window now holds as read: the rows as it stored them.
            for (auto it = written.begin(); it != written.end(); ++it)
                it.value() = storedMasterRow(st, it.key());
            TNDM::finish(st);
        });
    } catch (const kelpo::MasterRowChanged&) {
        // Rolled back whole; the list keeps what was typed. The caller says it.
        if (renumbered)
            *renumbered = moved;
        throw;
    }
    if (ok) {
        // Stored: from now on their master rows are this window's own.
        for (auto& m : materials) {
            if (m->mST_7016_PRODNAME.isEmpty())
                continue;
            m->mNew = false;
            if (written.contains(m->mST_7007_PRODUCTID))
                noteMasterRead(*m, written.value(m->mST_7007_PRODUCTID));
        }
    }
    if (renumbered)
        *renumbered = moved;
    return ok;
}

bool TMaterialsData::deletematerials(int MID, int ingredient, qint64 productid)
{
    fb::Statement& st = NDM->IBSQL2;
    return guarded(st, [&] {
        if (ingredient != 0) {
            TNDM::begin(st, QStringLiteral("DELETE FROM ST_7000 WHERE ST_7001_MID = :MID AND ST_7007_PRODUCTID = :ID"));
            st.setParam(QStringLiteral("ID"), productid);
        } else if (productid != 0) {
            TNDM::begin(st, QStringLiteral("DELETE FROM ST_7000 WHERE ST_7001_MID = :MID "
                                           "AND (ST_7007_PRODUCTID = :ID OR ST_7012_PARENT = :ID)"));
            st.setParam(QStringLiteral("ID"), productid);
        } else {
            TNDM::begin(st, QStringLiteral("DELETE FROM ST_7000 WHERE ST_7001_MID = :MID"));
        }
        st.setParam(QStringLiteral("MID"), MID);
        st.execute();
        TNDM::finish(st);
    });
}

void TMaterialsData::deletematerials(kelpo::WriteScope& scope, int MID, int ingredient, qint64 productid)
{
    QString sql = QStringLiteral("DELETE FROM ST_7000 WHERE ST_7001_MID = :MID");
    if (ingredient != 0)
        sql += QStringLiteral(" AND ST_7007_PRODUCTID = :ID");
    else if (productid != 0)
        sql += QStringLiteral(" AND (ST_7007_PRODUCTID = :ID OR ST_7012_PARENT = :ID)");
    fb::Statement& st = scope.statement(sql);
    st.setParam(QStringLiteral("MID"), MID);
    if (ingredient != 0 || productid != 0)
        st.setParam(QStringLiteral("ID"), productid);
    st.execute();
}

int TMaterialsData::getnextRUNMAT(int IIDUser, int runMat)
{
    qint64 largest = std::max(runMat, 0);
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        // Both tables hold the user's numbers: a product that left every
        // series lives on in the master under its id.
        TNDM::begin(st, QStringLiteral("SELECT (SELECT MAX(ST_7005_RUNMAT) FROM ST_7000 WHERE ST_7004_IIDUSER = :U), "
                                       "(SELECT MAX(ST_7105_RUNMAT) FROM BAS_7100 WHERE ST_7104_IIDUSER = :U) "
                                       "FROM RDB$DATABASE"));
        st.setParam(QStringLiteral("U"), IIDUser);
        st.execute();
        if (st.fetch())
            for (int i = 0; i < 2; ++i)
                if (!st.isNull(i))
                    largest = std::max<qint64>(largest, st.value(i).toLongLong());
        TNDM::finish(st);
    });
    if (!ok)
        return 0;
    return checkedNext(largest);
}

qint64 TMaterialsData::erstelle_ProductID(qint64 IIDUser, qint64 runmat)
{
    qint64 scaled = 0, id = 0;
    if (__builtin_mul_overflow(IIDUser, qint64(1000000), &scaled) || __builtin_add_overflow(scaled, runmat, &id))
        throw std::overflow_error("product id beyond the 64-bit range");
    return id;
}

int TMaterialsData::findNextMatRunNr(const TMaterialsList& liste)
{
    qint64 largest = 0;
    for (const auto& m : liste)
        if (m->mST_7007_PRODUCTID != 0)
            largest = std::max<qint64>(largest, m->mST_7002_MATRUN);
    return checkedNext(largest);
}

TMaterialsList& TMaterialsData::setSecret(int secretcode, qint64 produktcode, TMaterialsList& listeMaterial)
{
    for (auto& m : listeMaterial)
        if (m->mST_7012_PARENT == produktcode)
            m->mST_7050_PROD_CODE = secretcode;
    return listeMaterial;
}

TMaterialsList& TMaterialsData::setparent(qint64 newProductID, qint64 oldProductID, TMaterialsList& listeMaterial)
{
    // The numbers handed out here, per user, so that two ingredients never
    // share one; the list's own numbers count too, saved or not.
    QHash<int, int> last;
    for (const auto& m : listeMaterial)
        last[m->mST_7004_IIDUSER] = std::max(last.value(m->mST_7004_IIDUSER), m->mST_7005_RUNMAT);
    for (auto& m : listeMaterial) {
        if (m->mST_7012_PARENT != oldProductID)
            continue;
        const int user = m->mST_7004_IIDUSER;
        const int runmat = getnextRUNMAT(user, last.value(user));
        if (runmat == 0)
            break;   // the read failed and was reported
        last[user] = runmat;
        m->mST_7012_PARENT = newProductID;
        m->mST_7002_MATRUN = findNextMatRunNr(listeMaterial);
        m->mST_7005_RUNMAT = runmat;
        m->mST_7007_PRODUCTID = erstelle_ProductID(user, runmat);
        m->mNew = true;
    }
    return listeMaterial;
}

TMaterialsData* TMaterialsData::findmaterial(int lfdnr, const TMaterialsList& listeMaterial)
{
    return kelpo::firstWhere(listeMaterial, [&](const auto& m) { return m.mLfdnr == lfdnr; });
}

TMaterialsData* TMaterialsData::findmaterialbyMATRUN(int aMatRun, const TMaterialsList& listeMaterial)
{
    return kelpo::firstWhere(listeMaterial, [&](const auto& m) { return m.mST_7002_MATRUN == aMatRun; });
}

TMaterialsData* TMaterialsData::findparent(qint64 parent, const TMaterialsList& listeMaterial)
{
    return kelpo::firstWhere(listeMaterial, [&](const auto& m) { return m.mST_7007_PRODUCTID == parent; });
}

int TMaterialsData::findindex(int lfdnr, const TMaterialsList& listeMaterial)
{
    for (size_t i = 0; i < listeMaterial.size(); ++i)
        if (listeMaterial[i]->mLfdnr == lfdnr)
            return int(i);
    return int(listeMaterial.size());
}

bool TMaterialsData::pruefeobvorhanden(const TMaterialsList& liste, qint64 Produktid)
{
    return findparent(Produktid, liste) != nullptr;
}

TMaterialsList* TMaterialsData::addMaterial(TMaterialsList& liste, qint64 Produktid, int mid)
{
    TMaterialsList read;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT * FROM BAS_7100 WHERE ST_7107_PRODUCTID = :ID OR ST_7112_PARENT = :ID "
                                       "ORDER BY ST_7105_RUNMAT"));
        st.setParam(QStringLiteral("ID"), Produktid);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            auto m = std::make_unique<TMaterialsData>();
            // The master's codes come back as they went in: NULL stays absent.
            fillCommon(*m, st, "ST_71");
            noteMasterRead(*m, kelpo::masterRowValues(st, kMasterColumns));
            read.push_back(std::move(m));
        });
    });
    if (!ok)
        return nullptr;
    for (auto& m : read) {
        m->mST_7001_MID = mid;
        m->mST_7002_MATRUN = findNextMatRunNr(liste);
        m->mLfdnr = int(liste.size());
        m->mNodeText = nodeText(m->mLfdnr, m->mST_7016_PRODNAME);
        liste.push_back(std::move(m));
    }
    return &liste;
}

kelpo::TreeNode* TMaterialsData::findMaterialsNode(const kelpo::TreeModel& tree, const QString& nodetext)
{
    const QString wanted = kelpo::trimBlanks(nodetext);
    return tree.findLast([&](const kelpo::TreeNode& n) { return kelpo::trimBlanks(n.firstLine()) == wanted; });
}

QString TMaterialsData::getProNamebyNo(qint64 ProduktNo, const TMaterialsList& liste)
{
    const TMaterialsData* m = findparent(ProduktNo, liste);
    return m ? m->mST_7016_PRODNAME : QString();
}

qint64 TMaterialsData::getNobyName7100(const QString& ProduktName, int secret)
{
    qint64 id = 0;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT FIRST 1 ST_7107_PRODUCTID FROM BAS_7100 "
                                       "WHERE ST_7116_PRODNAME = :NAME AND ST_7150_PROD_CODE = :CODE"));
        st.setParam(QStringLiteral("NAME"), textOrNull(ProduktName));
        st.setParam(QStringLiteral("CODE"), secret);
        st.execute();
        if (st.fetch())
            id = st.isNull(0) ? 0 : st.value(0).toLongLong();
        TNDM::finish(st);
    });
    return ok ? id : 0;
}

bool TMaterialsData::pruefeobin7100(const QString& Prodname, int secret)
{
    bool found = false;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT FIRST 1 1 FROM BAS_7100 "
                                       "WHERE ST_7116_PRODNAME = :NAME AND ST_7150_PROD_CODE = :CODE"));
        st.setParam(QStringLiteral("NAME"), textOrNull(Prodname));
        st.setParam(QStringLiteral("CODE"), secret);
        st.execute();
        found = st.fetch();
        TNDM::finish(st);
    });
    return ok && found;
}
