/*
 * Supplies a radio group, a list delegate, a readings table and a progress dialog, which work
 * independently of one another. The group keeps each button's id equal to its position in
 * buttons_. The delegate caches one widest text until the entries or the font change, and the
 * table formats a reading only when a view asks for its cell. The progress object has no thread of
 * its own: the caller constructs it, calls step() from its work and stops once that returns false.
 */
#include "timeseries/TimelineWidgets.h"

#include "timeseries/MeasureStatistics.h"
#include "timeseries/Messwerte.h"

#include <QApplication>
#include <QWindow>
#include <QButtonGroup>
#include <QDateTime>
#include <QGridLayout>
#include <QListView>
#include <QLocale>
#include <QSet>
#include <QProgressDialog>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace kelpo {

TSeriesRadioGroup::TSeriesRadioGroup(const QString& caption, QWidget* parent) : QGroupBox(caption, parent)
{
    grid_ = new QGridLayout(this);
    group_ = new QButtonGroup(this);
    // The button ids are the item indexes, so the group's signal is passed on unchanged. idClicked
    // comes from user clicks only, which keeps setItemIndex silent.
    connect(group_, &QButtonGroup::idClicked, this, &TSeriesRadioGroup::itemClicked);
}

QStringList TSeriesRadioGroup::Items() const
{
    QStringList out;
    for (const QRadioButton* b : buttons_)
        out << b->text();
    return out;
}

void TSeriesRadioGroup::addItem(const QString& text)
{
    auto* b = new QRadioButton(text, this);
    // The next free position serves as button id, grid column and index in buttons_; ItemIndex and
    // setItemIndex rely on the three being equal.
    const int i = int(buttons_.size());
    group_->addButton(b, i);
    grid_->addWidget(b, 0, i);
    buttons_.push_back(b);
}

void TSeriesRadioGroup::clearItems()
{
    // The items go only as a whole: removing a single one would leave the later ids out of step
    // with their positions. The buttons are deleted at once, so items added next start again at
    // column 0.
    for (QRadioButton* b : buttons_) {
        group_->removeButton(b);
        delete b;
    }
    buttons_.clear();
}

TEqualRowsDelegate::TEqualRowsDelegate(QListView* list) : QStyledItemDelegate(list), list_(list)
{
    list->setUniformItemSizes(true);
    list->setItemDelegate(this);
    // Any change of the entries may change the widest.
    const auto forget = [this] { known_ = false; };
    // The signals are taken from the model the list has now, so the list needs its model before
    // the delegate is constructed; a model set later would not reset the cache.
    QAbstractItemModel* m = list->model();
    connect(m, &QAbstractItemModel::rowsInserted, this, forget);
    connect(m, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(m, &QAbstractItemModel::modelReset, this, forget);
    connect(m, &QAbstractItemModel::layoutChanged, this, forget);
    connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex&, const QModelIndex&,
                                                              const QList<int>& roles) {
        // An empty role list means that anything may have changed. A change of other roles only,
        // such as a check mark, keeps the measured text.
        if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::FontRole))
            known_ = false;
    });
}

QSize TEqualRowsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The measurement runs over all rows but is reused for every later call, until a model signal
    // clears known_ or an item comes with another font. The cache members are mutable because
    // sizeHint is const.
    if (!known_ || measuredIn_ != opt.font) {
        QStringList texts;
        const QAbstractItemModel* m = list_->model();
        const int rows = m ? m->rowCount(list_->rootIndex()) : 0;
        texts.reserve(rows);
        for (int r = 0; r < rows; ++r)
            texts << m->index(r, list_->modelColumn(), list_->rootIndex()).data(Qt::DisplayRole).toString();
        widest_ = widestText(texts, opt.fontMetrics);
        measuredIn_ = opt.font;
        known_ = true;
    }
    // Only the text is exchanged for the widest one; the other parts of the option remain those of
    // this index, and the style adds their room.
    opt.text = widest_;
    const QWidget* w = option.widget;
    const QStyle* style = w ? w->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), w);
}

QString widestText(const QStringList& texts, const QFontMetrics& fm)
{
    QChar wideDigit = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c)
        if (fm.horizontalAdvance(QLatin1Char(c)) > fm.horizontalAdvance(wideDigit))
            wideDigit = QLatin1Char(c);
    QSet<QString> measured;
    QString widest;
    // Starts below zero so that even a text of width 0 is taken; an empty list returns an empty
    // string.
    int most = -1;
    for (const QString& t : texts) {
        // With "8" as the widest digit, "Run 17" and "Run 42" both become "Run 88" and are
        // measured once. The result is therefore such a shape and need not occur in the list.
        QString shape = t;
        for (QChar& c : shape)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                c = wideDigit;
        if (measured.contains(shape))
            continue;
        const int w = fm.horizontalAdvance(shape);
        if (w > most) {
            most = w;
            widest = shape;
        }
        measured.insert(std::move(shape));
    }
    return widest;
}

int TSeriesRadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void TSeriesRadioGroup::setItemIndex(int i)
{
    // Any index outside the items, such as -1, clears the choice instead.
    if (i >= 0 && i < int(buttons_.size())) {
        buttons_[std::size_t(i)]->setChecked(true);
    } else if (QAbstractButton* b = group_->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one call.
        group_->setExclusive(false);
        b->setChecked(false);
        group_->setExclusive(true);
    }
}

