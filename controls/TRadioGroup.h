#pragma once
// A captioned group of radio buttons with the index of the chosen one
// (-1 for none). Items are laid out top to bottom in `Columns` columns,
// filling one column before the next. Setting the index in code never
// signals; a click of the user does.
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace kelpo {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    QStringList Items() const { return items_; }
    // New buttons, none chosen.
    void setItems(const QStringList& items);
    int Columns() const { return columns_; }
    void setColumns(int columns);

    int ItemIndex() const;
    // -1, or an index outside the items, leaves none chosen.
    void setItemIndex(int index);

    QList<QRadioButton*> buttons() const { return buttons_; }

signals:
    // The user chose the item at `index`.
    void itemClicked(int index);

private:
    void layOut();

    QStringList items_;
    int columns_ = 1;
    QList<QRadioButton*> buttons_;
    QButtonGroup* group_;
    QGridLayout* grid_;
};

} // namespace kelpo
