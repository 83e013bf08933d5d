/*
 * Shows a modal box with a text, one of four pictures and one or two buttons, and turns the answer
 * into 1 or 2. The constructor builds the widgets once at a 100 percent design size, and each call
 * to meldung then refills the same box. It sets the text, captions, default button and picture,
 * scales the box to the window it serves, fits the height to the text and finally asks through the
 * messenger. Because the widgets are reused, a call has to reset whatever the previous one may
 * have changed.
 */
#include "controls/Meldung.h"

#include "controls/FormScaling.h"
#include "controls/WidgetMessenger.h"
#include "core/Uebersetzer.h"
#include "platform/Messenger.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <QPushButton>
#include <QStyle>

#include <cmath>

// Null until start-up sets it, so no box can be shown through it before that.
TF_meldung* F_meldung = nullptr;

namespace {

// The four pictures are created on the same rectangle and start hidden, so at most one may be
// shown at a time.
QLabel* makePicture(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(1, 1, 41, 43);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(parent->style()->standardIcon(icon).pixmap(32, 32));
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->hide();
    return l;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left,
                        QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, 4, 104, 28);
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

// The built-in captions stand in when group 90000 could not be loaded.
QString builtInCaption(int caption)
{
    switch (caption) {
    case 1: return QStringLiteral("Information");
    case 2: return QStringLiteral("Error");
    case 3: return QStringLiteral("Warning");
    case 4: return QStringLiteral("Question");
    default: return QString();
    }
}

const QString kOkCaption = QStringLiteral("&OK");
const QString kCancelCaption = QStringLiteral("Cancel");

// Null for an index outside the list, so a failed load (an empty list) needs no check of its own.
// The pointer leads into the list and must not be kept across a change to it.
const TListeUebersetzungen* entryOf(const TResultarray& list, int k)
{
    return (k >= 0 && k < list.size()) ? &list[k] : nullptr;
}

} // namespace

