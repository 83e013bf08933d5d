#pragma once
// The import dialog: a raw file read with its import mask, shown as a
// preview, and the load command that stores its readings.
#include "timeseries/RawImport.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTableView;
class QToolButton;
class QFrame;
class TImpDescData;
class TRawPreviewModel;

// The raw-data import of one sample, called by the raw-data tab:
//
//   int ImportRawFile(TImpDescData& ImpDesc, const QByteArray& content);
//
// ImpDesc brings the chosen mask (ST_11050_MAsk_XML, ST_11020_MAskCodeSET),
// DELIMITER, SAMPLEDATE, SAMPDATE_INS and the ids (ST_11001_MID,
// ST_11003_SID, ST_11002_IMID); content is the raw file as stored. The file
// is shown in TF_DataLoad, modally, where the user may load it.
//
// Returns the outcome, also kept in ImpDesc.RUECK with its text in ErrorMeld:
//   0   caption row found and well formed ("Success" once done);
//   10  no caption row, 11 wrong file format: the dialog was shown with the
//       load command off;
//   12  the import failed (file, mask, delimiter or unit): ErrorMeld holds
//       the message shown, no dialog, nothing stored.
// Only a load that finished in the dialog changes ImpDesc's outcome: import
// head, load code "2", the count of readings (ST_11060_REM), status 3 and
// the import id the readings were stored under (ST_11002_IMID, IMIDClaimed).
// Otherwise these stay as they were. ST_11000 is written by the caller.
//
// alsoStore, when given, runs inside the load's transaction with a copy of
// ImpDesc that already holds the load's outcome: what it writes is stored
// together with the readings or, when anything fails, not at all.
using DescriptionStore = std::function<void(kelpo::WriteScope& scope, TImpDescData& outcome)>;
// `loaded` tells whether a load finished and was committed.
int ImportRawFile(TImpDescData& ImpDesc, const QByteArray& content, const DescriptionStore& alsoStore = {},
                  bool* loaded = nullptr);

class TF_DataLoad : public QDialog {
    Q_OBJECT
public:
    // Shows `import`, already opened; the dialog does not own it.
    explicit TF_DataLoad(TRawImport& import, const QString& lastCount, QWidget* parent = nullptr);
    ~TF_DataLoad() override;

    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* BT_load = nullptr;
    QLabel* L_store = nullptr;
    QFrame* PNRD_DATE = nullptr;
    QCheckBox* CB_GER = nullptr;
    QCheckBox* CB_ENG = nullptr;
    QLabel* LB_warn = nullptr;
    QLabel* LB_why = nullptr;   // why the form is not the expected one, and what to do
    QLabel* LB_Columns = nullptr;
    QLabel* LB_colValue = nullptr;
    QLabel* PN_DATE = nullptr;
    QLabel* LB_VWDATE = nullptr;
    QToolButton* SB_OK_4000 = nullptr;
    QToolButton* SB_loeschen = nullptr;
    QTableView* StrDataGrid = nullptr;

    TRawPreviewModel* model() const { return model_; }

public slots:
    void BT_loadClick();
    void SB_OK_4000Click();
    void SB_loeschenClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CB_GERMouseDown();
    void CB_ENGMouseDown();
    void showDateOrder(int order);

    TRawImport& import_;
    TRawPreviewModel* model_ = nullptr;
};
