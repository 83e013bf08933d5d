/*
 * Shows the rows of a lookup query in a modal window and lets the user pick, search, sort or type
 * ranges. The query object q_ does the work: the handlers for search, reset, sorting and other
 * rows call one of its steps and then FieldSettingsApplied(), which gives the grid the dataset now
 * shown and renews the status line and buttons. The layout is worked out in the constructor from
 * the font and the monitor, without Qt layouts. After ShowModal() the choice is read through
 * SelectedRows() and RangeInput().
 */
#include "controls/LookupDialog.h"

#include "core/LookupTexts.h"

#include "controls/IBQueryModel.h"
#include "controls/TVKODBGrid.h"
#include "controls/TXEdit.h"
#include "platform/FbError.h"
#include "platform/Messenger.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cfenv>
#include <cmath>

namespace kelpo {

namespace {

constexpr int kStatusHeight = 24;

int mulDiv(int a, int b, int c)
{
    return int(std::lround(double(a) * b / c));
}

// A handle of 0, or one that belongs to no widget of this program, falls back to the active
// window; with none active the dialog gets no owner. The handle of a child widget leads to its
// top-level window.
QWidget* ownerWindow(quintptr handle)
{
    QWidget* w = handle ? QWidget::find(WId(handle)) : nullptr;
    if (!w)
        w = QApplication::activeWindow();
    return w ? w->window() : nullptr;
}

QRect monitorOf(QWidget* w)
{
    QScreen* s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 800, 600);
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const TDialogMetrics& m,
                        int left, int top)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(left, top, m.buttonWidth, m.buttonHeight);
    return b;
}

// Goes by the dialog's present size, so that has to be set first. A dialog 1000 wide on a monitor
// 1920 wide that starts at x 1920 lands at 1920 + 460 = 2380.
void centre(QWidget* dialog, QWidget* owner)
{
    const QRect mon = monitorOf(owner);
    dialog->move(mon.x() + (mon.width() - dialog->width()) / 2, mon.y() + (mon.height() - dialog->height()) / 2);
}

// The complete text of a long field: a caption-less window half the size
// of the monitor with the text in a disabled memo; Escape closes it.
void showFullText(QWidget* parent, const QString& text)
{
    QDialog d(parent, Qt::Dialog | Qt::CustomizeWindowHint);
    d.setObjectName(QStringLiteral("FullText"));
    const QRect mon = monitorOf(parent);
    d.setFixedSize(mon.width() / 2, mon.height() / 2);
    centre(&d, parent);
    auto* cancel = new QPushButton(LookupTexts::current().cancel, &d);
    cancel->setObjectName(QStringLiteral("cmdcancel"));
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    auto* memo = new QPlainTextEdit(&d);
    memo->setObjectName(QStringLiteral("FMemo"));
    memo->setPlainText(text);
    memo->setEnabled(false);
    memo->setGeometry(0, 0, d.width(), d.height());
    cancel->lower();
    d.exec();
}

} // namespace

// The factory hands the dialog out as an ILookupDialog, and the unique_ptr passes its ownership to
// the caller.
void installLookupDialog()
{
    TIBLookupQuery::setDialogFactory([](TIBLookupQuery& q) -> std::unique_ptr<ILookupDialog> {
        return std::make_unique<TLookupDialog>(q);
    });
}

// Measures in dialog units: a quarter of the mean letter width across, an eighth of the font
// height down. With w = 7 and h = 16, margin is 8 * 7 / 4 = 14, buttonWidth 96, lineGap 10 and
// buttonHeight 28.
TDialogMetrics TDialogMetrics::of(const QFont& font)
{
    const QFontMetrics fm(font);
    TDialogMetrics m;
    m.w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    m.h = fm.height();
    // QFontInfo tells the pixel size really used; QFont::pixelSize() is -1 for a font set in
    // points.
    m.fontHeight = std::abs(QFontInfo(font).pixelSize());
    m.margin = mulDiv(8, m.w, 4);
    m.topMargin = mulDiv(8, m.h, 8);
    m.gap = mulDiv(10, m.w, 4);
    m.lineGap = mulDiv(5, m.h, 8);
    m.buttonWidth = mulDiv(55, m.w, 4);
    m.buttonHeight = mulDiv(14, m.h, 8);
    m.smallGap = mulDiv(4, m.w, 4);
    return m;
}

