/*
 * Builds and sizes the panel of one sample: its number, then columns for sampling point, device,
 * raw file, mask and loaded values. The constructor creates all child widgets, lays them out and
 * leaves the panel hidden. erzeugen then gives it its number, titles, height and widths, puts it
 * into the parent's layout and shows it. TW_PNVorgabe carries what the panels have in common, such
 * as the height derived from the number of samples. The helpers at the top give the columns,
 * labels and strips their common look.
 */
#include "timeseries/WMy_SampPN.h"

#include "controls/TRadioGroup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kColumn(241, 248, 254);
const QColor kSilver(192, 192, 192);
const QColor kYellow(255, 255, 0);
const QColor kNumber(166, 202, 240);

void paint(QWidget* w, const QColor& c)
{
    // A plain child widget does not fill its background by itself, so the colour shows only with
    // this switched on. An invalid colour switches it off and puts the application's window colour
    // back.
    w->setAutoFillBackground(c.isValid());
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c.isValid() ? c : QApplication::palette().color(QPalette::Window));
    w->setPalette(p);
}

QColor buttonFace()
{
    // Read from the palette at each call rather than kept as a constant like the colours above, so
    // it follows the application's current palette.
    return QApplication::palette().color(QPalette::Button);
}

QFrame* columnPanel(QWidget* parent, const char* name, const QColor& colour)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    paint(f, colour);
    // The column lambda in the constructor fetches this layout again and casts it to QVBoxLayout,
    // so the panel has to keep a layout of that type.
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    return f;
}

// Content labels are centred and wrap; those that fill or close a column
// keep a small margin.
QLabel* contentLabel(QWidget* parent, const char* name, const QColor& colour = QColor())
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setMargin(2);
    paint(l, colour);
    return l;
}

QLabel* titleLabel(QWidget* parent, const char* name)
{
    QLabel* l = contentLabel(parent, name, kSilver);
    // Overrides the margin contentLabel has set, leaving the whole fixed height to the text.
    l->setMargin(0);
    l->setFixedHeight(20);
    return l;
}

QFrame* strip(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    paint(f, buttonFace());
    f->setFixedHeight(20);
    auto* h = new QHBoxLayout(f);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    return f;
}

QToolButton* smallButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    // As high as the strip that holds it.
    b->setFixedSize(22, 20);
    return b;
}

} // namespace

void TW_PNVorgabe::setHeightPAR(int height)
{
    FHeightPAR = height;
    // Guards the division below; with no samples the height is worked out as for one.
    if (FAnzahl_Samp == 0)
        FAnzahl_Samp = 1;
    // The height is shared out evenly but kept between 100 and 160: 600 for 5 samples gives 120,
    // for 2 samples 160 instead of 300, and for 10 samples 100 instead of 60, so the panels
    // together may be higher than the area.
    FHeightPN = qBound(100, height / FAnzahl_Samp, 160);
}

