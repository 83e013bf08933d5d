#pragma once
// The one tree picker of the classification tables. A picker is this window
// with a configuration: which table it reads, how a row becomes a node (text,
// object, state picture) and how the tree looks after loading. The NACE,
// ISCO, collection-class, activity-class, method and value-description
// pickers are subclasses that add their boxes and their take-over.
//
// What every picker shares:
// - the tree `tv`, loaded once in one pass over the rows (`BaumLaden`) at the
//   first activation (`FormActivate`, run on every showing);
// - the texts: every showing in a language not yet shown translates the
//   window (form number 0), whoever loaded the tree; the title is a text of
//   the texts table (the caller's caption label without one), never a table;
// - the command bar `P_befehl` with expand, collapse, the three searches, OK
//   and Cancel; Esc closes, Enter and a double click act as OK;
// - the searches over the nodes in pre-order (collapsed branches included),
//   with the last position and the term kept per picker class for the run;
//   the search prompt goes through the Messenger seam (inputQuery);
// - a database error shows the "database-error: " box and rolls back.
// The pickers never include the entry window: a caller hands them a
// PickerTarget with the controls to write into.
#include <QLabel>
#include <QLineEdit>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include "core/Uebersetzer.h"
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QGridLayout;
class QHBoxLayout;
class TF_meldung;

// The entry-window controls a picker writes into, set by the caller (the
// page helpers) before the picker is shown. Null members are skipped.
struct PickerTarget {
    QPointer<QLineEdit> key;      // code box; a kelpo::TXEdit is set through its own setText
    QPointer<QWidget> title;      // title memo: QPlainTextEdit or QTextEdit (or a QLineEdit)
    QPointer<QLabel> caption;     // the caller's label of the picked field (title without a text)
};

// One classification row: every column by name (upper case) as text, NULL
// as empty text.
class PickerRow {
public:
    QString operator[](const QString& column) const { return values_.value(column.toUpper()); }
    void set(const QString& column, const QString& v) { values_.insert(column.toUpper(), v); }

private:
    QHash<QString, QString> values_;
};

// The object hung on a node: the row key, and for the value descriptions
// their sort number, code and colour.
struct TValue {
    QString value;
    int sort = 0;
    int code = 0;
    int color = 0;
};
Q_DECLARE_METATYPE(TValue)

// How a picker reads and shows its table.
struct TreePickerConfig {
    // Window title: text titleText of the texts table in the loaded language;
    // without it the caption label of the target, then this default.
    QString caption;
    int titleText = 0;
    QString table;                   // classification table
    QString validColumn;             // rows with 0 are valid
    QString langColumn;              // language of the row (sprache_geladen)
    QString extraWhere;              // further condition ("CL_SHOW_FIELD=1"), owned by the program
    QString orderBy;                 // column list of the order
    QStringList levelColumns;        // tree levels, top to bottom
    // true: every level is compared and a row equal in all of them adds no
    // node; false: the last level is not compared and every such row adds a node.
    bool compareAllLevels = false;
    // Node text of a row that makes a node on level (0 = top); default: the
    // trimmed level value, a blank and the title column.
    QString titleColumn;
    std::function<QString(const PickerRow&, int level)> nodeText;
    // Object hung on the node (Qt::UserRole); none by default.
    std::function<QVariant(const PickerRow&)> nodeObject;
    // State picture of the node (0 = none); none by default.
    std::function<int(const PickerRow&, int level)> statePicture;
    // After loading: expand all and collapse every level-1 node with its subtree.
    bool collapseLevel1AfterLoad = false;
    // The collapse command collapses the level-1 nodes and keeps the
    // selection (else: collapse all and select node 0).
    bool collapseLevel1Command = false;
    // State pictures 2 and 3 are a check box the user ticks (2 not ticked, 3 ticked).
    bool checkStates = false;
    // The window sees every key first (Esc/Enter from any control); else only
    // the tree's keys and those of the window while no control has the focus.
    bool keyPreview = true;
};

class TfrmStammBaum : public QDialog {
    Q_OBJECT
public:
    // The last selected node and the search term of one picker class, kept
    // for the program run.
    struct SearchState {
        int lastPosition = 0;
        QString term;
    };

    // The bare window (no table).
    explicit TfrmStammBaum(QWidget* parent = nullptr);
    ~TfrmStammBaum() override;

    // Where OK writes; the caller sets it before showing the picker.
    void setTarget(const PickerTarget& t) { target_ = t; }
    const PickerTarget& target() const { return target_; }

