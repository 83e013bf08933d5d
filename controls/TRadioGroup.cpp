#include "controls/TRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace kelpo {

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)), grid_(new QGridLayout(this))
{
    grid_->setContentsMargins(8, 2, 8, 2);
    grid_->setSpacing(0);
    connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::itemClicked);
}

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent) : TRadioGroup(parent)
{
    setTitle(caption);
    setItems(items);
}

void TRadioGroup::setItems(const QStringList& items)
{
    // The buttons there are stay and take the new captions: a loader refills
    // the group while the event that led to it (a key on the chosen button)
    // is still being delivered to one of them. Buttons beyond the new items
    // go once that event is done.
    setItemIndex(-1);
    // The same captions again (a page's every load): nothing to lay out.
    if (items == items_ && buttons_.size() == items.size() &&
        std::equal(items.begin(), items.end(), buttons_.begin(),
                   [](const QString& item, const QRadioButton* b) { return b->text() == item; }))
        return;
    while (buttons_.size() > items.size()) {
        QRadioButton* b = buttons_.takeLast();
        group_->removeButton(b);
        grid_->removeWidget(b);
        b->hide();
        b->deleteLater();
    }
    items_ = items;
    for (int i = 0; i < items.size(); ++i) {
        if (i < buttons_.size()) {
            buttons_[i]->setText(items[i]);
            continue;
        }
        auto* b = new QRadioButton(items[i], this);
        // Shown now, not only once the event loop runs: a group already on
        // screen reports its new size at once, so whoever sizes it to its
        // items sees them.
        b->show();
        group_->addButton(b, i);
        buttons_ << b;
    }
    layOut();
}

void TRadioGroup::setColumns(int columns)
{
    columns_ = qMax(1, columns);
    layOut();
}

void TRadioGroup::layOut()
{
    for (QRadioButton* b : buttons_)
        grid_->removeWidget(b);
    const int n = int(buttons_.size());
    const int rows = (n + columns_ - 1) / columns_;
    for (int i = 0; i < n; ++i)
        grid_->addWidget(buttons_[i], i % qMax(rows, 1), i / qMax(rows, 1));
}

int TRadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < buttons_.size()) {
        buttons_[index]->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; none needs it lifted.
    group_->setExclusive(false);
    for (QRadioButton* b : buttons_)
        b->setChecked(false);
    group_->setExclusive(true);
}

} // namespace kelpo
