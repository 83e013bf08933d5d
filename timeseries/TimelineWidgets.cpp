#include "timeseries/TimelineWidgets.h"

#include <QApplication>
#include <QWindow>
#include <QButtonGroup>
#include <QDateTime>
#include <QGridLayout>
#include <QLocale>
#include <QProgressDialog>
#include <QRadioButton>

#include <cmath>

namespace kelpo {

TSeriesRadioGroup::TSeriesRadioGroup(const QString& caption, QWidget* parent) : QGroupBox(caption, parent)
{
    grid_ = new QGridLayout(this);
    group_ = new QButtonGroup(this);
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
    const int i = int(buttons_.size());
    group_->addButton(b, i);
    grid_->addWidget(b, 0, i);
    buttons_.push_back(b);
}

void TSeriesRadioGroup::clearItems()
{
    for (QRadioButton* b : buttons_) {
        group_->removeButton(b);
        delete b;
    }
    buttons_.clear();
}

int TSeriesRadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void TSeriesRadioGroup::setItemIndex(int i)
{
    if (i >= 0 && i < int(buttons_.size())) {
        buttons_[std::size_t(i)]->setChecked(true);
    } else if (QAbstractButton* b = group_->checkedButton()) {
        group_->setExclusive(false);
        b->setChecked(false);
        group_->setExclusive(true);
    }
}

QString readingTimeText(qint64 storedMs)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(storedMs, Qt::UTC);
    return t.toString(t.time().msec() ? QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz")
                                      : QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString readingValueText(double value)
{
    if (std::isnan(value))
        return QString();
    return QString::number(value, 'f', QLocale::FloatingPointShortest).replace(QLatin1Char('.'), QLatin1Char(','));
}

void TReadingsModel::setLine(std::shared_ptr<const TLineData> line, const QString& activity)
{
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
    return parent.isValid() || !line_ ? 0 : int(line_->x.size());
}

int TReadingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TReadingsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !line_ || !index.isValid())
        return {};
    const std::size_t k = std::size_t(index.row());
    switch (index.column()) {
    case 0:
        return readingTimeText(line_->storedMs[k]);
    case 1:
        return QString::number(index.row());
    case 2:
        return activity_;
    default:
        return readingValueText(line_->y[k]);
    }
}

QVariant TReadingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* headers[4] = {"Time", "Timepoint", "Activity Indicator", "Particle Concentration"};
    return section >= 0 && section < 4 ? QString::fromLatin1(headers[section]) : QVariant();
}

TStepProgress::TStepProgress(QWidget* parent, const QString& name, const QString& label, bool cancellable,
                             Qt::WindowModality modality)
    : dlg_(new QProgressDialog(label, QStringLiteral("Cancel"), 0, 0, parent))
{
    dlg_->setObjectName(name);
    dlg_->setWindowTitle(parent ? parent->windowTitle() : QString());
    dlg_->setWindowModality(modality);
    dlg_->setMinimumDuration(400);
    dlg_->setAutoClose(false);
    dlg_->setAutoReset(false);
    setCancellable(cancellable);
    created_.start();
}

TStepProgress::~TStepProgress()
{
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
    if (!newStage && since_.isValid() && since_.elapsed() < 50)
        return !dlg_->wasCanceled();
    if (newStage)
        dlg_->setValue(value);
    // The dialog's own timer restarts whenever the value is its minimum, so
    // a long first stage or a busy bar would never show: shown here.
    if (!dlg_->isVisible() && created_.elapsed() >= dlg_->minimumDuration())
        dlg_->show();
    QApplication::processEvents();
    since_.restart();
    return !dlg_->wasCanceled();
}

bool TStepProgress::cancelled() const
{
    return dlg_->wasCanceled();
}

} // namespace kelpo