// ---------------------------------------------------------------------------

TTextForm::TTextForm(QWidget* parent, const QString& caption) : QDialog(parent)
{
    // The window is laid out by hand from top to bottom: the panel with the text, the search
    // kinds, the buttons and the status line. The caller reads FText and FSuchArt after exec().
    setObjectName(QStringLiteral("TTextForm"));
    setWindowTitle(caption);
    const TDialogMetrics m = TDialogMetrics::of(font());
    const int fh = m.fontHeight;
    const int cw = int(std::lrint(0.6 * monitorOf(parent).width()));

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const int panelWidth = cw - 2 * m.margin;
    const int panelHeight = 2 * fh + 2 * m.lineGap;
    panel->setGeometry(m.margin, m.topMargin, panelWidth, panelHeight);
    const LookupTexts texts = LookupTexts::current();
    auto* label = new QLabel(texts.characters, panel);
    label->adjustSize();
    label->move(m.gap, fh / 2 + m.lineGap);
    FText = new QLineEdit(panel);
    FText->setObjectName(QStringLiteral("FText"));
    FText->setGeometry(2 * m.gap + label->width(), m.lineGap, panelWidth - 3 * m.gap - label->width(), 2 * fh);

    // searchClicked() casts the chosen index to TSearchKind, so the names must come in the order
    // of that enum.
    FSuchArt = new TRadioGroup(texts.searchKind, TIBLookupQuery::SearchKindNames(), this);
    FSuchArt->setObjectName(QStringLiteral("FSuchArt"));
    FSuchArt->setItemIndex(0);
    const int groupHeight = 7 * fh;
    FSuchArt->setGeometry(m.margin, m.topMargin + panelHeight + m.lineGap, panelWidth, groupHeight);

    const int buttonTop = 3 * m.lineGap + panelHeight + groupHeight;
    auto* ok = makeButton(this, QStringLiteral("cmdok"), QStringLiteral("&OK"), m,
                          cw - m.margin - 2 * m.buttonWidth - m.smallGap, buttonTop);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = makeButton(this, QStringLiteral("cmdcancel"), texts.cancel, m,
                              cw - m.margin - m.buttonWidth, buttonTop);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const int statusHeight = 2 * fh;
    const int ch = 4 * m.lineGap + panelHeight + groupHeight + statusHeight + m.buttonHeight;
    auto* status = new QLabel(texts.enterCharacters, this);
    status->setObjectName(QStringLiteral("status"));
    status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->setGeometry(0, ch - statusHeight, cw, statusHeight);
    setFixedSize(cw, ch);
    centre(this, parent);
    FText->setFocus();
}

// Returns the position in labels, or -1 when cancelled. The first label is chosen from the start,
// so OK has an answer without a further click.
int chooseField(QWidget* parent, const QStringList& labels)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("FieldChooser"));
    const LookupTexts texts = LookupTexts::current();
    d.setWindowTitle(texts.availableFields);
    const TDialogMetrics m = TDialogMetrics::of(d.font());
    auto* group = new TRadioGroup(QString(), labels, &d);
    group->setObjectName(QStringLiteral("FFelder"));
    group->setItemIndex(0);
    // Two font heights for each label and one more: 3 labels at 13 pixels make 7 * 13 = 91.
    const int groupHeight = (2 * int(labels.size()) + 1) * m.fontHeight;
    const int cw = 2 * m.buttonWidth + 2 * m.margin + m.gap;
    const int ch = groupHeight + m.lineGap + m.topMargin + m.buttonHeight;
    group->setGeometry(0, 0, cw, groupHeight);
    const int top = ch - m.topMargin - m.buttonHeight;
    auto* ok = makeButton(&d, QStringLiteral("cmdok"), QStringLiteral("&OK"), m, m.margin, top);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    auto* cancel = makeButton(&d, QStringLiteral("cmdcancel"), texts.cancel, m,
                              m.margin + m.buttonWidth + m.gap, top);
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    d.setFixedSize(cw, ch);
    centre(&d, parent);
    if (d.exec() != QDialog::Accepted)
        return -1;
    return group->ItemIndex();
}

