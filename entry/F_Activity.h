#pragma once
// The activity chooser: every activity of the open series in a grid with a
// check box per row, ticked where the record (a sample or a worker) is
// linked to it already. OK writes the links of the ticked rows (the sample's
// points or the worker's exposure periods, numbered 1, 2, ... in grid order)
// and hangs them under their activities in the activity tree; Cancel writes
// nothing. Un-ticking a row with the mouse asks first.
#include <QDialog>
#include <QSet>
#include <QString>

class QLabel;
class QPushButton;
class TSeriesState;
namespace kelpo {
class EntryServices;
class TAlignStringGrid;
}

class TF_Activity : public QDialog {
    Q_OBJECT
public:
    explicit TF_Activity(QWidget* parent = nullptr);

    // The entry window the chooser works for: its series, its trees and the
    // pages whose labels give the headings and the first-order numbers.
    void setWindow(TSeriesState* series, kelpo::EntryServices* services, QWidget* pages);

    // Fills the grid for kind "SID" (a sample) or "WID" (a worker) with the
    // record's id, shows the window modally; 1 after OK, 2 otherwise.
    int activity(const QString& code_text, const QString& code_bez, const QString& code);
    // The grid of activity() without showing the window.
    void prepare(const QString& code_text, const QString& code_bez, const QString& code);
    // Writes the links of the ticked rows and closes with OK.
    void cmdokClick();
    // After a mouse click changed a check box: un-ticking asks first.
    void ASG_5000CheckBoxClick(int ACol, int ARow);

    // The remembered kind ("SID" or "WID").
    static QString kind;

    QLabel* L_titel;
    QLabel* Label39;
    kelpo::TAlignStringGrid* ASG_5000;
    QPushButton* cmdok;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The columns share the grid's width; the width is known once shown.
    void fitColumns();
    QString labelText(const char* name) const;
    int labelNumber(const char* name) const;
    // The activity ids the record passed is linked to, read from the
    // database; false when the read failed (the data class said why).
    bool storedLinks(QSet<int>& aids) const;
    // Hangs link i of the record under the activity of grid row r.
    void linkInTree(int row, int i, int first, const QString& type, const QString& start, const QString& stop);

    TSeriesState* series_ = nullptr;
    kelpo::EntryServices* services_ = nullptr;
    QWidget* pages_ = nullptr;
    QString code_;
    // The links could not be read: the ticks say nothing, so OK writes nothing.
    bool readFailed_ = false;
};

extern TF_Activity* F_Activity;