TF_meldung::TF_meldung(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_meldung"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(408, 140);
    setModal(true);
    QFont f(QStringLiteral("Arial"));
    // followFontOf measures against this size, so it has to match the pixel geometry below.
    f.setPointSizeF(kDesignPoints);
    setFont(f);
    QPalette pal = palette();
    // Window colours the box and Base the memo; with the same value the read-only text blends into
    // its surroundings.
    pal.setColor(QPalette::Window, QColor(241, 248, 254));
    pal.setColor(QPalette::Base, QColor(241, 248, 254));
    setPalette(pal);
    setAutoFillBackground(true);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(45, 8, 353, 63);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Image_info = makePicture(this, "Image_info", QStyle::SP_MessageBoxInformation);
    Image_error = makePicture(this, "Image_error", QStyle::SP_MessageBoxCritical);
    Image_warnung = makePicture(this, "Image_warnung", QStyle::SP_MessageBoxWarning);
    Image_frage = makePicture(this, "Image_frage", QStyle::SP_MessageBoxQuestion);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 140 - 36, 408, 36);

    // "OK" as in every other box of the program.
    cmdok = makeButton(Panel1, "cmdok", kOkCaption, 153, QStyle::SP_DialogApplyButton);
    QFont big = cmdok->font();
    big.setPointSize(12);
    cmdok->setFont(big);
    cmdCancel = makeButton(Panel1, "cmdCancel", kCancelCaption, 296,
                           QStyle::SP_DialogCancelButton);
    cmdCancel->hide();

    // These codes are the ones meldung returns, and reject() uses 2 as well.
    connect(cmdok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TF_meldung::fitTextHeight(const QString& text)
{
    // The box grows with its text, so that a few more lines show whole
    // instead of behind a scroll bar; only a very long text scrolls.
    const double scale = scalePercent_ / 100.0;
    // Both heights start from the design, not from the current size, so a short text after a long
    // one shrinks the box again.
    const int designMemo = qRound(63 * scale);
    const int designBox = qRound(140 * scale);
    const int margin = qRound(Memo1->document()->documentMargin());
    // Room for the vertical scroll bar is always set aside, so the measured wrapping stays right
    // if the bar appears.
    const int textWidth = Memo1->width() - 2 * margin - Memo1->verticalScrollBar()->sizeHint().width();
    const int needed = Memo1->fontMetrics()
                           .boundingRect(QRect(0, 0, std::max(textWidth, 50), 100000), Qt::TextWordWrap, text)
                           .height() +
                       2 * margin + 6;
    const int memo = std::clamp(needed, designMemo, qRound(480 * scale));
    Memo1->resize(Memo1->width(), memo);
    // The box grows by as much as the memo does. At 100 percent, a needed height of 103 makes the
    // memo 103 instead of 63 and the box 180 instead of 140, and the button panel moves to 144.
    setFixedSize(width(), designBox + memo - designMemo);
    Panel1->move(Panel1->x(), height() - Panel1->height());
}

void TF_meldung::followFontOf(const QWidget* window)
{
    if (!window)
        return;
    // The box is designed for 10 points; it grows with a larger window font
    // and never shrinks below its design.
    const double points = window->font().pointSizeF();
    // A font sized in pixels reports -1 points and so gets 100.
    const int wanted = points > kDesignPoints ? qRound(100.0 * points / kDesignPoints) : 100;
    // Small differences are skipped, so rounding does not rescale the box on call after call.
    if (std::abs(wanted - scalePercent_) < 3)
        return;
    // The widget already carries the earlier scaling, so only the ratio is applied: from 150 to
    // 125 percent is a step of 83.
    kelpo::scaleWidgetBy(this, qRound(100.0 * wanted / scalePercent_));
    scalePercent_ = wanted;
}

int TF_meldung::meldung(const QString& text, int butten, int butten1_cap, int butten2_cap,
                        int caption, bool secondIsDefault)
{
    QString shown = text;
    // The pairs go first; otherwise each "\r\n" would become two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Memo1->setPlainText(shown);

    // Every call sets both captions: a caption of an earlier question never
    // stands on a later box's button.
    const auto* first = butten1_cap > 0 ? entryOf(liste_uebersetzungen_80000, butten1_cap) : nullptr;
    cmdok->setText(first && !first->text.isEmpty() ? first->text : kOkCaption);
    const bool two = butten == 2;
    cmdCancel->setVisible(two);
    const auto* second = two && butten2_cap > 0 ? entryOf(liste_uebersetzungen_80000, butten2_cap) : nullptr;
    cmdCancel->setText(second && !second->text.isEmpty() ? second->text : kCancelCaption);

    const bool secondDefault = two && secondIsDefault;
    cmdCancel->setDefault(secondDefault);
    // The focus has to move along with the default, because a focused push button in a dialog
    // takes Enter itself. Without the second branch, Cancel could keep the focus from an earlier
    // question.
    if (secondDefault)
        cmdCancel->setFocus();
    else if (focusWidget() == cmdCancel)
        cmdok->setFocus();

    const auto* c = entryOf(liste_uebersetzungen_90000, caption);
    const QString windowCaption = c ? c->text : builtInCaption(caption);
    setWindowTitle(windowCaption);

    // A caption number outside 1 to 4 leaves all pictures hidden and the icon at None.
    Image_info->hide();
    Image_error->hide();
    Image_warnung->hide();
    Image_frage->hide();
    kelpo::MsgIcon icon = kelpo::MsgIcon::None;
    switch (caption) {
    case 1: Image_info->show(); icon = kelpo::MsgIcon::Information; break;
    case 2: Image_error->show(); icon = kelpo::MsgIcon::Error; break;
    case 3: Image_warnung->show(); icon = kelpo::MsgIcon::Warning; break;
    case 4: Image_frage->show(); icon = kelpo::MsgIcon::Question; break;
    default: break;
    }

    // Scaling comes before fitting, which relies on the new percentage, memo width and font.
    followFontOf(kelpo::WidgetMessenger::workingWindow(this));
    fitTextHeight(shown);

    QStringList buttons{cmdok->text()};
    if (two)
        buttons << cmdCancel->text();
    // The captions are passed in button order, so index 0 stands for cmdok.
    const int answer = kelpo::Messenger::instance().askWith(*this, icon, windowCaption, text, buttons);
    // The first button gives 1; the second one or a closed box gives 2.
    return answer == 0 ? 1 : 2;
}