TWMy_SampPN::TWMy_SampPN(QWidget* owner) : QFrame(owner), FLocImpRaw(std::make_unique<TImpDescData>())
{
    // Every child is created with a Qt parent, which deletes it, so the destructor has no widgets
    // to free. The object names repeat the member names.
    TxT_SID = contentLabel(this, "TxT_SID", kNumber);
    TxT_SID->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    TxT_SID->setMargin(0);

    PN_point = columnPanel(this, "PN_point", kColumn);
    LB_SAMP_Head = titleLabel(PN_point, "LB_SAMP_Head");
    LB_SAMP_Point = contentLabel(PN_point, "LB_SAMP_Point");
    LB_SAMP = contentLabel(PN_point, "LB_SAMP", buttonFace());
    LB_SAMP->setFixedHeight(40);

    PN_Device = columnPanel(this, "PN_Device", kColumn);
    LB_DEV_Head = titleLabel(PN_Device, "LB_DEV_Head");
    LB_DEV = contentLabel(PN_Device, "LB_DEV");
    LB_DEV_START = contentLabel(PN_Device, "LB_DEV_START", buttonFace());
    // Start and stop of the sampling take two lines.
    LB_DEV_START->setMargin(0);
    // Follows the label's font: with a line spacing of 15 the height is 2 * 15 + 2 = 32.
    LB_DEV_START->setFixedHeight(2 * LB_DEV_START->fontMetrics().lineSpacing() + 2);

    PN_file = columnPanel(this, "PN_file", kColumn);
    LB_FILE_Head = titleLabel(PN_file, "LB_FILE_Head");
    LB_file = contentLabel(PN_file, "LB_file");
    LB_file->setText(QStringLiteral("\n   - - -   "));
    PN_FILE_CMD = strip(PN_file, "PN_FILE_CMD");
    Bt_file = new QPushButton(QStringLiteral(" Raw File ..."), PN_FILE_CMD);
    Bt_file->setObjectName(QStringLiteral("Bt_file"));
    SB_Down_FILE = smallButton(PN_FILE_CMD, "SB_Down_FILE");
    SB_Delete_RAW_FILE = smallButton(PN_FILE_CMD, "SB_Delete_RAW_FILE");

    PN_MASK = columnPanel(this, "PN_MASK", kSilver);
    LB_MASK_Head = titleLabel(PN_MASK, "LB_MASK_Head");
    RG_MASK = new kelpo::TRadioGroup(PN_MASK);
    RG_MASK->setObjectName(QStringLiteral("RG_MASK"));
    // The only entry until the group is given other ones.
    RG_MASK->setItems({QStringLiteral("No Perform ")});
    PN_MASK_CMD = strip(PN_MASK, "PN_MASK_CMD");
    BT_OPTIONS = new QPushButton(QStringLiteral("Options"), PN_MASK_CMD);
    BT_OPTIONS->setObjectName(QStringLiteral("BT_OPTIONS"));
    SB_MASK_INFO = smallButton(PN_MASK_CMD, "SB_MASK_INFO");

    PN_LOAD = columnPanel(this, "PN_LOAD", QColor());
    LB_VAlue_Head = titleLabel(PN_LOAD, "LB_VAlue_Head");
    LB_LOAD_STAtus = contentLabel(PN_LOAD, "LB_LOAD_STAtus", kColumn);
    LB_LOAD_ANZ = contentLabel(PN_LOAD, "LB_LOAD_ANZ", kColumn);
    LB_LOAD_ANZ->setFixedHeight(25);
    // Load reports wrap in the room the mask column leaves them.
    for (QLabel* l : {LB_LOAD_STAtus, LB_LOAD_ANZ})
        l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());
    BT_SET_Value = new QPushButton(QStringLiteral("Set Value from Raw File ..."), PN_LOAD);
    BT_SET_Value->setObjectName(QStringLiteral("BT_SET_Value"));
    BT_SET_Value->setFixedHeight(25);

    // Column contents, top to bottom.
    auto column = [](QFrame* col, std::initializer_list<std::pair<QWidget*, int>> parts) {
        // The cast is unchecked and relies on columnPanel having made the layout. In each column
        // the one part with stretch 1 takes the height the others leave.
        auto* v = static_cast<QVBoxLayout*>(col->layout());
        for (const auto& [w, stretch] : parts)
            v->addWidget(w, stretch);
    };
    column(PN_point, {{LB_SAMP_Head, 0}, {LB_SAMP_Point, 1}, {LB_SAMP, 0}});
    column(PN_Device, {{LB_DEV_Head, 0}, {LB_DEV, 1}, {LB_DEV_START, 0}});
    PN_FILE_CMD->layout()->addWidget(Bt_file);
    PN_FILE_CMD->layout()->addWidget(SB_Down_FILE);
    PN_FILE_CMD->layout()->addWidget(SB_Delete_RAW_FILE);
    column(PN_file, {{LB_FILE_Head, 0}, {LB_file, 1}, {PN_FILE_CMD, 0}});
    PN_MASK_CMD->layout()->addWidget(BT_OPTIONS);
    PN_MASK_CMD->layout()->addWidget(SB_MASK_INFO);
    column(PN_MASK, {{LB_MASK_Head, 0}, {RG_MASK, 1}, {PN_MASK_CMD, 0}});
    column(PN_LOAD, {{LB_VAlue_Head, 0}, {LB_LOAD_STAtus, 1}, {LB_LOAD_ANZ, 0}, {BT_SET_Value, 0}});

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    row->addWidget(TxT_SID);
    for (QWidget* w : {static_cast<QWidget*>(PN_point), static_cast<QWidget*>(PN_Device),
                       static_cast<QWidget*>(PN_file), static_cast<QWidget*>(PN_MASK)})
        row->addWidget(w);
    // The only part of the row with a stretch, so it takes the width left over by the number and
    // the four columns, whose widths setScrollWidth fixes.
    row->addWidget(PN_LOAD, 1);
    fillFileHead();
    // Stays out of sight until erzeugen has filled and placed it.
    hide();
}

