#include "entry/pages/RawDataPage.h"

#include "entry/pages/PageForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {

RawDataPage::RawDataPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                         QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);

    Panel23 = control<QFrame>(this, "Panel23");
    Panel23->setAutoFillBackground(true);
    QPalette p = Panel23->palette();
    p.setColor(QPalette::Window, QColor(144, 174, 210));
    Panel23->setPalette(p);
    auto* title = new QHBoxLayout(Panel23);
    L_11000_Messserie = makeLabel(Panel23, "L_11000_Messserie", QStringLiteral("Measurement series"), 0, true);
    L_Messerie = makeLabel(Panel23, "L_Messerie", QString(), 0, true);
    SB_OK_11000 = makeButton(Panel23, "SB_OK_11000", QStringLiteral("Save"), 80901);
    title->addWidget(L_11000_Messserie);
    title->addWidget(L_Messerie);
    title->addStretch(1);
    title->addWidget(SB_OK_11000);
    v->addWidget(Panel23);

    Scroll_SampPN_11000 = control<QScrollArea>(this, "Scroll_SampPN_11000");
    Scroll_SampPN_11000->setWidgetResizable(true);
    Scroll_SampPN_11000->setWidget(new QWidget(Scroll_SampPN_11000));
    v->addWidget(Scroll_SampPN_11000, 1);

    P_11000_Bottom = control<QFrame>(this, "P_11000_Bottom");
    P_11000_Bottom->setFixedHeight(8);
    v->addWidget(P_11000_Bottom);

    // Caption holders of the sample panels; never shown.
    PN_Labels = control<QFrame>(this, "PN_Labels");
    auto* h1 = new QHBoxLayout(PN_Labels);
    L_MASKCODE_80072 = makeLabel(PN_Labels, "L_MASKCODE_80072", QStringLiteral("Mask"), 80072, true);
    L_list = makeLabel(PN_Labels, "L_list", QStringLiteral("List"), 0, true);
    h1->addWidget(L_MASKCODE_80072);
    h1->addWidget(L_list);
    PN_Labels->hide();
    PN_LABELS1 = control<QFrame>(this, "PN_LABELS1");
    auto* h2 = new QHBoxLayout(PN_LABELS1);
    L_11003 = makeLabel(PN_LABELS1, "L_11003", QStringLiteral("Sample"), 11003, true);
    L_11004 = makeLabel(PN_LABELS1, "L_11004", QStringLiteral("Device"), 11004, true);
    L_11005 = makeLabel(PN_LABELS1, "L_11005", QStringLiteral("Raw data file"), 11005, true);
    L_11020 = makeLabel(PN_LABELS1, "L_11020", QStringLiteral("Import mask"), 11020, true);
    L_11030 = makeLabel(PN_LABELS1, "L_11030", QStringLiteral("Load status"), 11030, true);
    for (QLabel* l : {L_11003, L_11004, L_11005, L_11020, L_11030})
        h2->addWidget(l);
    PN_LABELS1->hide();
    v->addWidget(PN_Labels);
    v->addWidget(PN_LABELS1);
}

} // namespace kelpo