QString readingTimeText(qint64 storedMs)
{
    // Read and formatted as UTC, so the computer's time zone and daylight saving never shift the
    // stored wall clock. 1500 gives "01.01.1970 00:00:01.500", 1000 gives "01.01.1970 00:00:01".
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(storedMs, Qt::UTC);
    return t.toString(t.time().msec() ? QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz")
                                      : QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString readingValueText(double value, QChar decimal)
{
    if (std::isnan(value))
        return QString();
    // One format with the statistics grid and the value list.
    return formatFixed(value, TWerte::kDecimals, decimal);
}

void TReadingsModel::setLine(std::shared_ptr<const TLineData> line, const QString& activity)
{
    // The line and its activity change between begin and end of the reset, so views drop their old
    // indexes and ask for the row count again. A null line leaves the table empty.
    beginResetModel();
    line_ = std::move(line);
    activity_ = activity;
    endResetModel();
}

void TReadingsModel::clear()
{
    setLine(nullptr, QString());
}

int TReadingsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no rows, because this is a table and not a tree.
    return parent.isValid() || !line_ ? 0 : int(line_->size());
}

int TReadingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant TReadingsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !line_ || !index.isValid())
        return {};
    // The row is not checked against the line here; it has to come from an index within rowCount.
    const std::size_t k = std::size_t(index.row());
    switch (index.column()) {
    case 0:
        return readingTimeText(line_->storedMs(k));
    case 1:
        // Counts from 0, while the vertical header counts the same rows from 1.
        return QString::number(index.row());
    case 2:
        return activity_;
    case 3:
        return readingValueText(line_->y[k], decimal_);
    default: {
        // Each size channel's reading is a row of its own at the same time.
        const qint32 c = line_->channel(k);
        return c >= 0 && c < line_->channels.size() ? line_->channels.at(c) : QString();
    }
    }
}

QVariant TReadingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* headers[5] = {"Time", "Timepoint", "Activity Indicator", "Particle Concentration", "Channel"};
    return section >= 0 && section < 5 ? QString::fromLatin1(headers[section]) : QVariant();
}

TStepProgress::TStepProgress(QWidget* parent, const QString& name, const QString& label, bool cancellable,
                             Qt::WindowModality modality)
    : dlg_(new QProgressDialog(label, QStringLiteral("Cancel"), 0, 0, parent))
{
    dlg_->setObjectName(name);
    // Titled by the window it works for, not by the program's file name.
    const QString title = parent ? parent->window()->windowTitle() : QString();
    dlg_->setWindowTitle(title.isEmpty() ? QStringLiteral("Timeline") : title);
    // At least 420 pixels, more for a long title: one 200 pixels wide asks for 2 * 200 + 160 =
    // 560.
    dlg_->setMinimumWidth(std::max(420, dlg_->fontMetrics().horizontalAdvance(dlg_->windowTitle()) * 2 + 160));
    dlg_->setWindowModality(modality);
    dlg_->setMinimumDuration(400);
    // Without these two the dialog would reset and hide itself on reaching its maximum, even if
    // the command still has work to do.
    dlg_->setAutoClose(false);
    dlg_->setAutoReset(false);
    setCancellable(cancellable);
    created_.start();
}

TStepProgress::~TStepProgress()
{
    // The dialog is a child of the parent window. If that was destroyed first, the QPointer is
    // null and the delete does nothing.
    delete dlg_;
}

void TStepProgress::setLabel(const QString& text)
{
    dlg_->setLabelText(text);
}

void TStepProgress::setMaximum(int maximum)
{
    dlg_->setRange(0, maximum);
}

void TStepProgress::setCancellable(bool on)
{
    // Taking the button away deletes it; setting the text again creates a new one.
    if (on)
        dlg_->setCancelButtonText(QStringLiteral("Cancel"));
    else
        dlg_->setCancelButton(nullptr);
}

void TStepProgress::showNow()
{
    dlg_->show();
    // The window system exposes the dialog a moment after show(): wait for
    // that (briefly), so that it is painted before the caller's work blocks.
    QElapsedTimer waited;
    waited.start();
    do {
        QApplication::processEvents();
    } while (waited.elapsed() < 250 && !(dlg_->windowHandle() && dlg_->windowHandle()->isExposed()));
    QApplication::processEvents();
    since_.restart();
}

bool TStepProgress::step(int value)
{
    // A new stage shows at once, the same stage at most every 50 ms.
    const bool newStage = value >= 0 && value != dlg_->value();
    // A repeated value 20 ms after the last update returns here without handling events, so step()
    // may be called from a tight loop. A cancel already noticed is still reported.
    if (!newStage && since_.isValid() && since_.elapsed() < 50)
        return !dlg_->wasCanceled();
    if (newStage)
        dlg_->setValue(value);
    // The dialog's own timer restarts whenever the value is its minimum, so
    // a long first stage or a busy bar would never show: shown here.
    if (!dlg_->isVisible() && created_.elapsed() >= dlg_->minimumDuration())
        dlg_->show();
    // Handles user input as well as painting, so other slots may run before step() returns; the
    // caller's data must allow for that.
    QApplication::processEvents();
    // Restarted after the events, so the 50 ms count the caller's work and not the painting.
    since_.restart();
    return !dlg_->wasCanceled();
}

bool TStepProgress::cancelled() const
{
    return dlg_->wasCanceled();
}

} // namespace kelpo
