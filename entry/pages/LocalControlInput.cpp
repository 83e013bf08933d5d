/*
 * Records what a user types into the local controls of a measure, compares it with what is stored,
 * and can put it back into the page. A control is known by a key of three numbers joined by
 * slashes, the first two naming its measure, and its fields by their position in valuesOf(). Input
 * already noted collects in typed_; typedRecords() adds what the open form holds to a copy of it.
 * The methods that put input back first bring the right measure on screen, then work through the
 * page's own lists and form, and so change what the page shows.
 */
#include "entry/pages/LocalControlInput.h"

#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "entry/ComboBox.h"
#include "core/RMMClassesData.h"
#include "core/RMMData.h"
#include "entry/TSeriesState.h"
#include "entry/pages/RmmPage.h"

#include <QPlainTextEdit>
#include <algorithm>

namespace kelpo {

namespace {

// The values of a control in a fixed order: its catalogue entry first
// (what makes it that control; never typed), then the fields of its form.
std::vector<QString> valuesOf(const TRMMClassesData& d)
{
    // The position here is the field number used by assign(), fieldCaption() and shownText(), so a
    // change of order must be made in all of them. Numbers become text so that all fields compare
    // alike.
    return {d.mST_4120_LC_CODE,
            d.mST_4170_REM,
            d.mST_4130_VOL_FLOW,
            d.mST_4144_OP_AIRFLOW,
            QString::number(d.mST_4131_UNIT),
            QString::number(d.mST_4141_EFF_VENT),
            QString::number(d.mST_4140_FILTER_YN),
            QString::number(d.mST_4135_RECIRC),
            d.mST_4142_FILTER_CLASS,
            d.mST_4143_FILTER_GROUP};
}

// Writes one value back by its position in valuesOf(). Field 0, the catalogue code, is left alone,
// as is a number out of range.
void assign(TRMMClassesData& d, int field, const QString& v)
{
    switch (field) {
    case 1: d.mST_4170_REM = v; break;
    case 2: d.mST_4130_VOL_FLOW = v; break;
    case 3: d.mST_4144_OP_AIRFLOW = v; break;
    case 4: d.mST_4131_UNIT = v.toInt(); break;
    case 5: d.mST_4141_EFF_VENT = v.toInt(); break;
    case 6: d.mST_4140_FILTER_YN = v.toInt(); break;
    case 7: d.mST_4135_RECIRC = v.toInt(); break;
    case 8: d.mST_4142_FILTER_CLASS = v; break;
    case 9: d.mST_4143_FILTER_GROUP = v; break;
    default: break;
    }
}

// The part of a control's key that names its measure: "12/3/2" gives "12/3". A measure's key comes
// back unchanged.
QString measureKeyOf(const QString& key)
{
    return key.section(QLatin1Char('/'), 0, 1);
}

// The control's number within its measure: "12/3/2" gives 2, and a key without a third part gives
// 0.
int numberOf(const QString& key)
{
    return key.section(QLatin1Char('/'), 2, 2).toInt();
}

// Later input into a control joins what was typed into it before; each
// field keeps the value it had when the input began.
void add(std::vector<TypedRecord>& into, TypedRecord t)
{
    for (TypedRecord& k : into) {
        if (k.key != t.key)
            continue;
        // Number and name follow the latest input, but `read`, `parent` and `list` stay as first
        // noted, and a record once new stays new.
        k.number = t.number;
        k.name = t.name;
        k.isNew = k.isNew || t.isNew;
        for (const TypedField& f : t.fields) {
            const auto it = std::find_if(k.fields.begin(), k.fields.end(),
                                         [&f](const TypedField& g) { return g.field == f.field; });
            // Only `typed` is replaced. A field noted as "100" to "120" and then as "120" to "150"
            // ends as "100" to "150".
            if (it != k.fields.end())
                it->typed = f.typed;
            else
                k.fields.push_back(f);
        }
        return;
    }
    into.push_back(std::move(t));
}

} // namespace

QString LocalControlInput::keyOf(const TRMMClassesData& d)
{
    return QString::number(d.mST_4103_LID) + QLatin1Char('/') + QString::number(d.mST_4104_LCID) +
           QLatin1Char('/') + QString::number(d.mST_4110_LC_ID_NO);
}

// A control not stored yet: its catalogue entry and every field that holds
// a value are its input; `others` the controls of its measure beside it.
TypedRecord LocalControlInput::newRecord(const TRMMClassesData& c, const QString& measure,
                                         const TRMMClassesList& others)
{
    TypedRecord t;
    // Without a measure there is no key to build, so it stays empty.
    t.key = measure.isEmpty() ? QString() : measure + QLatin1Char('/') + QString::number(c.mST_4110_LC_ID_NO);
    t.isNew = true;
    t.number = c.mLfdNr;
    t.noun = QStringLiteral("Local control");
    t.name = c.mST_4120_LC_CODE.trimmed();
    t.parent = measure;
    const std::vector<QString> values = valuesOf(c);
    // Empty text and "-1" count as not given. The index kept is the one in valuesOf(), which lets
    // putBackNew() assign the value again.
    for (int i = 0; i < int(values.size()); ++i)
        if (!values[i].isEmpty() && values[i] != QLatin1String("-1"))
            t.fields.push_back({i, QString(), values[i]});
    // The neighbours are kept with their values so that putBackNew() can tell whether the measure
    // is still as it was.
    for (const auto& o : others)
        t.list.push_back({keyOf(*o), valuesOf(*o), {}});
    return t;
}

void LocalControlInput::noteNew(const TRMMClassesData& added, const TRMMClassesList& others)
{
    add(typed_, newRecord(added, measureKeyOf(keyOf(added)), others));
}

// Notes the fields that differ between the two states, under the key of the earlier one. Equal
// states leave no record.
void LocalControlInput::noteTyped(const TRMMClassesData& before, const TRMMClassesData& after)
{
    const std::vector<QString> was = valuesOf(before);
    const std::vector<QString> now = valuesOf(after);
    TypedRecord t;
    t.key = keyOf(before);
    t.number = before.mLfdNr;
    t.noun = QStringLiteral("Local control");
    t.name = before.mST_4120_LC_CODE.trimmed();
    // Starts at 1 because the catalogue code at 0 is not typed.
    for (int i = 1; i < int(now.size()); ++i)
        if (now[i] != was[i])
            t.fields.push_back({i, was[i], now[i]});
    if (t.fields.empty())
        return;
    t.read = was;
    add(typed_, std::move(t));
}

std::vector<TypedRecord> LocalControlInput::typedRecords(bool shownForm) const
{
    // Works on a copy, so asking again while the form is open does not pile up half-finished input
    // in typed_.
    std::vector<TypedRecord> out = typed_;
    const TRMMClassesData* shown = page_.shownControl();
    if (shownForm && !shown) {
        // A catalogue entry chosen for a control that "Add to List" or the
        // measure's commit adds: a new control.
        const TSeriesState& s = page_.series();
        const int entry = page_.CB_RMM_Titel->currentIndex();
        // An entry whose code the measure already has is not a new control and gives no record.
        if (entry >= 0 && entry < int(s.liste_RMM.size()) &&
            !TRMMClassesData::findcode(s.liste_RMMClasses, s.liste_RMM[entry]->mRMM_CODE)) {
            TRMMClassesData c;
            page_.readLocalFields(c);
            c.mST_4120_LC_CODE = s.liste_RMM[entry]->mRMM_CODE;
            // Numbered as the next in the list: with two controls present it is 3.
            c.mLfdNr = int(s.liste_RMMClasses.size()) + 1;
            c.mST_4110_LC_ID_NO = TRMMClassesData::getNextNo(s.liste_RMMClasses);
            add(out, newRecord(c, page_.shownMeasureKey(), s.liste_RMMClasses));
        }
        return out;
    }
    if (!shownForm || !shown)
        return out;
    // Starts from the shown control, so a value the form does not supply stays equal and is not
    // taken for input.
    TRMMClassesData read = *shown;
    page_.readLocalFields(read);
    const std::vector<QString> was = valuesOf(*shown);
    const std::vector<QString> now = valuesOf(read);
    TypedRecord t;
    t.key = keyOf(*shown);
    t.number = shown->mLfdNr;
    t.noun = QStringLiteral("Local control");
    t.name = shown->mST_4120_LC_CODE.trimmed();
    for (int i = 1; i < int(now.size()); ++i)
        if (now[i] != was[i])
            t.fields.push_back({i, was[i], now[i]});
    if (t.fields.empty())
        return out;
    // A control typed into before keeps what was read then.
    const auto it = std::find_if(out.begin(), out.end(), [&t](const TypedRecord& k) { return k.key == t.key; });
    // `was` may already contain input noted earlier, so the first values read take precedence over
    // it.
    t.read = it != out.end() ? it->read : was;
    if (it != out.end())
        for (TypedField& f : t.fields)
            for (const TypedField& g : it->fields)
                if (g.field == f.field)
                    f.before = g.before;
    add(out, std::move(t));
    return out;
}

// Loads the measure's controls anew instead of using the page's list, which may carry input not
// yet stored. Gives nothing when the series no longer lists the measure, the load fails or the
// control is not among those loaded.
std::optional<std::vector<QString>> LocalControlInput::stored(const QString& key) const
{
    const TSeriesState& s = page_.series();
    const QString measure = measureKeyOf(key);
    const bool listed = std::any_of(s.liste_RMMObject.begin(), s.liste_RMMObject.end(), [&](const auto& m) {
        return QString::number(m->mST_4003_LID) + QLatin1Char('/') + QString::number(m->mST_4004_LCID) == measure;
    });
    if (!listed)
        return std::nullopt;
    auto controls = TRMMClassesData::load_RMM(s.messserieNr.toInt(), key.section(QLatin1Char('/'), 0, 0).toInt(),
                                              key.section(QLatin1Char('/'), 1, 1).toInt());
    if (!controls)
        return std::nullopt;
    for (const auto& c : *controls)
        if (c->mST_4110_LC_ID_NO == numberOf(key))
            return valuesOf(*c);
    return std::nullopt;
}

// False also when the controls could not be loaded.
bool LocalControlInput::holds(const QString& key) const
{
    return stored(key).has_value();
}

std::optional<QString> LocalControlInput::storedValue(const QString& key, int field) const
{
    const auto values = stored(key);
    if (!values || field < 0 || field >= int(values->size()))
        return std::nullopt;
    return (*values)[field];
}

bool LocalControlInput::sameAsRead(const TypedRecord& typed)
{
    const auto values = stored(typed.key);
    // The size test matters: changedSinceRead() compares only the positions both sides have, so a
    // record without read values would otherwise pass as unchanged.
    return values && typed.read.size() == values->size() && changedSinceRead(typed).empty();
}

// Gives the numbers of the fields whose stored value differs from the one read. The result is also
// empty when nothing is stored, so empty alone does not mean unchanged.
std::vector<int> LocalControlInput::changedSinceRead(const TypedRecord& typed) const
{
    std::vector<int> out;
    const auto values = stored(typed.key);
    if (!values)
        return out;
    for (int i = 0; i < int(values->size()) && i < int(typed.read.size()); ++i)
        if ((*values)[i] != typed.read[i])
            out.push_back(i);
    return out;
}

// Switches the page only if another measure is shown, then checks which one is really there.
// Callers search the page's control list next and must stop on false.
bool LocalControlInput::showMeasure(const QString& key)
{
    const QString measure = measureKeyOf(key);
    if (page_.cycle.shownKey() != measure)
        page_.cycle.showKey(measure);
    return page_.cycle.shownKey() == measure;
}

void LocalControlInput::showKey(const QString& key)
{
    if (!showMeasure(key))
        return;
    for (const auto& c : page_.series().liste_RMMClasses)
        if (c->mST_4110_LC_ID_NO == numberOf(key)) {
            page_.PC_4000->setCurrentWidget(page_.Tab_4100_localcontrol);
            page_.zeige_4100(*c);
        }
}

bool LocalControlInput::putBack(const QString& key, const TypedField& f)
{
    // Field 0 is refused, since another catalogue code would make it another control.
    if (f.field < 1 || !showMeasure(key))
        return false;
    for (const auto& c : page_.series().liste_RMMClasses) {
        if (c->mST_4110_LC_ID_NO != numberOf(key))
            continue;
        TypedRecord t;
        t.key = key;
        t.number = c->mLfdNr;
        t.noun = QStringLiteral("Local control");
        t.name = c->mST_4120_LC_CODE.trimmed();
        // Taken before assign() changes the control in the page's list; afterwards the old value
        // would be lost.
        t.read = valuesOf(*c);
        assign(*c, f.field, f.typed);
        t.fields.push_back(f);
        add(typed_, std::move(t));
        // Shown with the value, so that the measure's commit stores it.
        page_.PC_4000->setCurrentWidget(page_.Tab_4100_localcontrol);
        page_.zeige_4100(*c);
        return true;
    }
    return false;
}

// Adds a new control again and returns the key it received, which may differ from the one in the
// record. An empty result means it was not added.
QString LocalControlInput::putBackNew(const TypedRecord& typed)
{
    if (!typed.isNew || typed.parent.isEmpty() || !showMeasure(typed.parent))
        return {};
    TSeriesState& s = page_.series();
    // The measure's controls are the ones it had when this one was added.
    const TRMMClassesList& now = s.liste_RMMClasses;
    // Equal counts, together with finding each noted neighbour below, rule out controls added,
    // removed or altered since.
    if (now.size() != typed.list.size())
        return {};
    for (const ReadRow& read : typed.list) {
        const auto it = std::find_if(now.begin(), now.end(), [&](const auto& c) { return keyOf(*c) == read.key; });
        if (it == now.end() || valuesOf(**it) != read.values)
            return {};
    }
    TRMMClassesData c;
    // -1 marks a number as not given. newRecord() left such fields out, so they must start at -1
    // here to come back the same.
    c.mST_4131_UNIT = c.mST_4135_RECIRC = c.mST_4140_FILTER_YN = c.mST_4141_EFF_VENT = -1;
    QString code;
    for (const TypedField& f : typed.fields) {
        if (f.field == 0)
            code = f.typed;
        else
            assign(c, f.field, f.typed);
    }
    // Stops if the catalogue does not list the code or the measure already has a control with it.
    const int entry = TRMM::getIndexfromList(s.liste_RMM, code);
    if (entry < 0 || TRMMClassesData::findcode(now, code))
        return {};
    // As the user added it: the catalogue entry chosen, its values given,
    // "Add to List".
    page_.PC_4000->setCurrentWidget(page_.Tab_4100_localcontrol);
    page_.CB_RMM_Titel->setCurrentIndex(entry);
    page_.CB_RMM_TitelSelect();
    // Comes after the entry is selected, so that these values are the last put into the form
    // before the click adds the control.
    page_.showLocalFields(c);
    page_.SB_AddLocalControlClick(page_.SB_AddLocalControl);
    // Looked up by code in the list, as the key is known only once the control has been added.
    const TRMMClassesData* added = TRMMClassesData::findcode(s.liste_RMMClasses, code);
    return added ? keyOf(*added) : QString();
}

QString LocalControlInput::fieldCaption(int field) const
{
    // In the order of valuesOf(), so that a field number picks its own widget.
    const QWidget* widgets[] = {page_.CB_RMM_Titel, page_.M_4170, page_.XE_4130, page_.XE_4144, page_.CB_4131,
                                page_.CB_4141,     page_.RG_4140, page_.RG_4135, page_.CB_4142, page_.CB_4143};
    if (field < 0 || field >= int(std::size(widgets)))
        return QString();
    return EntryPage::fieldCaption(widgets[field]);
}

QString LocalControlInput::shownText(int field, const QString& value) const
{
    switch (field) {
    case 0:
        // The catalogue entry as the catalogue box lists it.
        for (const auto& entry : page_.series().liste_RMM)
            if (entry->mRMM_CODE == value)
                return entry->mRMM_CODE.trimmed() + QLatin1Char(' ') + entry->mRMM_TITEL.trimmed();
        return value;
    // Fields 4 to 7 hold code numbers and are shown through the code list of their own box or
    // radio group; the other texts are shown as they are.
    case 4: return page_.codes4131.textOfCode(value);
    case 5: return page_.codes4141.textOfCode(value);
    case 6: return page_.codes4140.textOfCode(value);
    case 7: return page_.codes4135.textOfCode(value);
    default: return value;
    }
}

QString LocalControlInput::shownKey() const
{
    // Empty when the form shows no control of the list, as while a new one is being entered.
    const TRMMClassesData* shown = page_.shownControl();
    return shown ? keyOf(*shown) : QString();
}

const QWidget* LocalControlInput::recordForm() const
{
    return page_.Tab_4100_localcontrol;
}

} // namespace kelpo
