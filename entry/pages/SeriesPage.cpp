#include "entry/pages/SeriesPage.h"

#include "controls/TXEdit.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace kelpo {

SeriesPage::SeriesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* grid = new QGridLayout(this);
    L_messserie = new QLabel(QStringLiteral("Measurement series"), this);
    L_messserie->setObjectName(QStringLiteral("L_messserie"));
    E_year_institute = new QLineEdit(this);
    E_year_institute->setObjectName(QStringLiteral("E_year_institute"));
    E_year_institute->setReadOnly(true);
    XE_0001 = new TXEdit(this);
    XE_0001->setObjectName(QStringLiteral("XE_0001"));
    XE_0001->setEing_Art(TXEdit::vInteger);
    XE_0001->setMaxLength(2);
    XE_messserie = new TXEdit(this);
    XE_messserie->setObjectName(QStringLiteral("XE_messserie"));
    XE_messserie->setEing_Art(TXEdit::vInteger);
    grid->addWidget(L_messserie, 0, 0);
    grid->addWidget(E_year_institute, 0, 1);
    grid->addWidget(XE_0001, 0, 2);
    grid->addWidget(XE_messserie, 0, 3);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(1, 1);
}

void SeriesPage::newRecord(QObject*)
{
    series().status = QLatin1Char('N');
    series().messserieNr.clear();
    E_year_institute->setVisible(true);
    XE_0001->setVisible(true);
    XE_messserie->setVisible(false);
    clear();
    XE_0001->setFocus();
    services().reset_trees();
}

void SeriesPage::clear()
{
    XE_messserie->clear();
    XE_0001->clear();
}

} // namespace kelpo
