/*
 * Runs a modal window that shows a coded table as a tree and hands one chosen entry back to its
 * caller. showEvent translates the window, sets its title and calls FormActivate, which loads the
 * tree while it is empty. A change of the current node goes to tvChange, which fills the boxes and
 * notes the position from which a search goes on; OK then writes key and title to the target.
 * Derived pickers steer this by a TreePickerConfig and by overriding virtual methods. Search and
 * node access share one numbering, the preorder of the tree.
 */
#include "pickers/frmStammBaum.h"

#include "controls/TXEdit.h"
#include "core/DbErrors.h"
#include "controls/Meldung.h"
#include "core/NDM.h"
#include "controls/TranslateControls.h"
#include "core/Uebersetzer.h"
#include "platform/FbError.h"
#include "platform/Messenger.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

TfrmStammBaum* frmStammBaum = nullptr;

namespace {

// Qt::UserRole itself holds the row's object (see objectOf), so the state and the tickable mark
// use the next two roles.
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kTickableRole = Qt::UserRole + 2;

TfrmStammBaum::SearchState& bareSearchState()
{
    static TfrmStammBaum::SearchState s;
    return s;
}

// Wait cursor for the length of a scope, also when an error leaves it.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QToolButton* speedButton(QWidget* parent, const char* name, int tag, const QString& text,
                         QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setProperty("tag", tag);
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

// A parent comes before its children, whether or not it is expanded: A with A1 and A2, followed by
// B, gives A, A1, A2, B.
void collectPreorder(QTreeWidgetItem* n, QVector<QTreeWidgetItem*>& out)
{
    out << n;
    for (int i = 0; i < n->childCount(); ++i)
        collectPreorder(n->child(i), out);
}

// The list is built anew on each call, so an index taken from it holds only until nodes are added
// or removed.
QVector<QTreeWidgetItem*> preorder(const QTreeWidget* tv)
{
    QVector<QTreeWidgetItem*> out;
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        collectPreorder(tv->topLevelItem(i), out);
    return out;
}

// Closes the levels below as well, so that opening the node again shows its children folded.
void collapseWithSubtree(QTreeWidgetItem* n)
{
    for (int i = 0; i < n->childCount(); ++i)
        collapseWithSubtree(n->child(i));
    n->setExpanded(false);
}

} // namespace

TfrmStammBaum::TfrmStammBaum(QWidget* parent)
    : TfrmStammBaum(parent, TreePickerConfig{}, bareSearchState())
{
    setObjectName(QStringLiteral("frmStammBaum"));
}

// state is kept by address and must outlive the window; the pickers pass function-local statics.
TfrmStammBaum::TfrmStammBaum(QWidget* parent, const TreePickerConfig& config, SearchState& state)
    : QDialog(parent)
    , config_(config)
    , search_(&state)
{
    // Has to run before the connections, as it makes the widgets they refer to.
    buildWindow();
    setWindowTitle(config_.caption);
    // Clearing the selection reports a null item, which must not get through, since tvChange reads
    // the node without a test.
    connect(tv, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        if (now)
            tvChange(now);
    });
    connect(tv, &QTreeWidget::itemDoubleClicked, this, [this] { SB_okClick(); });
    connect(SB_Expand, &QToolButton::clicked, this, [this] { SB_ExpandClick(); });
    connect(SB_Colaps, &QToolButton::clicked, this, [this] { SB_ColapsClick(); });
    connect(SB_suchen, &QToolButton::clicked, this, [this] { SB_suchenClick(); });
    connect(SB_SuchUnten, &QToolButton::clicked, this, [this] { SB_SuchUntenClick(); });
    connect(SB_SuchOben, &QToolButton::clicked, this, [this] { SB_SuchObenClick(); });
    connect(SB_ok, &QToolButton::clicked, this, [this] { SB_okClick(); });
    connect(SB_abbruch, &QToolButton::clicked, this, [this] { SB_abbruchClick(); });
    // Lets Esc and Enter work while the tree has the focus, even without keyPreview.
    tv->installEventFilter(this);
}

TfrmStammBaum::~TfrmStammBaum() = default;