// The one field of `fields` (positions in ds), or the one the user picks by
// its label when there are several; -1 when the choice is cancelled.
int pickField(QWidget* parent, TIBQuery& ds, const QList<int>& fields)
{
    // fields must not be empty; both callers return before that.
    if (fields.size() == 1)
        return fields.first();
    QStringList labels;
    for (int f : fields)
        labels << ds.Field(f).DisplayLabel;
    const int k = chooseField(parent, labels);
    // k counts within fields, the result within the dataset: for fields 2, 5, 7 the second label
    // gives k = 1 and so 5.
    return k < 0 ? -1 : fields[k];
}

// ---------------------------------------------------------------------------

TLookupDialog::TLookupDialog(TIBLookupQuery& query) : QDialog(ownerWindow(query.AppHandle())), q_(query)
{
    QWidget* owner = parentWidget();
    setObjectName(QStringLiteral("FGridForm"));
    setWindowTitle(q_.Caption);
    setModal(true);
    // The font has to be set before m_ is measured, because the whole layout below uses m_.
    setFont(owner ? owner->font() : QApplication::font());
    m_ = TDialogMetrics::of(font());

    const QRect mon = monitorOf(owner);
    // The division comes first and drops the rest: 1366 / 10 * 9 is 136 * 9 = 1224. A MaxWidth or
    // MaxHeight below 1 sets no limit.
    int cw = mon.width() / 10 * 9;
    if (q_.MaxWidth >= 1)
        cw = std::min(cw, q_.MaxWidth);
    int ch = mon.height() / 4 * 3;
    if (q_.MaxHeight >= 1)
        ch = std::min(ch, q_.MaxHeight);
    setFixedSize(cw, ch);
    centre(this, owner);

    const bool range = q_.GetBereich || q_.GetGruppe;
    const bool hint = !q_.Hinweis.isEmpty();
    // Lines under the grid: the buttons, and if wanted the range input and the hint. Each takes a
    // button height, with a line gap above and below it, so 2 lines cost 3 gaps and 2 button
    // heights; the hint's true height replaces its share further down.
    const int rows = 1 + (range ? 1 : 0) + (hint ? 1 : 0);

    model_ = new TIBQueryModel(this);
    model_->setObjectName(QStringLiteral("LUDataSource"));

    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setSizeGripEnabled(false);
    status_->setGeometry(0, ch - kStatusHeight, cw, kStatusHeight);
    status_->showMessage(q_.StatusText(false));

    grid_ = new TVKODBGrid(this);
    grid_->setObjectName(QStringLiteral("LUGrid"));
    const int gridWidth = cw - 2 * m_.margin;
    int gridHeight = ch - kStatusHeight - (rows + 1) * m_.lineGap - m_.topMargin - rows * m_.buttonHeight;
    grid_->setReadOnly(true);
    grid_->DefaultDrawing = false;
    grid_->setMinRowHeightGrid(q_.MinRowHeight);
    TDBGridOptions options = dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                             dgRowSelect | dgAlwaysShowSelection | dgTitleClick;
    if (q_.MultiSelect)
        options |= dgMultiSelect;
    grid_->setOptions(options);
    grid_->setIndicatorCheckBox(q_.MultiSelect && q_.UseCheckBox);
    connect(grid_, &TVKOCustomDBGrid::OnDblClick, this, [this] { okClicked(); });
    connect(grid_, &TVKOCustomDBGrid::OnTitleClick, this, [this](int c) { titleClicked(c); });
    // Keeps the dataset's current record on the grid's row, which showFullTextChoice() relies on.
    // The model has no dataset until FieldSettingsApplied() runs.
    connect(grid_, &TVKOCustomDBGrid::CurrentRowChanged, this, [this](int row) {
        if (model_->DataSet())
            model_->DataSet()->setRecNo(row);
    });
    grid_->OnMouseMove = [this](QObject* sender, Qt::KeyboardModifiers shift, int x, int y) {
        grid_->KRVMouseMove(sender, shift, x, y);
        const TGridCell c = grid_->MouseCoord(x, y);
        // Row 0 holds the titles and column 0 the indicator, so the hand shows only over a caption
        // that can be clicked.
        if (c.Y == 0 && c.X >= 1)
            grid_->setCursor(Qt::PointingHandCursor);   // the sort cursor
        else
            grid_->unsetCursor();
    };
    grid_->setDataSource(model_);

    if (hint) {
        hinweis_ = new QLabel(q_.Hinweis, this);
        hinweis_->setObjectName(QStringLiteral("FHinweisLabel"));
        QFont bold = font();
        bold.setBold(true);
        hinweis_->setFont(bold);
        hinweis_->setWordWrap(true);
        // The wrapped height depends on the font and the width, so the bold font is set before it
        // is asked.
        const int hintHeight = hinweis_->heightForWidth(gridWidth);
        gridHeight = ch - kStatusHeight - (rows + 1) * m_.lineGap - m_.topMargin - (rows - 1) * m_.buttonHeight -
                     hintHeight;
        hinweis_->setGeometry(m_.margin,
                              ch - kStatusHeight - rows * m_.lineGap - (rows - 1) * m_.buttonHeight - hintHeight,
                              gridWidth, hintHeight);
    }
    grid_->setGeometry(m_.margin, m_.topMargin, gridWidth, gridHeight);

    if (range) {
        bereichLabel_ = new QLabel(this);
        bereichLabel_->setObjectName(QStringLiteral("FBereichLabel"));
        QString tip;
        if (q_.GetBereich && q_.GetGruppe) {
            bereichLabel_->setText(QStringLiteral("Eingabe Bereich(e) / Gruppe(n)"));
            tip = QStringLiteral("Eingabe von Bereichen (z.B. 10-15) und Gruppen (z.B. 10*) durch Semikolon getrennt");
        } else if (q_.GetBereich) {
            bereichLabel_->setText(QStringLiteral("Eingabe Bereich(e)"));
            tip = QStringLiteral("Eingabe Bereichen (z.B. 10-15) durch Semikolon getrennt");
        } else {
            bereichLabel_->setText(QStringLiteral("Eingabe Gruppe(n)"));
            tip = QStringLiteral("Eingabe Gruppen (z.B. 10*) durch Semikolon getrennt");
        }
        bereichLabel_->adjustSize();
        const int top = ch - kStatusHeight - 2 * m_.lineGap - 2 * m_.buttonHeight;
        const int labelWidth = bereichLabel_->width();
        bereichEdit_ = new TXEdit(this);
        bereichEdit_->setObjectName(QStringLiteral("FBereichEdit"));
        bereichEdit_->setToolTip(tip);
        bereichEdit_->setGeometry(labelWidth + m_.margin + m_.gap, top, cw - 2 * m_.margin - labelWidth - m_.gap,
                                  bereichEdit_->sizeHint().height());
        bereichLabel_->setGeometry(m_.margin, top, labelWidth, bereichEdit_->height());
        bereichLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // A refused key is turned into the null character through the reference.
        connect(bereichEdit_, &TXEdit::OnKeyPress, this, [this](QChar& key) {
            if (!q_.AcceptRangeKey(key))
                key = QChar();
        });
    }

    const int buttonTop = ch - kStatusHeight - m_.lineGap - m_.buttonHeight;
    const LookupTexts texts = LookupTexts::current();
    if (!q_.NurZurueck) {
        ok_ = makeButton(this, QStringLiteral("cmdok"), QStringLiteral("&OK"), m_,
                         cw - m_.margin - 2 * m_.buttonWidth - m_.smallGap, buttonTop);
        ok_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
        ok_->setDefault(true);
        connect(ok_, &QPushButton::clicked, this, [this] { okClicked(); });
    }
    cancel_ = makeButton(this, QStringLiteral("cmdcancel"),
                         q_.NurZurueck ? texts.back : texts.cancel, m_,
                         cw - m_.margin - m_.buttonWidth, buttonTop);
    cancel_->setIcon(style()->standardIcon(q_.NurZurueck ? QStyle::SP_ArrowBack : QStyle::SP_DialogCancelButton));
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelClicked(); });
    if (q_.EnableTextsuche) {
        search_ = makeButton(this, QStringLiteral("cmdSearch"), texts.textSearch, m_, m_.margin,
                             buttonTop);
        connect(search_, &QPushButton::clicked, this, [this] { searchClicked(); });
        // Hidden until a text search has run; cancelClicked() and placeOtherRowsButton() go by
        // whether it is hidden.
        reset_ = makeButton(this, QStringLiteral("cmdReset"), texts.reset, m_,
                            m_.margin + m_.buttonWidth + m_.gap, buttonTop);
        reset_->hide();
        connect(reset_, &QPushButton::clicked, this, [this] { resetClicked(); });
    }

    if (q_.Favoriten) {
        // right() is the last pixel inside, hence the + 1: left 14 and width 96 give 109, so the
        // gap starts at 110.
        andere_ = makeButton(this, QStringLiteral("cmdandere"), texts.otherRows, m_,
                             search_ ? search_->geometry().right() + 1 + m_.gap : m_.margin, buttonTop);
        andere_->hide();
        connect(andere_, &QPushButton::clicked, this, [this] { otherRowsClicked(); });
    }

    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, [this] { showFullTextChoice(); });
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] { f3Pressed(); });
}

