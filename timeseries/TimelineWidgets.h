#pragma once
// Small widgets of the timeline window: the radio group of the lines shown,
// one column per item, the check list's rows of one size, the lazy model of
// the readings of one line, and the progress of a long command.
#include "timeseries/TimelineCharts.h"

#include <QAbstractTableModel>
#include <QGroupBox>
#include <QStyledItemDelegate>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include <memory>

#include <QProgressDialog>

class QButtonGroup;
class QListView;
class QGridLayout;
class QRadioButton;

namespace kelpo {

class TSeriesRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TSeriesRadioGroup(const QString& caption, QWidget* parent = nullptr);

    QStringList Items() const;
    void addItem(const QString& text);
    void clearItems();
    int Columns() const { return int(buttons_.size()); }
    int ItemIndex() const;       // -1 for none
    void setItemIndex(int i);    // in code: no signal
    QRadioButton* button(int i) const { return buttons_.at(std::size_t(i)); }

signals:
    // The user chose item i.
    void itemClicked(int i);

private:
    QGridLayout* grid_;
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

// A list of many entries laid out as rows of one size, as wide as its
// widest entry: the list then measures a single text per layout instead of
// laying out every entry, and no entry is cut.
class TEqualRowsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Becomes the delegate of `list` and gives it rows of one size.
    explicit TEqualRowsDelegate(QListView* list);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QListView* list_;
    mutable QString widest_;
    mutable QFont measuredIn_;
    mutable bool known_ = false;
};

// Of `texts`, the one drawn widest in `fm`, its digits each standing as the
// widest digit: texts that differ only in their digits are measured once.
QString widestText(const QStringList& texts, const QFontMetrics& fm);

// The readings of one line: time, timepoint (from 0), activity, value.
class TReadingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setLine(std::shared_ptr<const TLineData> line, const QString& activity);
    const std::shared_ptr<const TLineData>& line() const { return line_; }
    // The decimal separator of the values, as the statistics show them.
    void setDecimal(QChar decimal) { decimal_ = decimal; }
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const TLineData> line_;
    QString activity_;
    QChar decimal_ = QLatin1Char('.');
};

// The progress of one long command that works on the user-interface
// thread: it appears after a short while, keeps every window painting
// through step(), and offers Cancel where the command may stop.
class TStepProgress {
public:
    TStepProgress(QWidget* parent, const QString& name, const QString& label, bool cancellable,
                  Qt::WindowModality modality = Qt::WindowModal);
    ~TStepProgress();
    TStepProgress(const TStepProgress&) = delete;
    TStepProgress& operator=(const TStepProgress&) = delete;

    void setLabel(const QString& text);
    void setMaximum(int maximum);    // 0: busy, without a known end
    void setCancellable(bool on);
    void showNow();
    // Shows `value` (-1: keeps the last) and lets the windows paint: at
    // once for a new value, else at most every 50 ms; false once the user
    // has cancelled.
    bool step(int value = -1);
    bool cancelled() const;
    QProgressDialog* dialog() const { return dlg_; }

private:
    QPointer<QProgressDialog> dlg_;
    QElapsedTimer created_;
    QElapsedTimer since_;
};

// A stored time (wall clock as UTC) and a value as the timeline shows them.
QString readingTimeText(qint64 storedMs);
// "" for NaN; else the value with the statistics' fixed decimals.
QString readingValueText(double value, QChar decimal = QLatin1Char('.'));

} // namespace kelpo