void TfrmStammBaum::buildWindow()
{
    setModal(true);
    resize(640, 560);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    P_befehl = new QFrame(this);
    P_befehl->setObjectName(QStringLiteral("P_befehl"));
    P_befehl->setFrameShape(QFrame::StyledPanel);
    commandBar_ = new QHBoxLayout(P_befehl);
    commandBar_->setContentsMargins(4, 2, 4, 2);
    SB_Expand = speedButton(P_befehl, "SB_Expand", 80907, tr("Expand"), QStyle::SP_ToolBarVerticalExtensionButton);
    SB_Colaps = speedButton(P_befehl, "SB_Colaps", 80908, tr("Collapse"), QStyle::SP_TitleBarShadeButton);
    SB_suchen = speedButton(P_befehl, "SB_suchen", 80906, tr("Search"), QStyle::SP_FileDialogContentsView);
    SB_SuchUnten = speedButton(P_befehl, "SB_SuchUnten", 80909, tr("Next"), QStyle::SP_ArrowDown);
    SB_SuchOben = speedButton(P_befehl, "SB_SuchOben", 80910, tr("Previous"), QStyle::SP_ArrowUp);
    SB_ok = speedButton(P_befehl, "SB_ok", 80911, tr("OK"), QStyle::SP_DialogOkButton);
    SB_abbruch = speedButton(P_befehl, "SB_abbruch", 80912, tr("Cancel"), QStyle::SP_DialogCancelButton);
    for (QToolButton* b : {SB_Expand, SB_Colaps, SB_suchen, SB_SuchUnten, SB_SuchOben})
        commandBar_->addWidget(b);
    // The stretch keeps OK and Cancel at the right edge.
    commandBar_->addStretch(1);
    commandBar_->addWidget(SB_ok);
    commandBar_->addWidget(SB_abbruch);
    main->addWidget(P_befehl);

    // Boxes above the tree on the left; a picker may add a panel on the right.
    body_ = new QHBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    body_->addLayout(left, 1);
    main->addLayout(body_, 1);

    BearbPan = new QFrame(this);
    BearbPan->setObjectName(QStringLiteral("BearbPan"));
    BearbPan->setAutoFillBackground(true);
    boxes_ = new QGridLayout(BearbPan);
    boxes_->setContentsMargins(6, 6, 6, 6);
    boxes_->setColumnStretch(1, 1);
    left->addWidget(BearbPan);

    // Made after BearbPan, which is its parent. It gets a row in the grid only when a picker
    // passes it to addBox.
    eSchl = makeEdit("eSchl", true);

    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setColumnCount(1);
    tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv->setSelectionBehavior(QAbstractItemView::SelectRows);
    tv->setSelectionMode(QAbstractItemView::SingleSelection);
    tv->setMouseTracking(true);   // hot tracking
    // A double click already means OK, so it must not open or close the node as well.
    tv->setExpandsOnDoubleClick(false);
    left->addWidget(tv, 1);
}

void TfrmStammBaum::addSidePanel(QWidget* panel)
{
    // Same stretch as the left column, so both share the width evenly.
    body_->addWidget(panel, 1);
}

void TfrmStammBaum::addCommandButton(QToolButton* b)
{
    // Right-aligned, left of OK.
    commandBar_->insertWidget(commandBar_->indexOf(SB_ok), b);
}

QLabel* TfrmStammBaum::addBox(const char* labelName, int tag, const QString& design, QWidget* box)
{
    // Read before anything is added, so each call opens a new row and the order of the calls is
    // the order on the screen.
    const int row = boxes_->rowCount();
    auto* l = new QLabel(design, BearbPan);
    l->setObjectName(QLatin1String(labelName));
    if (tag)
        l->setProperty("tag", tag);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    boxes_->addWidget(l, row, 0);
    boxes_->addWidget(box, row, 1);
    return l;
}

QLineEdit* TfrmStammBaum::makeEdit(const char* name, bool readOnly)
{
    auto* e = new QLineEdit(BearbPan);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

QPlainTextEdit* TfrmStammBaum::makeMemo(const char* name, int height, bool readOnly)
{
    auto* m = new QPlainTextEdit(BearbPan);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(readOnly);
    // With fixed memos the spare height goes to the tree, which has the stretch in that column.
    m->setFixedHeight(height);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m;
}

// A null box, a box of another kind and an empty box all give an empty text; for the title
// SB_okClick then writes nothing.
QString TfrmStammBaum::textOf(const QWidget* box)
{
    if (auto* e = qobject_cast<const QLineEdit*>(box))
        return e->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(box))
        return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(box))
        return t->toPlainText();
    return QString();
}

