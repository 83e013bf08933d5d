/*
 * Loads, saves and deletes the ST_5300 rows that belong to one MID, held in memory as groups of
 * lines sharing an ST_5305_AID. Loading turns rows into lines through fromRow, and saving turns
 * lines back through lineValues, which also feeds savedImage, so that the image is made of the
 * values a save would write. The deletes come in two forms: one begins and finishes its own work,
 * the other runs a statement from a WriteScope and does neither.
 */
#include "core/UsedMaterialData.h"

#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/WriteScope.h"

using namespace kelpo::rowvalues;

namespace {

// The insert in save_usedMaterial takes its columns from here and its values from lineValues, so
// both must keep the same order and length.
const QStringList kColumns{"ST_5301_MID",     "ST_5305_AID",         "ST_5307_PRO",         "ST_5308_SORT",
                           "ST_5310_USED_AS", "ST_5320_AMOUNT_USED", "ST_5321_AMOUNT_UNIT", "ST_5390_REMARK"};

std::unique_ptr<TUsedMaterialData> fromRow(const fb::Statement& st)
{
    auto u = std::make_unique<TUsedMaterialData>();
    u->mST_5301_MID = intOrZero(st, "ST_5301_MID");
    u->mST_5305_AID = intOrZero(st, "ST_5305_AID");
    const QVariant pro = st.value(QStringLiteral("ST_5307_PRO"));
    u->mST_5307_PRO = pro.isNull() ? 0 : pro.toLongLong();
    u->mST_5308_SORT = intOrZero(st, "ST_5308_SORT");
    u->mST_5310_USED_AS = codeOrMinusOne(st, "ST_5310_USED_AS");
    const QVariant amount = st.value(QStringLiteral("ST_5320_AMOUNT_USED"));
    // An absent amount gets its own marker rather than 0; lineValues writes NULL for a value that
    // hasAmount refuses.
    u->mST_5320_AMOUNT_USED = amount.isNull() ? TUsedMaterialData::noAmount() : amount.toDouble();
    u->mST_5321_AMOUNT_UNIT = codeOrMinusOne(st, "ST_5321_AMOUNT_UNIT");
    u->mST_5390_REMARK = text(st, "ST_5390_REMARK");
    return u;
}

QVariantList lineValues(const TUsedMaterialData& u)
{
    return {u.mST_5301_MID,
            u.mST_5305_AID,
            u.mST_5307_PRO,
            idOrNull(u.mST_5308_SORT),
            code(u.mST_5310_USED_AS),
            TUsedMaterialData::hasAmount(u.mST_5320_AMOUNT_USED) ? QVariant(u.mST_5320_AMOUNT_USED) : QVariant(),
            code(u.mST_5321_AMOUNT_UNIT),
            textOrNull(u.mST_5390_REMARK)};
}

} // namespace

QByteArray TUsedMaterialData::savedImage(const TUsedMaterialGroups& liste)
{
    return kelpo::rowsImage([&](const auto& add) {
        for (const auto& group : liste)
            if (group)
                for (const auto& u : *group)
                    add(lineValues(*u));
    });
}

std::unique_ptr<TUsedMaterialGroups> TUsedMaterialData::load_usedMaterial(int mid)
{
    auto groups = std::make_unique<TUsedMaterialGroups>();
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT * FROM ST_5300 WHERE ST_5301_MID = :MID "
                                       "ORDER BY ST_5305_AID, ST_5308_SORT"));
        st.setParam(QStringLiteral("MID"), mid);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            auto u = fromRow(st);
            // The order by ST_5305_AID puts the lines of a group next to each other, so comparing
            // with the last group is enough. AIDs 3, 3, 7 give two groups, with mLfdnr 1, 2, 1 and
            // mLfdnrGroup 1, 1, 2. A new group gets its first line in the same step, so front()
            // finds one.
            if (groups->empty() || groups->back()->front()->mST_5305_AID != u->mST_5305_AID)
                groups->push_back(std::make_unique<TUsedMaterialList>());
            TUsedMaterialList& group = *groups->back();
            u->mLfdnr = int(group.size()) + 1;
            u->mLfdnrGroup = int(groups->size());
            group.push_back(std::move(u));
        });
    });
    // Null means the load failed; a mid without rows gives an empty list of groups.
    if (!ok)
        return nullptr;
    return groups;
}

