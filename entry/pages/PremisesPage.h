#pragma once
// The premises page (TS_1000): the premises of the series, stepped through
// by their running number L_Betrieb_lfd (1-based; "0" for none shown).
#include "entry/pages/EntryPage.h"

class QLabel;

namespace kelpo {

class PremisesPage : public EntryPage {
    Q_OBJECT
public:
    PremisesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent = nullptr);

    // A new premise: status 'N', the page cleared, running number "1".
    void newRecord(QObject* sender) override;

    QLabel* L_Betrieb_lfd;
};

} // namespace kelpo