void TfrmStammBaum::setTextOf(QWidget* box, const QString& text)
{
    // TXEdit is tried first, so that its own setText is used before a more general branch can
    // match.
    if (auto* x = qobject_cast<kelpo::TXEdit*>(box))
        x->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(box))
        e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(box))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(box))
        t->setPlainText(text);
}

void TfrmStammBaum::writeTarget(const QString& key, const QString& title) const
{
    // Key and title are independent; a target that has only one of them gets only that one.
    if (target_.key)
        setTextOf(target_.key, key);
    if (target_.title)
        setTextOf(target_.title, title);
}

QString TfrmStammBaum::message(int n)
{
    // A number outside the loaded list gives an empty text instead of reading past its end.
    return n >= 0 && n < liste_uebersetzungen_90000.size() ? liste_uebersetzungen_90000[n].text : QString();
}

void TfrmStammBaum::notice(int n)
{
    notice(message(n));
}

void TfrmStammBaum::notice(const QString& text)
{
    // Declared outside the branch so that a temporary message box lives until the call below has
    // returned.
    std::unique_ptr<TF_meldung> local;
    TF_meldung* box = F_meldung;
    if (!box) {
        local = std::make_unique<TF_meldung>();
        box = local.get();
    }
    box->meldung(text, 1, 0, 0, 1);
}

// ---------------------------------------------------------------------------
// Loading

void TfrmStammBaum::BaumLaden()
{
    // A picker without a table, such as one configured with an empty table name, stays empty and
    // touches no database.
    if (config_.table.isEmpty())
        return;
    WaitCursor wait;
    tv->clear();
    // No painting while nodes are added. Both the error path and the normal end have to switch it
    // on again, or the tree stops being redrawn.
    tv->setUpdatesEnabled(false);
    fb::Statement& st = NDM->IBSQL_svz;
    try {
        // Table and column names are the program's own; the language is bound.
        QString sql = QStringLiteral("SELECT * FROM ") + config_.table + QStringLiteral("\nWHERE  ") +
                      config_.validColumn + QStringLiteral("=0");
        if (!config_.extraWhere.isEmpty())
            sql += QStringLiteral(" AND ") + config_.extraWhere;
        sql += QStringLiteral("\nAND ") + config_.langColumn + QStringLiteral("=:LANG");
        sql += QStringLiteral("\norder by ") + config_.orderBy;
        TNDM::begin(st, sql);
        st.setParam(QStringLiteral("LANG"), sprache_geladen);
        st.execute();

        const int columns = st.columnCount();
        QStringList names;
        for (int i = 0; i < columns; ++i)
            names << st.columnName(i);
        const int levels = int(config_.levelColumns.size());
        // Without compareAllLevels the deepest column is left out: a row that repeats all upper
        // values is a leaf. With it all columns are compared, and a row that changes none of them
        // makes no node.
        const int compared = config_.compareAllLevels ? levels : levels - 1;
        QVector<QString> remembered(compared);
        // The latest node of each level, from which the parent of the next row is taken.
        QVector<QTreeWidgetItem*> last(levels, nullptr);

        while (st.fetch()) {
            PickerRow row;
            for (int i = 0; i < columns; ++i)
                row.set(names[i], st.text(i));
            // The node goes to the highest level whose value changed against
            // the row before; values compare as stored, blanks included.
            int level = -1;
            // Example with three levels and compared = 2: row (A, -, -) differs in the first
            // column and goes to level 0, assuming the dashes are empty; (A, 1, -) differs in the
            // second and goes to level 1; (A, 1, x) and (A, 1, y) change neither and become leaves
            // at level 2.
            for (int i = 0; i < compared; ++i) {
                const QString v = row[config_.levelColumns[i]];
                if (v != remembered[i]) {
                    remembered[i] = v;
                    level = i;
                    // Stopping at the first change means that a row makes one node at most; deeper
                    // values are compared when the next row comes.
                    break;
                }
            }
            if (level < 0) {
                if (config_.compareAllLevels)
                    continue;
                level = levels - 1;
            }
            // Without a node one level up, the new node is put at the top instead.
            QTreeWidgetItem* parent = level > 0 ? last[level - 1] : nullptr;
            auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tv);
            // The default text is value, blank, title. tvChange splits at the first blank, so a
            // nodeText function has to keep that shape for key and title to come apart.
            node->setText(0, config_.nodeText
                                 ? config_.nodeText(row, level)
                                 : row[config_.levelColumns[level]].trimmed() + QLatin1Char(' ') +
                                       row[config_.titleColumn]);
            if (config_.nodeObject)
                node->setData(0, Qt::UserRole, config_.nodeObject(row));
            if (config_.statePicture)
                setState(node, config_.statePicture(row, level));
            last[level] = node;
        }
        TNDM::finish(st);
    } catch (const fb::Error& e) {
        // A half-built tree is not kept. As no nodes remain, the next FormActivate tries to load
        // again.
        tv->clear();
        tv->setUpdatesEnabled(true);
        TNDM::rollbackQuietly(NDM->IBTransaction_svz);
        kelpo::showDatabaseError(e);
        return;
    }
    // Top nodes stay open and everything below them is closed, so two levels are in view.
    if (config_.collapseLevel1AfterLoad) {
        tv->expandAll();
        collapseLevel1();
    }
    tv->setUpdatesEnabled(true);
}

