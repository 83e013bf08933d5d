#include "entry/pages/PremisesPage.h"

#include "entry/TSeriesState.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelpo {

PremisesPage::PremisesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                           QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);
    L_Betrieb_lfd = new QLabel(QStringLiteral("0"), this);
    L_Betrieb_lfd->setObjectName(QStringLiteral("L_Betrieb_lfd"));
    v->addWidget(L_Betrieb_lfd);
    v->addStretch(1);
}

void PremisesPage::newRecord(QObject*)
{
    series().status = QLatin1Char('N');
    clear();
    L_Betrieb_lfd->setText(QStringLiteral("1"));
}

} // namespace kelpo