TLookupDialog::~TLookupDialog()
{
    // Model and grid are both children of the dialog and the model may be deleted first; the grid
    // must not hold on to it by then.
    grid_->setDataSource(nullptr);
}

void TLookupDialog::FieldSettingsApplied()
{
    // Set even when the dataset is the same one, because the model reset makes the grid read rows
    // and fields anew.
    model_->setDataSet(&q_.ShownDataSet());
    placeOtherRowsButton();
    const QString text = q_.StatusText(true);
    if (text.isEmpty()) {
        // The window shrinks once only: 576 goes to 552, and a further empty text finds the bar
        // hidden and leaves 552.
        if (!status_->isHidden()) {
            status_->hide();
            setFixedSize(width(), height() - kStatusHeight);
        }
    } else {
        status_->showMessage(text);
    }
}

void TLookupDialog::placeOtherRowsButton()
{
    if (!andere_)
        return;
    andere_->setVisible(q_.IsFavorit());
    int left = m_.margin;
    // isHidden() tells of the button's own state; isVisible() would be false for it as long as the
    // dialog itself is not shown.
    if (reset_ && !reset_->isHidden())
        left = reset_->geometry().right() + 1 + m_.gap;
    else if (search_)
        left = search_->geometry().right() + 1 + m_.gap;
    andere_->move(left, andere_->y());
}