    // Search state of this window's class.
    SearchState& searchState() const { return *search_; }

    // Loads the tree (one node per row at the highest changed level). On a
    // database error the tree stays empty and the error box is shown.
    void BaumLaden();
    // Runs on every showing: loads the tree at the first one.
    virtual void FormActivate();
    // The window title: from the texts, else the caller's caption.
    QString pickerTitle();

    // The handlers of the pattern.
    virtual void tvChange(QTreeWidgetItem* node);
    virtual void SB_okClick();
    void SB_abbruchClick();
    void SB_suchenClick();
    void SB_SuchUntenClick();
    void SB_SuchObenClick();
    void SB_ExpandClick();
    void SB_ColapsClick();

    // Nodes in pre-order (the absolute index of a node is its place here).
    int nodeCount() const;
    QTreeWidgetItem* nodeAt(int absoluteIndex) const;
    int absoluteIndexOf(const QTreeWidgetItem* node) const;
    static int levelOf(const QTreeWidgetItem* node);
    // Selects a node as the user would (fills the boxes through tvChange).
    void selectNode(QTreeWidgetItem* node);
    // State picture of a node (0 = none); the object of a node.
    static int stateOf(const QTreeWidgetItem* node);
    static QVariant objectOf(const QTreeWidgetItem* node);
    static TValue valueOf(const QTreeWidgetItem* node) { return objectOf(node).value<TValue>(); }

    // Controls (named as in the window's design).
    QFrame* P_befehl;
    QToolButton* SB_Expand;
    QToolButton* SB_Colaps;
    QToolButton* SB_suchen;
    QToolButton* SB_SuchUnten;
    QToolButton* SB_SuchOben;
    QToolButton* SB_ok;
    QToolButton* SB_abbruch;
    QFrame* BearbPan;
    QLineEdit* eSchl;
    QTreeWidget* tv;

protected:
    // Subclasses pass their configuration and their class's search state.
    TfrmStammBaum(QWidget* parent, const TreePickerConfig& config, SearchState& state);

    const TreePickerConfig& config() const { return config_; }
    // Puts a labelled box into BearbPan (a row: label left, box right).
    QLabel* addBox(const char* labelName, int tag, const QString& design, QWidget* box);
    QLineEdit* makeEdit(const char* name, bool readOnly);
    // A further speed button of the command bar, right-aligned left of OK.
    void addCommandButton(QToolButton* b);
    // A panel right of the boxes and the tree.
    void addSidePanel(QWidget* panel);
    // Sets a node's state picture (1 grouping, 2 pickable or not ticked,
    // 3 ticked, 0 none).
    void setState(QTreeWidgetItem* node, int state);
    QPlainTextEdit* makeMemo(const char* name, int height, bool readOnly);

    // The title box of the pattern's selection and OK (eBez or a memo).
    void setTitleBox(QWidget* w) { titleBox_ = w; }
    QWidget* titleBox() const { return titleBox_; }
    static QString textOf(const QWidget* box);
    static void setTextOf(QWidget* box, const QString& text);

    // The pattern's selection: key and title from the node text; then
    // details(key) (may throw a database error, which leaves the last
    // position unchanged).
    virtual void details(const QString& key) { Q_UNUSED(key); }
    bool trimKey_ = false;

    // Writes key and title into the target's boxes.
    void writeTarget(const QString& key, const QString& title) const;

    // After the window took the texts of a new language: texts made of
    // other texts.
    virtual void translated() {}
    // Text `number` of the texts table in the loaded language ("" without one).
    static QString fieldText(int number);
    // The text group starting at `group` in the loaded language.
    static TResultarray textGroup(int group);

    // Message n of group 90000 ("" when not loaded).
    static QString message(int n);
    // The program's message box with message n, OK only, information caption.
    static void notice(int n);
    static void notice(const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildWindow();
    void handleKey(QKeyEvent* e);
    bool askTerm(int captionText);
    bool findIn(int from, int to);   // inclusive, either direction
    void notFound();
    void collapseLevel1();

    TreePickerConfig config_;
    SearchState* search_;
    PickerTarget target_;
    QGridLayout* boxes_ = nullptr;
    QHBoxLayout* commandBar_ = nullptr;
    QHBoxLayout* body_ = nullptr;
    QWidget* titleBox_ = nullptr;
    int translatedIn_ = -1;   // language of the texts on the controls
    int titledIn_ = -1;       // language of titleFromTexts_
    QString titleFromTexts_;
};

extern TfrmStammBaum* frmStammBaum;