TWMy_SampPN::~TWMy_SampPN() = default;

void TWMy_SampPN::fillFileHead()
{
    // Yellow marks a sample whose raw file is not there yet, silver is the colour of the other
    // titles.
    paint(LB_FILE_Head, FDFileExist ? kSilver : kYellow);
}

void TWMy_SampPN::setDFileExist(bool on)
{
    FDFileExist = on;
    // Switching off only stores the flag; the title keeps its colour until fillFileHead runs
    // again, as it does in erzeugen.
    if (on)
        fillFileHead();
}

void TWMy_SampPN::setScrollWidth(int scrollWidth)
{
    const int w = columnWidth(scrollWidth);
    for (QFrame* col : {PN_point, PN_Device, PN_file})
        col->setFixedWidth(qMax(0, w));
    // The mask names in full where the import column can spare the room
    // (it keeps what its button needs); their tool tip names them anyway.
    const int spare = scrollWidth - 12 - TxT_SID->width() - 4 * qMax(0, w) - BT_SET_Value->minimumSizeHint().width();
    const int wanted = RG_MASK->sizeHint().width() + 6 - qMax(0, w);
    // The mask column starts as wide as the others and grows by what its entries want, as far as
    // there is room. With w = 150 and a size hint of 200, wanted is 56: a spare of 168 gives 206,
    // a spare of 18 gives 168, and a negative one leaves 150. The inner qMax also keeps the upper
    // bound of std::clamp from falling below the lower one. The width is worked out only here, so
    // new mask entries need another call.
    PN_MASK->setFixedWidth(qMax(0, w) + std::clamp(wanted, 0, qMax(0, spare)));
}

void TWMy_SampPN::erzeugen(int lfd, const TW_PNVorgabe& Vorgab, QWidget* paren, int scrollWidth)
{
    setObjectName(QStringLiteral("SAMPN") + QString::number(lfd));
    setProperty("tag", lfd);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(3);
    setFixedHeight(Vorgab.HeightPN());
    paint(this, QColor());

    TxT_SID->setText(QStringLiteral("  %1  ").arg(lfd));
    // Fixed before setScrollWidth, which subtracts this width from the room it shares out.
    TxT_SID->setFixedWidth(TxT_SID->fontMetrics().horizontalAdvance(TxT_SID->text()) + 4);
    setScrollWidth(scrollWidth);
    // The titles 0 to 4 belong to the columns from left to right.
    LB_SAMP_Head->setText(Vorgab.getPArtTitel(0));
    LB_DEV_Head->setText(Vorgab.getPArtTitel(1));
    LB_FILE_Head->setText(Vorgab.getPArtTitel(2));
    LB_MASK_Head->setText(Vorgab.getPArtTitel(3));
    LB_VAlue_Head->setText(Vorgab.getPArtTitel(4));
    fillFileHead();

    // Placed from the last sample to the first, each above the others.
    setParent(paren);
    // Always inserted at the top: calls for samples 3, 2 and 1 end up as 1, 2, 3 from top to
    // bottom. A parent with another kind of layout gets the panel as a plain child without a place
    // in the layout.
    if (auto* v = qobject_cast<QVBoxLayout*>(paren->layout()))
        v->insertWidget(0, this);
    // Needed because the constructor hid the panel, and changing the parent hides a widget as
    // well.
    show();
}