void TfrmStammBaum::FormActivate()
{
    // A loaded tree is kept when the window is shown again, along with its expanded nodes.
    if (nodeCount() > 0)
        return;
    BaumLaden();
}

TResultarray TfrmStammBaum::textGroup(int group)
{
    // Without the shared translator a temporary one serves this single call.
    if (uebersetzer)
        return uebersetzer->ermittel_Liste(&NDM->IBTable_label, sprache_geladen, group);
    return TUebersetzer().ermittel_Liste(&NDM->IBTable_label, sprache_geladen, group);
}

QString TfrmStammBaum::fieldText(int number)
{
    // From 1000 on, texts are grouped by thousands, below that by hundreds: 5041 is entry 41 of
    // group 5000, and 541 is entry 41 of group 500.
    const int group = number >= 1000 ? number - number % 1000 : number - number % 100;
    return textGroup(group).value(number - group).text;
}

QString TfrmStammBaum::pickerTitle()
{
    // The text is looked up once per language. titledIn_ is set even when the result is empty, so
    // an empty text is not looked up at every showing; the caller's label and then the fixed
    // caption step in.
    if (config_.titleText && titledIn_ != sprache_geladen) {
        titleFromTexts_ = fieldText(config_.titleText);
        titledIn_ = sprache_geladen;
    }
    if (!titleFromTexts_.isEmpty())
        return titleFromTexts_;
    // The caller's label of the same field.
    if (config_.titleText && target_.caption && !target_.caption->text().isEmpty())
        return target_.caption->text();
    return config_.caption;
}

void TfrmStammBaum::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (config_.keyPreview) {
        // The window sees the keys before the focused control.
        for (QWidget* w : findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    // The texts follow the language, not the tree: a tree the entry window
    // loaded without the dialog must not leave the dialog untranslated.
    if (translatedIn_ != sprache_geladen) {
        translateControls(this, 0);
        translatedIn_ = sprache_geladen;
        // Comes after translateControls, so texts set by a picker here are not overwritten by that
        // call.
        translated();
    }
    setWindowTitle(pickerTitle());
    FormActivate();
}

// ---------------------------------------------------------------------------
// Nodes

int TfrmStammBaum::nodeCount() const
{
    return int(preorder(tv).size());
}

QTreeWidgetItem* TfrmStammBaum::nodeAt(int absoluteIndex) const
{
    const auto nodes = preorder(tv);
    // An index outside the tree gives null, which selectNode accepts.
    return absoluteIndex >= 0 && absoluteIndex < nodes.size() ? nodes[absoluteIndex] : nullptr;
}

int TfrmStammBaum::absoluteIndexOf(const QTreeWidgetItem* node) const
{
    // Gives -1 for a node that is not in this tree. The cast only serves the pointer comparison;
    // the node is not changed.
    return int(preorder(tv).indexOf(const_cast<QTreeWidgetItem*>(node)));
}

int TfrmStammBaum::levelOf(const QTreeWidgetItem* node)
{
    // A top node and a null node both give 0.
    int level = 0;
    for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

int TfrmStammBaum::stateOf(const QTreeWidgetItem* node)
{
    if (!node)
        return 0;
    // For a tickable node the check box itself is read, so a tick made by the user counts without
    // a call of setState: 3 is ticked, 2 is not.
    if (node->data(0, kTickableRole).toBool())
        return node->checkState(0) == Qt::Checked ? 3 : 2;
    return node->data(0, kStateRole).toInt();
}

void TfrmStammBaum::setState(QTreeWidgetItem* node, int state)
{
    // With checkStates the states 2 and 3 become a check box. Otherwise the number is stored and
    // only 1 and 2 get an icon; 3 is then kept without one.
    if (config_.checkStates && (state == 2 || state == 3)) {
        node->setData(0, kTickableRole, true);
        node->setCheckState(0, state == 3 ? Qt::Checked : Qt::Unchecked);
        return;
    }
    node->setData(0, kStateRole, state);
    switch (state) {
    case 1: node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon)); break;
    case 2: node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon)); break;
    default: node->setIcon(0, QIcon()); break;
    }
}