QString TLookupDialog::statusText() const
{
    return status_->isHidden() ? QString() : status_->currentMessage();
}

bool TLookupDialog::ShowModal()
{
    grid_->setFocus();
    return exec() == QDialog::Accepted;
}

QList<int> TLookupDialog::SelectedRows() const
{
    return grid_->SelectedRows().rows();
}

QString TLookupDialog::RangeInput() const
{
    return bereichEdit_ ? bereichEdit_->text() : QString();
}

void TLookupDialog::okClicked()
{
    try {
        // Asked before OkStep(), which may put the query itself back in place of the search
        // result.
        const bool searchShown = q_.SearchShown();
        // Below zero the input is accepted; otherwise it is the place of the fault in the range
        // text, where the cursor then goes.
        const int fault = q_.OkStep(RangeInput(), SelectedRows());
        if (fault >= 0) {
            Messenger::instance().information(QStringLiteral("Eingabe nicht korrekt"));
            bereichEdit_->setCursorPosition(fault);
            bereichEdit_->setFocus();
            return;
        }
        if (searchShown && reset_)
            FieldSettingsApplied();   // the grid shows the query itself again
        // Comes last, so that a fault or a database error leaves the dialog open.
        accept();
    } catch (const fb::Error& e) {
        Messenger::instance().error(e.message());
    }
}