bool TUsedMaterialData::save_usedMaterial(const TUsedMaterialGroups& liste, int mid)
{
    fb::Statement& st = NDM->IBSQL2;
    return guarded(st, [&] {
        // All rows of mid go first, so lines dropped from liste vanish from the table and an empty
        // liste leaves none. The delete goes by mid but each insert by its line's own
        // mST_5301_MID, so the two have to agree.
        TNDM::begin(st, QStringLiteral("DELETE FROM ST_5300 WHERE ST_5301_MID = :MID"));
        st.setParam(QStringLiteral("MID"), mid);
        st.execute();
        st.setSql(insertSql(QStringLiteral("ST_5300"), kColumns));
        for (const auto& group : liste) {
            if (!group)
                continue;
            for (const auto& u : *group) {
                kelpo::executeRow(st, lineValues(*u));
            }
        }
        TNDM::finish(st);
    });
}

bool TUsedMaterialData::delete_usedmaterial(int mid, int aid)
{
    fb::Statement& st = NDM->IBSQL2;
    return guarded(st, [&] {
        // An aid of 0 stands for every group of the mid. AID is set only in this branch because
        // the other statement has no such parameter.
        if (aid != 0) {
            TNDM::begin(st, QStringLiteral("DELETE FROM ST_5300 WHERE ST_5301_MID = :MID AND ST_5305_AID = :AID"));
            st.setParam(QStringLiteral("AID"), aid);
        } else {
            TNDM::begin(st, QStringLiteral("DELETE FROM ST_5300 WHERE ST_5301_MID = :MID"));
        }
        st.setParam(QStringLiteral("MID"), mid);
        st.execute();
        TNDM::finish(st);
    });
}

bool TUsedMaterialData::delete_Material(qint64 nr, int mid)
{
    fb::Statement& st = NDM->IBSQL2;
    return guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("DELETE FROM ST_5300 WHERE ST_5301_MID = :MID AND ST_5307_PRO = :PRO"));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("PRO"), nr);
        st.execute();
        TNDM::finish(st);
    });
}

void TUsedMaterialData::delete_usedmaterial(kelpo::WriteScope& scope, int mid, int aid)
{
    fb::Statement& st = scope.statement(
        aid != 0 ? QStringLiteral("DELETE FROM ST_5300 WHERE ST_5301_MID = :MID AND ST_5305_AID = :AID")
                 : QStringLiteral("DELETE FROM ST_5300 WHERE ST_5301_MID = :MID"));
    st.setParam(QStringLiteral("MID"), mid);
    if (aid != 0)
        st.setParam(QStringLiteral("AID"), aid);
    st.execute();
}

void TUsedMaterialData::delete_Material(kelpo::WriteScope& scope, qint64 nr, int mid)
{
    fb::Statement& st = scope.statement(QStringLiteral("DELETE FROM ST_5300 WHERE ST_5301_MID = :MID AND ST_5307_PRO = :PRO"));
    st.setParam(QStringLiteral("MID"), mid);
    st.setParam(QStringLiteral("PRO"), nr);
    st.execute();
}

TUsedMaterialData* TUsedMaterialData::findmaterial(qint64 produktnumber, const TUsedMaterialList& listeusedMaterial)
{
    // The first match wins, and the list keeps ownership, so the pointer ends with its entry.
    for (const auto& u : listeusedMaterial)
        if (u->mST_5307_PRO == produktnumber)
            return u.get();
    return nullptr;
}

bool TUsedMaterialData::pruefeMaterial(qint64 nr, const TUsedMaterialList& liste)
{
    // True when nr is not in the list yet: with products 5 and 8, asking for 8 gives false and for
    // 9 true.
    return findmaterial(nr, liste) == nullptr;
}