QVariant TfrmStammBaum::objectOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, Qt::UserRole) : QVariant();
}

void TfrmStammBaum::selectNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // Making another node current runs tvChange through the signal; for the node that is already
    // current nothing is raised.
    tv->setCurrentItem(node);
    tv->scrollToItem(node);
}

// ---------------------------------------------------------------------------
// Selection and taking over

void TfrmStammBaum::tvChange(QTreeWidgetItem* node)
{
    // Key and title are the node text split at its first blank.
    const QString text = node->text(0);
    // "12 Mining of ore" gives key "12" and title "Mining of ore". A text without a blank serves
    // as both.
    const int blank = int(text.indexOf(QLatin1Char(' ')));
    const QString key = blank < 0 ? text : text.left(blank);
    const QString title = blank < 0 ? text : text.mid(blank + 1);
    eSchl->setText(trimKey_ ? key.trimmed() : key);
    setTextOf(titleBox_, title);
    try {
        // Overrides may let fb::Error pass, as it is handled here. After an error the search
        // position keeps its old value.
        details(key.trimmed());
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(NDM->IBTransaction_svz);
        kelpo::showDatabaseError(e);
        return;
    }
    search_->lastPosition = absoluteIndexOf(node);
}

void TfrmStammBaum::SB_okClick()
{
    const QString key = eSchl->text();
    const QString title = textOf(titleBox_);
    // With an empty key or title the target keeps its contents, yet the dialog still ends as
    // accepted, so its result does not tell whether anything was written.
    if (!key.isEmpty() && !title.isEmpty())
        writeTarget(key, title);
    accept();
}

void TfrmStammBaum::SB_abbruchClick()
{
    reject();
}

// ---------------------------------------------------------------------------
// Keys

void TfrmStammBaum::handleKey(QKeyEvent* e)
{
    // Whatever is not Esc counts as OK, so callers have to filter with isEscOrEnter first.
    if (e->key() == Qt::Key_Escape)
        SB_abbruchClick();
    else
        SB_okClick();
}

static bool isEscOrEnter(const QEvent* event)
{
    // The type is tested before the cast, because events of other types are no QKeyEvent.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<const QKeyEvent*>(event)->key();
    return k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter;
}

