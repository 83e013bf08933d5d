#pragma once
// Economic-activity picker (NACE2): the tree picker on the four NACE levels.
// OK writes the key (as shown in the node) and the title, as edited, into the
// target's key box and title memo (the premises page's XE_1023 and M_1023).
#include "pickers/frmStammBaum.h"

class TfSVZnace_Baum : public TfrmStammBaum {
    Q_OBJECT
public:
    explicit TfSVZnace_Baum(QWidget* parent = nullptr);

    QLabel* L_Schl;
    QLabel* L_Bez;
    QLineEdit* eBez;
};

extern TfSVZnace_Baum* fSVZnace_Baum;
