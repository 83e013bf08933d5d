#pragma once
// Occupation picker (ISCO_08): the tree picker on the four ISCO levels, with
// the definition, tasks, included and excluded occupations and notes of the
// chosen occupation. OK writes the trimmed key and the title, as edited, into
// the target's key box and title memo (the workers page's XE_8022 and M_8022).
#include "pickers/frmStammBaum.h"

class TfSVZisco_Baum : public TfrmStammBaum {
    Q_OBJECT
public:
    explicit TfSVZisco_Baum(QWidget* parent = nullptr);

    QLabel* L_schl;
    QLabel* L_bez;
    QLineEdit* eBez;
    QPlainTextEdit* M_def;
    QPlainTextEdit* M_inc_t;
    QPlainTextEdit* M_inc_oc;
    QPlainTextEdit* M_EXCLUDE_OCCU;
    QPlainTextEdit* M_NOTES;

protected:
    // The texts of the occupation with that code; a node whose code is no
    // occupation code leaves the memos as they were.
    void details(const QString& key) override;
};

extern TfSVZisco_Baum* fSVZisco_Baum;
