#pragma once
// The modal selection dialog of the lookup query (core/IBLookupQuery.h): the
// rows in the data-aware grid, sorting by a title click, the plain-text
// search in its own small dialog, the full text of long fields on F2, the
// optional range input, and OK / cancel. The query shows it through the
// factory that installLookupDialog sets up once at start-up.
//
// All texts of these dialogs are fixed German texts.
#include "controls/TRadioGroup.h"
#include "core/IBLookupQuery.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace kelpo {

class TIBQueryModel;
class TVKODBGrid;
class TXEdit;

// Installs the dialog as the one every TIBLookupQuery::execute shows.
void installLookupDialog();

// Spacing of the lookup dialogs, in dialog units of the font: from the
// average width of the letters A-Z, a-z and the character height.
struct TDialogMetrics {
    int w = 0;
    int h = 0;
    int fontHeight = 0;
    int margin = 0;
    int topMargin = 0;
    int gap = 0;
    int lineGap = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
    int smallGap = 0;
    static TDialogMetrics of(const QFont& font);
};

// The text-search dialog: the text to look for and the kind of match.
class TTextForm : public QDialog {
    Q_OBJECT
public:
    TTextForm(QWidget* parent, const QString& caption);
    QLineEdit* FText = nullptr;
    TRadioGroup* FSuchArt = nullptr;
};

// "Verfügbare Felder": one of several field captions; -1 after cancel.
int chooseField(QWidget* parent, const QStringList& labels);

class TLookupDialog : public QDialog, public ILookupDialog {
    Q_OBJECT
public:
    explicit TLookupDialog(TIBLookupQuery& query);
    ~TLookupDialog() override;

    void FieldSettingsApplied() override;
    bool ShowModal() override;
    QList<int> SelectedRows() const override;
    QString RangeInput() const override;

    TVKODBGrid* grid() const { return grid_; }
    QString statusText() const;

    // The actions of the dialog's buttons and keys.
    void okClicked();
    void cancelClicked();
    void searchClicked();
    void resetClicked();
    void otherRowsClicked();
    void titleClicked(int column);
    void showFullTextChoice();
    void f3Pressed();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The other-rows button stands beside the search or reset button and
    // shows while favourites are shown.
    void placeOtherRowsButton();

    TIBLookupQuery& q_;
    TDialogMetrics m_;
    TIBQueryModel* model_ = nullptr;
    QStatusBar* status_ = nullptr;
    TVKODBGrid* grid_ = nullptr;
    QLabel* hinweis_ = nullptr;
    QLabel* bereichLabel_ = nullptr;
    TXEdit* bereichEdit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* andere_ = nullptr;
};

} // namespace kelpo