void TLookupDialog::cancelClicked()
{
    // A reset button that is not hidden means that a search result is shown; the query is reset
    // before the dialog closes.
    if (reset_ && !reset_->isHidden()) {
        q_.ResetStep(TIBLookupQuery::ResetSender::CancelButton);
        FieldSettingsApplied();
    }
    reject();
}

void TLookupDialog::resetClicked()
{
    q_.ResetStep(TIBLookupQuery::ResetSender::ResetButton);
    // Hidden before FieldSettingsApplied(), because placeOtherRowsButton() sets its button beside
    // this one while it shows.
    reset_->hide();
    FieldSettingsApplied();
    grid_->setFocus();
}

void TLookupDialog::otherRowsClicked()
{
    bool rows = false;
    try {
        rows = q_.OtherRows();
    } catch (const fb::Error& e) {
        Messenger::instance().error(e.message());
        return;
    }
    if (search_)
        search_->show();
    if (reset_)
        reset_->hide();
    // The grid is renewed even when no rows came, and before the box is shown. EnableMessage only
    // decides on the box.
    FieldSettingsApplied();
    if (!rows) {
        if (q_.EnableMessage)
            Messenger::instance().information(LookupTexts::current().noData);
        return;
    }
    grid_->setFocus();
}

void TLookupDialog::searchClicked()
{
    const QList<int> fields = q_.TextSearchFields();
    if (fields.isEmpty())
        return;
    TIBQuery& ds = q_.ShownDataSet();
    const int pos = pickField(this, ds, fields);
    if (pos < 0)
        return;
    TTextForm form(this, LookupTexts::current().textSearchCaption + ds.Field(pos).DisplayLabel);
    if (form.exec() != QDialog::Accepted || form.FText->text().isEmpty())
        return;
    try {
        q_.RunTextSearch(q_.SearchExpression(pos), TIBLookupQuery::TSearchKind(form.FSuchArt->ItemIndex()),
                         form.FText->text());
        // Reached only when the search did not throw, so a failed one leaves this button hidden or
        // shown as it was. reset_ exists here because it is made together with search_.
        reset_->show();
        FieldSettingsApplied();
        grid_->setFocus();
    } catch (const fb::Error& e) {
        Messenger::instance().error(e.message());
    }
}

void TLookupDialog::titleClicked(int column)
{
    try {
        q_.SortByField(column);
        FieldSettingsApplied();
    } catch (const fb::Error& e) {
        Messenger::instance().error(e.message());
    }
}

void TLookupDialog::showFullTextChoice()
{
    const QList<int> fields = q_.FullTextFields();
    if (fields.isEmpty())
        return;
    TIBQuery& ds = q_.ShownDataSet();
    const int pos = pickField(this, ds, fields);
    if (pos < 0)
        return;
    // RecNo() is the grid's current row, kept in step by the CurrentRowChanged handler.
    showFullText(this, ds.AsString(ds.RecNo(), pos));
}

void TLookupDialog::f3Pressed()
{
    if (!q_.SetTag9999)
        return;
    // KeepOpen has to be set before okClicked() so that OkStep() runs with it. Tag may come after:
    // exec() returns to the caller only when this handler has ended, so Tag is 9999 by then.
    q_.KeepOpen = true;
    okClicked();
    q_.Tag = 9999;
}

void TLookupDialog::keyPressEvent(QKeyEvent* e)
{
    // QDialog would answer Escape with a plain reject(); the click goes through cancelClicked(),
    // which undoes a search first.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        cancel_->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace kelpo
