#include "timeseries/TimelineWidgets.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QGridLayout>
#include <QLocale>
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

} // namespace kelpo
