#pragma once
// What the user typed into the local controls of the measures on the RMM
// page, kept by each control's key (location, measure, control number), as
// the record cycles keep their records' input. The local controls are no
// record cycle of their own: the page reads them with their measure and
// stores them at the measure's commit. A control goes back only where its
// measure is listed on the page and its stored row still holds what was
// read in every field not typed (a control number comes back after a
// delete of the last one). A control added (by "Add to List" or the
// measure's commit, or chosen in the catalogue for that) is a new record.
#include "core/RMMClassesData.h"
#include "entry/pages/RecordInput.h"

namespace kelpo {

class RmmPage;

class LocalControlInput : public RecordInput {
public:
    explicit LocalControlInput(RmmPage& page) : page_(page) {}

    // The shown control's values before and after the form was read into
    // it: the fields that changed are noted on its key.
    void noteTyped(const TRMMClassesData& before, const TRMMClassesData& after);
    // A control added to its measure's list (`others`: the list before):
    // a new record, its catalogue entry and every value given.
    void noteNew(const TRMMClassesData& added, const TRMMClassesList& others);

    std::vector<TypedRecord> typedRecords(bool shownForm) const override;
    void forgetInput() override { typed_.clear(); }
    void markStored() override {}
    bool holds(const QString& key) const override;
    std::optional<QString> storedValue(const QString& key, int field) const override;
    bool sameAsRead(const TypedRecord& typed) override;
    std::vector<int> changedSinceRead(const TypedRecord& typed) const override;
    void showKey(const QString& key) override;
    bool putBack(const QString& key, const TypedField& f) override;
    QString putBackNew(const TypedRecord& typed) override;
    std::vector<TypedControl> putBackControls(const QString&, const std::vector<TypedControl>&, bool* put,
                                              bool* refused) override
    {
        *put = false;
        *refused = false;
        return {};
    }
    QString fieldCaption(int field) const override;
    QString shownText(int field, const QString& value) const override;
    QString controlCaption(const QString& name) const override { return name; }
    QString controlText(const QString&, const QString& value) const override { return value; }
    QString shownKey() const override;
    const QWidget* recordForm() const override;

    static QString keyOf(const TRMMClassesData& d);

private:
    static TypedRecord newRecord(const TRMMClassesData& c, const QString& measure, const TRMMClassesList& others);
    // The control of `key` as stored now, read with its measure; nullopt
    // when that measure is not listed on the page or the control is gone.
    std::optional<std::vector<QString>> stored(const QString& key) const;
    // The measure of `key` shown (read anew only when another one shows).
    bool showMeasure(const QString& key);

    RmmPage& page_;
    std::vector<TypedRecord> typed_;
};

} // namespace kelpo
