#pragma once
// The program's own modal message box. Its window caption is one of the four
// caption texts of group 90000 (1 information, 2 error, 3 warning,
// 4 question), its button captions come from group 80000. Every call sets
// both captions ("OK" and "Cancel" where it names none), so that no caption
// of an earlier question is left on a later box. The box itself is shown
// through the messenger seam, so a scripted answerer can stand in for the
// user.
#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TF_meldung : public QDialog {
public:
    explicit TF_meldung(QWidget* parent = nullptr);

    // Shows `text`; `butten` 2 adds the second button. A caption number above
    // 0 takes that entry of group 80000 for the button, 0 or a caption
    // missing from its list gives "OK" and "Cancel"; `caption` picks the
    // window caption and the picture. Returns 1 for the first button, 2 for
    // the second one or a closed box. A window caption missing from its list
    // (a failed text load) falls back to the built-in English one. secondIsDefault
    // makes the second button the one that Enter chooses.
    int meldung(const QString& text, int butten, int butten1_cap, int butten2_cap, int caption,
                bool secondIsDefault = false);

    // Escape and the close button answer like the second button.
    void reject() override { done(2); }

    // Scales the box so that its text is as large as the window's.
    void followFontOf(const QWidget* window);
    int scalePercent() const { return scalePercent_; }
    static constexpr double kDesignPoints = 10.0;

    QPlainTextEdit* Memo1;
    QLabel* Image_info;
    QLabel* Image_error;
    QLabel* Image_warnung;
    QLabel* Image_frage;
    QFrame* Panel1;
    QPushButton* cmdok;
    QPushButton* cmdCancel;

private:
    // Memo and box as high as the text needs, within a limit.
    void fitTextHeight(const QString& text);
    int scalePercent_ = 100;
};

// Created once at start-up.
extern TF_meldung* F_meldung;
