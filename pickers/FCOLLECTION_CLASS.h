#pragma once
// Collection-class picker: the tree picker on COLLECTION_CLASS (six levels,
// only rows shown in the entry window). Grouping rows carry state picture 1
// and cannot be taken over; pickable rows below the top carry 2. Every node
// carries a TValue whose value is the row's CL_CODE.
//
// The caller sets the target before showing the picker: key = XE_3021,
// title = M_3021_Longtitle, caption = L_3021 (the window title when the
// texts lack text 3021). It opens on the class the key box holds, or on
// nothing. OK takes the code and the long title over and closes; without
// a code (grouping node, nothing chosen) or without a long title it says
// why and the window stays open.
#include "pickers/frmStammBaum.h"

class TFCOLLECTION_CLASS : public TfrmStammBaum {
    Q_OBJECT
public:
    explicit TFCOLLECTION_CLASS(QWidget* parent = nullptr);


    void FormActivate() override;
    void tvChange(QTreeWidgetItem* node) override;
    void SB_okClick() override;

    // Long title and help text of the row with that code into the boxes.
    void setcode(const QString& xschl, int sprache);
    // Writes code and long title into the target; false (after message 56)
    // when either is empty.
    bool uebernehmeSchluessel();
    // Why the selection cannot be taken over.
    QString refusal() const;

    QLabel* L_schl;
    QLabel* L_bez;
    QLabel* Label1;
    QPlainTextEdit* M_bez;
    QPlainTextEdit* M_info;
};

extern TFCOLLECTION_CLASS* FCOLLECTION_CLASS;
