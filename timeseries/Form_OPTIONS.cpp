/*
 * Builds a small modal dialog in code: a coloured title bar with tool buttons above a group of
 * three column delimiters. Each showing runs FormShow, which clears the change flag and selects
 * the stored index. OK stores the selected index and raises the flag; Cancel leaves the index
 * alone. Both values outlive the showing, so a caller reads DELI_Change and DELI_Typ after the
 * dialog has closed.
 */
#include "timeseries/Form_OPTIONS.h"

#include "controls/TRadioGroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Null until instance() is first called, so callers should go through instance().
TForm_OPTIONS* Form_OPTIONS = nullptr;

namespace {

QLabel* captionPanel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    l->setMargin(4);
    return l;
}

} // namespace

TForm_OPTIONS::TForm_OPTIONS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_OPTIONS"));
    setWindowTitle(QStringLiteral("OPTIONS"));
    setModal(true);
    resize(455, 344);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* title = new QFrame(this);
    title->setObjectName(QStringLiteral("PN_title"));
    title->setAutoFillBackground(true);
    QPalette p = title->palette();
    p.setColor(QPalette::Window, QColor(144, 174, 210));
    title->setPalette(p);
    auto* h = new QHBoxLayout(title);
    h->setContentsMargins(4, 4, 4, 4);
    SB_OK_4000 = new QToolButton(title);
    SB_OK_4000->setObjectName(QStringLiteral("SB_OK_4000"));
    SB_OK_4000->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    SB_OK_4000->setToolTip(QStringLiteral("OK"));
    SB_loeschen = new QToolButton(title);
    SB_loeschen->setObjectName(QStringLiteral("SB_loeschen"));
    SB_loeschen->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    SB_loeschen->setToolTip(QStringLiteral("Cancel"));
    SB_help = new QToolButton(title);
    SB_help->setObjectName(QStringLiteral("SB_help"));
    SB_help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    h->addWidget(SB_OK_4000);
    h->addWidget(SB_loeschen);
    h->addStretch(1);
    h->addWidget(SB_help);
    v->addWidget(title);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->addWidget(captionPanel(this, QStringLiteral("DATA Load Options")));
    body->addWidget(captionPanel(this, QStringLiteral("DATA Delimiter of Columns ")));
    RG_DELI = new kelpo::TRadioGroup(this);
    RG_DELI->setObjectName(QStringLiteral("RG_DELI"));
    // The position of an item is the number kept in FDELI_Typ, so changing the order changes the
    // meaning of stored choices.
    RG_DELI->setItems({QStringLiteral("Tabulator   TAB"), QStringLiteral("Semicolon   ;"),
                       QStringLiteral("Pipe            |")});
    body->addWidget(RG_DELI);
    body->addStretch(1);
    v->addLayout(body, 1);

    connect(SB_OK_4000, &QToolButton::clicked, this, [this] { SB_OK_4000Click(); });
    connect(SB_loeschen, &QToolButton::clicked, this, [this] { SB_loeschenClick(); });
}

TForm_OPTIONS& TForm_OPTIONS::instance()
{
    // Made without a parent, so no other window's end deletes it.
    if (!Form_OPTIONS)
        Form_OPTIONS = new TForm_OPTIONS;
    return *Form_OPTIONS;
}

void TForm_OPTIONS::showEvent(QShowEvent* event)
{
    // Runs before the base class handles the event, so the selection is right when the dialog
    // appears.
    FormShow();
    QDialog::showEvent(event);
}

void TForm_OPTIONS::FormShow()
{
    // Every showing starts undecided: closed by its close box it changes nothing.
    FDELI_Change = false;
    RG_DELI->setItemIndex(FDELI_Typ);
}

void TForm_OPTIONS::SB_OK_4000Click()
{
    FDELI_Change = true;
    // With nothing selected the index is negative: the old choice stays, yet the showing counts as
    // confirmed.
    if (RG_DELI->ItemIndex() >= 0)
        FDELI_Typ = RG_DELI->ItemIndex();
    accept();
}

void TForm_OPTIONS::SB_loeschenClick()
{
    FDELI_Change = false;
    reject();
}
