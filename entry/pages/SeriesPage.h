#pragma once
// The series page (TS_0000): the number of the series, either the parts of
// a new number (E_year_institute, the prefix of year, institute and user,
// and XE_0001, the running number typed by the user) or the number of an
// opened series (XE_messserie).
#include "entry/pages/EntryPage.h"

class QLabel;
class QLineEdit;

namespace kelpo {

class TXEdit;

class SeriesPage : public EntryPage {
    Q_OBJECT
public:
    SeriesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent = nullptr);

    // A new series: status 'N', no number, the parts of a new number shown,
    // the page cleared and both trees reset.
    void newRecord(QObject* sender) override;
    void clear() override;

    QLabel* L_messserie;
    QLineEdit* E_year_institute;
    TXEdit* XE_0001;
    TXEdit* XE_messserie;
};

} // namespace kelpo