bool TfrmStammBaum::eventFilter(QObject* watched, QEvent* event)
{
    if (isEscOrEnter(event) && (watched == tv || config_.keyPreview)) {
        handleKey(static_cast<QKeyEvent*>(event));
        // The key ends here, so the control does not act on it too and it does not come back
        // through keyPressEvent.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmStammBaum::keyPressEvent(QKeyEvent* e)
{
    // Reached while no control took the key.
    if (isEscOrEnter(e)) {
        // Without key preview only the tree (its own filter) and the bare
        // window answer Esc and Enter; a key left over by a box or the grid
        // does not close the window.
        QWidget* f = focusWidget();
        if (config_.keyPreview || !f || f == this)
            handleKey(e);
        // Leaving without the base call keeps QDialog from closing on Esc or pressing a default
        // button on Enter by itself.
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Search

bool TfrmStammBaum::askTerm(int captionText)
{
    QString term = search_->term;
    // The last term is offered for editing. Cancel leaves it as it was; confirming an empty input
    // stores the empty term and returns false, so Next and Previous ask again.
    if (!kelpo::Messenger::instance().inputQuery(message(captionText), message(17), term, this))
        return false;
    search_->term = term;
    return !term.isEmpty();
}

bool TfrmStammBaum::findIn(int from, int to)
{
    const auto nodes = preorder(tv);
    const QString term = search_->term.toLower();
    // Both ends belong to the range and their order sets the direction: 5 to 9 runs down the tree,
    // 4 to 0 runs up.
    const int step = from <= to ? 1 : -1;
    for (int i = from;; i += step) {
        // The whole node text is searched without regard to case, so a term can match the key as
        // well as the title.
        if (i >= 0 && i < nodes.size() && nodes[i]->text(0).toLower().contains(term)) {
            // Through tvChange this moves lastPosition to the hit, from where the next search goes
            // on.
            selectNode(nodes[i]);
            return true;
        }
        // Tested after the node, so the last index is searched too and from == to examines exactly
        // one node.
        if (i == to)
            return false;
    }
}

void TfrmStammBaum::notFound()
{
    // The fixed caption is used when the message texts are not loaded or have no entry 1.
    const QString caption = message(1).isEmpty() ? QStringLiteral("Information") : message(1);
    kelpo::Messenger::instance().ask(kelpo::MsgIcon::Information, caption,
                                     QLatin1Char('<') + search_->term + QStringLiteral("> ") + message(18),
                                     {QStringLiteral("OK")}, this);
}

void TfrmStammBaum::SB_suchenClick()
{
    const int n = nodeCount();
    if (n == 0)
        return;
    // With 10 nodes and last position 4 the first pass covers 5 to 9 and the second 0 to 4. At
    // position 9 the start is held at 9, so it stays inside the tree.
    const int start = std::min(search_->lastPosition + 1, n - 1);
    if (!askTerm(16))
        return;
    // A second pass from the top only when the first did not start there
    // (a start of 1 never tests node 0).
    if (findIn(start, n - 1) || (start >= 2 && findIn(0, start - 1)))
        return;
    notFound();
}

void TfrmStammBaum::SB_SuchUntenClick()
{
    const int n = nodeCount();
    if (n == 0)
        return;
    const int start = std::min(search_->lastPosition + 1, n - 1);
    // A term from an earlier search is used again without asking; SB_suchenClick is the way to
    // change it.
    if (search_->term.isEmpty() && !askTerm(20))
        return;
    // Past the last node it goes on from the top: Next finds the next match
    // wherever it lies, and says "not found" only when no node holds it.
    if (!findIn(start, n - 1) && !(start > 0 && findIn(0, start - 1)))
        notFound();
}

void TfrmStammBaum::SB_SuchObenClick()
{
    const int n = nodeCount();
    if (n == 0)
        return;
    // A tree reloaded with fewer nodes may leave the last position behind its end.
    const int start = std::min(std::max(0, search_->lastPosition - 1), n - 1);
    if (search_->term.isEmpty() && !askTerm(19))
        return;
    // From position 6 this tests nodes 5 to 0 and stops there; unlike Next it does not go on from
    // the other end.
    if (!findIn(start, 0))
        notFound();
}

// ---------------------------------------------------------------------------
// Expand and collapse

void TfrmStammBaum::SB_ExpandClick()
{
    if (nodeCount() == 0)
        return;
    WaitCursor wait;
    // Paints the window at once, before the expansion keeps the event loop busy.
    repaint();
    tv->expandAll();
    // Puts the first node in view and, if it was not current, fills the boxes with its entry.
    selectNode(nodeAt(0));
}

void TfrmStammBaum::collapseLevel1()
{
    // The top nodes keep their own state; only what lies below them is closed.
    for (int i = 0; i < tv->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tv->topLevelItem(i);
        for (int k = 0; k < top->childCount(); ++k)
            collapseWithSubtree(top->child(k));
    }
}

void TfrmStammBaum::SB_ColapsClick()
{
    if (nodeCount() == 0)
        return;
    WaitCursor wait;
    repaint();
    // In this mode the current node is left as it is, whereas the full collapse below moves to the
    // first node.
    if (config_.collapseLevel1Command) {
        collapseLevel1();
        return;
    }
    tv->collapseAll();
    // The current node may lie in a closed branch now; the first node is a top node and so remains
    // visible.
    selectNode(nodeAt(0));
}
