#pragma once
// The activity-class picker as the activities page reaches it: the page lies
// below the picker library, so the picker registers itself here when it is
// made. Without a picker (a page alone) a class is not taken over.
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// The activities page's controls that the take-over writes. Null members are
// skipped.
struct ActivityClassTarget {
    QPointer<QLineEdit> XE_5041;             // activity code
    QPointer<QWidget> M_act_titel;           // memo
    QPointer<QLineEdit> XE_5042;             // source domain
    QPointer<QLineEdit> XE_5046;             // activity class; its left edge and width place the combos
    QPointer<QLineEdit> XE_5047;             // activity subclass
    QPointer<QWidget> M_act_class_bez;       // memo
    QPointer<QWidget> M_source_domain_bez;   // memo
    QPointer<QWidget> M_product;             // memo
    QPointer<QLineEdit> XE_5045;             // product type (integer)
    QPointer<QLabel> L_5045;                 // its label; the picker copies the caption
    // Process combos by field number (5070, 5071, 5075, 5076, 5077, 5080).
    QHash<int, QPointer<QComboBox>> combos;
    // Code lists of those fields (line 0 = 0-based index of the default entry).
    QHash<int, QStringList> codelists;
    QPointer<QLabel> L_ACT_SHOW_1, L_ACT_SHOW_2, L_ACT_SHOW_3;
    QPointer<QWidget> P_5000_Act_code, P_5000_Act_code1, P_5000_Process;
};

namespace kelpo {

class ActivityClassPicking {
public:
    virtual ~ActivityClassPicking() = default;
    // Without the dialog: tree, key, title, getcode, take-over.
    virtual void takeOverInto(const ActivityClassTarget& target, const QString& code, const QString& title,
                              int sprache) = 0;
    // The dialog, modal; a chosen class is taken over into the target.
    virtual void chooseInto(const ActivityClassTarget& target) = 0;
};

// The registered picker; nullptr when none is made.
ActivityClassPicking*& activityClassPicking();

} // namespace kelpo
