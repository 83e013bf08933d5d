/*
 * Shows the rows of ACTIVITY_CLASS as a three-level tree and carries the chosen code into the
 * widgets of a caller's page. Both paths, a selection in the tree (tvChange) and the call without
 * the dialog (takeOverCode), put key and title into their boxes first and then call getcode, which
 * fills the remaining holders from the database. uebernehmeSchluessel takes its values from these
 * holders and writes them through act_, so the target has to be set before either path starts.
 * Search term and position live in a static and outlast the window.
 */
#include "pickers/fSVZ_ACTIVITY_CLASS_Baum.h"

#include "controls/TXEdit.h"
#include "core/DbErrors.h"
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "controls/TranslateControls.h"
#include "core/Uebersetzer.h"
#include "platform/FbError.h"
#include "platform/PdfViewer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

TfSVZ_ACTIVITY_CLASS_Baum* fSVZ_ACTIVITY_CLASS_Baum = nullptr;

namespace {

// levelColumns run from the root to the leaves and orderBy names the same columns in the same
// order. BaumLaden compares a row only with the ones before it, so the rows of one domain have to
// arrive together.
TreePickerConfig activityConfig()
{
    TreePickerConfig c;
    c.caption = QStringLiteral("Activity class");
    c.titleText = 5041;
    c.table = QStringLiteral("ACTIVITY_CLASS");
    c.validColumn = QStringLiteral("ACT_VALID");
    c.langColumn = QStringLiteral("ACT_LANG");
    c.orderBy = QStringLiteral("ACT_SOURCE_DOMAIN,ACT_CLASS,ACT_CODE");
    c.levelColumns = {QStringLiteral("ACT_SOURCE_DOMAIN"), QStringLiteral("ACT_CLASS"), QStringLiteral("ACT_CODE")};
    c.titleColumn = QStringLiteral("ACT_TITEL");
    return c;
}

// One term and position for all instances of this picker. The base class keeps a pointer to it,
// which stays valid because the object is static.
TfrmStammBaum::SearchState& activitySearch()
{
    static TfrmStammBaum::SearchState s;
    return s;
}

// Fields whose combo boxes a take-over hides and resets before it shows those of the new class. A
// process field missing here would keep its combo visible from the class before.
const int kProcessFields[] = {5070, 5071, 5075, 5076, 5077, 5080};

QLabel* hiddenLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->hide();
    return l;
}

} // namespace

TfSVZ_ACTIVITY_CLASS_Baum::TfSVZ_ACTIVITY_CLASS_Baum(QWidget* parent)
    : TfrmStammBaum(parent, activityConfig(), activitySearch())
{
    setObjectName(QStringLiteral("fSVZ_ACTIVITY_CLASS_Baum"));
    resize(720, 760);
    trimKey_ = true;
    eSchl->setReadOnly(false);

    SB_Hilfe = new QToolButton(P_befehl);
    SB_Hilfe->setObjectName(QStringLiteral("SB_Hilfe"));
    SB_Hilfe->setProperty("tag", 80914);
    SB_Hilfe->setText(tr("Help"));
    SB_Hilfe->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    SB_Hilfe->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SB_Hilfe->setAutoRaise(true);
    addCommandButton(SB_Hilfe);
    connect(SB_Hilfe, &QToolButton::clicked, this, [this] { SB_HilfeClick(); });

    L_schl = addBox("L_schl", 80039, QStringLiteral("Key"), eSchl);
    eGruppe = makeEdit("eGruppe", true);
    // Tag 0 sets no tag property; translated() supplies the text of this label and of L_5046,
    // L_5047 and L_5045.
    L_5042 = addBox("L_5042", 0, QStringLiteral("Source domain"), eGruppe);
    eKlasse = makeEdit("eKlasse", true);
    L_5046 = addBox("L_5046", 0, QStringLiteral("Activity class"), eKlasse);
    esubKlasse = makeEdit("esubKlasse", true);
    L_5047 = addBox("L_5047", 0, QStringLiteral("Subclass"), esubKlasse);
    // Hidden but still in use: getcode stores ACT_SUBCLASS here and the take-over copies it to
    // XE_5047.
    esubKlasse->hide();
    L_5047->hide();
    M_bez = makeMemo("M_bez", 40, false);
    L_bez = addBox("L_bez", 80040, QStringLiteral("Title"), M_bez);
    M_product = makeMemo("M_product", 40, false);
    L_5045 = addBox("L_5045", 0, QStringLiteral("Product type"), M_product);
    M_Definition = makeMemo("M_Definition", 60, false);
    L_DEFINITION = addBox("L_DEFINITION", 80043, QStringLiteral("Definition"), M_Definition);
    M_Examples = makeMemo("M_Examples", 48, false);
    Label1 = addBox("Label1", 80050, QStringLiteral("Examples"), M_Examples);
    setTitleBox(M_bez);

    // Carries ACT_PRODUCT_TYP_CODE from getcode to the take-over; it is never shown and sits in no
    // layout.
    XE_product_code = new kelpo::TXEdit(BearbPan);
    XE_product_code->setObjectName(QStringLiteral("XE_product_code"));
    XE_product_code->setEing_Art(kelpo::TXEdit::vInteger);
    XE_product_code->hide();
    L_source_domain_bez = hiddenLabel(BearbPan, "L_source_domain_bez");
    L_act_class_bez = hiddenLabel(BearbPan, "L_act_class_bez");
    L_act_subclass_bez = hiddenLabel(BearbPan, "L_act_subclass_bez");
    L_ACT_SHOW_FIELD = hiddenLabel(BearbPan, "L_ACT_SHOW_FIELD");
    // Only the first instance registers; one made while it lives leaves the entry alone.
    if (!kelpo::activityClassPicking())
        kelpo::activityClassPicking() = this;
}

TfSVZ_ACTIVITY_CLASS_Baum::~TfSVZ_ACTIVITY_CLASS_Baum()
{
    // The entry may point to another instance, so only an own one is withdrawn; left in place it
    // would dangle.
    if (kelpo::activityClassPicking() == this)
        kelpo::activityClassPicking() = nullptr;
}

void TfSVZ_ACTIVITY_CLASS_Baum::takeOverInto(const ActivityClassTarget& target, const QString& code,
                                              const QString& title, int sprache)
{
    act_ = target;
    takeOverCode(code, title, sprache);
}

void TfSVZ_ACTIVITY_CLASS_Baum::chooseInto(const ActivityClassTarget& target)
{
    // The target must be stored before exec(), because the show event runs FormActivate, which
    // looks up the target's code.
    act_ = target;
    exec();
}

void TfSVZ_ACTIVITY_CLASS_Baum::translated()
{
    // The labels of the activities page's fields, from that page's texts
    // whatever group the entry window loaded last.
    const TResultarray fields = textGroup(5000);
    // The index is the field number less 5000, so 5042 is entry 42. For the product type the text
    // of the page's own label goes first, if there is one and it is not empty.
    L_5042->setText(fields.value(42).text);
    L_5046->setText(fields.value(46).text);
    L_5047->setText(fields.value(47).text);
    L_5045->setText(act_.L_5045 && !act_.L_5045->text().isEmpty() ? act_.L_5045->text() : fields.value(45).text);
}

void TfSVZ_ACTIVITY_CLASS_Baum::FormActivate()
{
    translateControls(this, 0);
    if (nodeCount() == 0) {
        BaumLaden();
        loadedLanguage_ = sprache_geladen;
    }
    // The activity's own class, or nothing: never the class chosen for
    // another activity before.
    const QString code = act_.XE_5041 ? act_.XE_5041->text().trimmed() : QString();
    QTreeWidgetItem* own = nullptr;
    // The code is compared with the node text up to its first blank, so "12" finds "12 Survey" but
    // not "121 Survey". An empty code skips the search.
    for (int i = 0, n = code.isEmpty() ? 0 : nodeCount(); i < n && !own; ++i) {
        const QString text = nodeAt(i)->text(0);
        if (text.section(QLatin1Char(' '), 0, 0).trimmed() == code)
            own = nodeAt(i);
    }
    if (own) {
        // Setting the node that is already current raises no signal, so tvChange is called
        // directly; the boxes may have been edited since or hold another target's entry. For a
        // different node selectNode reaches tvChange through the signal.
        if (tv->currentItem() == own)
            tvChange(own);
        else
            selectNode(own);
        return;
    }
    // A null current item does not reach tvChange, so the boxes are emptied by hand; clearHeld
    // alone would leave key and title standing.
    tv->setCurrentItem(nullptr);
    tv->clearSelection();
    eSchl->clear();
    M_bez->clear();
    clearHeld();
    searchState().lastPosition = 0;
}

void TfSVZ_ACTIVITY_CLASS_Baum::tvChange(QTreeWidgetItem* node)
{
    const QString text = node->text(0);
    const int blank = int(text.indexOf(QLatin1Char(' ')));
    const QString key = (blank < 0 ? text : text.left(blank)).trimmed();
    // The key box is filled before getcode runs, because getcode compares domain and class with
    // it.
    eSchl->setText(key);
    M_bez->setPlainText(blank < 0 ? text : text.mid(blank + 1));
    getcode(key, sprache_geladen);
    // getcode handles its own database errors, so the position is noted even when the row could
    // not be read.
    searchState().lastPosition = absoluteIndexOf(node);
}

// Must leave eSchl and M_bez alone: getcode calls this after its callers have filled both.
void TfSVZ_ACTIVITY_CLASS_Baum::clearHeld()
{
    L_source_domain_bez->clear();
    L_act_class_bez->clear();
    L_act_subclass_bez->clear();
    for (QLineEdit* e : {eGruppe, eKlasse, esubKlasse})
        e->clear();
    for (QPlainTextEdit* m : {M_product, M_Definition, M_Examples})
        m->clear();
    L_ACT_SHOW_FIELD->clear();
    XE_product_code->clear();
}

void TfSVZ_ACTIVITY_CLASS_Baum::getcode(const QString& xschl, int sprache)
{
    // A key without a row holds nothing of the code chosen before.
    clearHeld();
    fb::Statement& st = NDM->IBSQL_svz;
    try {
        TNDM::begin(st, QStringLiteral("SELECT * FROM ACTIVITY_CLASS\nWHERE  ACT_VALID=0\nAND ACT_LANG=:LANG\n"
                                       "AND ACT_CODE=:CODE"));
        st.setParam(QStringLiteral("LANG"), sprache);
        st.setParam(QStringLiteral("CODE"), xschl.trimmed());
        st.execute();
        // If several rows match, the last one fetched stays in the holders.
        while (st.fetch()) {
            auto text = [&st](const char* c) { return st.value(QLatin1String(c)).toString(); };
            eGruppe->setText(text("ACT_SOURCE_DOMAIN").trimmed());
            eKlasse->setText(text("ACT_CLASS").trimmed());
            esubKlasse->setText(text("ACT_SUBCLASS").trimmed());
            M_product->setPlainText(text("ACT_PRODUCT_TYP_STR"));
            M_Definition->setPlainText(text("ACT_DEFINITION"));
            M_Examples->setPlainText(text("ACT_EXAMPLES"));
            L_ACT_SHOW_FIELD->setText(text("ACT_SHOW_FIELD"));
            // A row without product code leaves the holder empty.
            XE_product_code->setText(text("ACT_PRODUCT_TYP_CODE"));
        }
        TNDM::finish(st);
    } catch (const fb::Error& e) {
        // The caller is not told of the failure, so takeOverCode still writes key and title
        // afterwards.
        TNDM::rollbackQuietly(NDM->IBTransaction_svz);
        kelpo::showDatabaseError(e);
        return;
    }
    // Titles of domain and class from the tree; the last matching node wins.
    const QString domain = eGruppe->text();
    const QString klasse = eKlasse->text();
    const QString key = eSchl->text();
    for (int i = 0, n = nodeCount(); i < n; ++i) {
        const QString t = nodeAt(i)->text(0);
        if (domain != key && t.startsWith(domain + QLatin1Char(' ')))
            L_source_domain_bez->setText(t.mid(domain.size()));
        if (klasse != key && t.startsWith(klasse + QLatin1Char(' ')))
            L_act_class_bez->setText(t.mid(klasse.size()));
    }
}

void TfSVZ_ACTIVITY_CLASS_Baum::uebernehmeSchluessel()
{
    // Counts the numbers found in ACT_SHOW_FIELD and decides the panel height at the end; it stays
    // 0 when key or title is empty.
    int n = 0;
    if (!eSchl->text().isEmpty() && !M_bez->toPlainText().isEmpty()) {
        // The combos and labels of the class before are hidden first, since the loop below only
        // shows and never hides.
        for (int field : kProcessFields) {
            if (QComboBox* cb = act_.combos.value(field)) {
                cb->hide();
                cb->setCurrentIndex(-1);
            }
        }
        for (QLabel* l : {act_.L_ACT_SHOW_1.data(), act_.L_ACT_SHOW_2.data(), act_.L_ACT_SHOW_3.data()})
            if (l)
                l->hide();

        // Widgets the caller left unset in the target are skipped.
        auto put = [](QWidget* box, const QString& text) {
            if (box)
                setTextOf(box, text);
        };
        put(act_.XE_5041, eSchl->text());
        put(act_.M_act_titel, M_bez->toPlainText());
        put(act_.XE_5042, eGruppe->text());
        put(act_.XE_5046, eKlasse->text());
        put(act_.XE_5047, esubKlasse->text());
        put(act_.M_act_class_bez, L_act_class_bez->text().trimmed());
        put(act_.M_source_domain_bez, L_source_domain_bez->text().trimmed());
        put(act_.M_product, M_product->toPlainText().trimmed());
        // No product code held: the box stays empty.
        int code = 0;
        // The result of parseInteger tells a missing code from a real 0, so no 0 is written for an
        // absent one.
        put(act_.XE_5045, kelpo::TXEdit::parseInteger(XE_product_code->text(), &code) ? QString::number(code)
                                                                                      : QString());

        // "5070;5075" gives n = 2: the first label gets tag 5070, the second 5075, and each combo
        // moves to the row of its label.
        QString rest = L_ACT_SHOW_FIELD->text();
        QLabel* places[] = {act_.L_ACT_SHOW_1, act_.L_ACT_SHOW_2, act_.L_ACT_SHOW_3};
        QLabel* place = nullptr;
        while (!rest.isEmpty()) {
            const int semi = int(rest.indexOf(QLatin1Char(';')));
            const QString item = semi < 0 ? rest : rest.left(semi);
            rest = semi < 0 ? QString() : rest.mid(semi + 1);
            bool isNumber = false;
            const int field = item.trimmed().toInt(&isNumber);
            if (!isNumber)
                continue;   // an item that is no number places nothing
            ++n;
            if (n <= 3) {
                place = places[n - 1];
                if (place) {
                    place->setProperty("tag", field);
                    place->show();
                }
            }
            // A number without a combo has already been counted and its label shown; only the
            // placing is left out.
            QComboBox* cb = act_.combos.value(field);
            if (!cb || !place)
                continue;
            // Left edge and width come from the class box, the top from the label; the combo keeps
            // its own height.
            const QRect x = act_.XE_5046 ? act_.XE_5046->geometry() : cb->geometry();
            cb->setGeometry(x.left(), place->geometry().top(), x.width(), cb->height());
            cb->show();
            // The first entry of the field's code list serves as the combo index. Without an entry
            // it is -1, which selects nothing; an entry that is no number becomes 0.
            cb->setCurrentIndex(act_.codelists.value(field).value(0, QStringLiteral("-1")).toInt());
        }
        if (act_.P_5000_Act_code1)
            translateControls(act_.P_5000_Act_code1, 5000);
    }
    if (act_.P_5000_Act_code && act_.P_5000_Act_code1) {
        const int full = act_.P_5000_Act_code1->height();
        const int process = act_.P_5000_Process ? act_.P_5000_Process->height() : 0;
        // With a full height of 200 and a process panel of 60, n of 0 or 1 gives 140, and 2 or
        // more gives 200.
        act_.P_5000_Act_code->setFixedHeight(n <= 1 ? full - process : full);
    }
}

void TfSVZ_ACTIVITY_CLASS_Baum::takeOverCode(const QString& code, const QString& title, int sprache)
{
    // The tree serves only the title look-up here; it is kept per language.
    if (nodeCount() == 0 || loadedLanguage_ != sprache_geladen) {
        BaumLaden();
        loadedLanguage_ = sprache_geladen;
    }
    eSchl->setText(code);
    M_bez->setPlainText(title);
    // The row is read in the language passed in, while the domain and class titles come from the
    // tree, which is in sprache_geladen.
    getcode(code, sprache);
    uebernehmeSchluessel();
}

void TfSVZ_ACTIVITY_CLASS_Baum::SB_okClick()
{
    // Replaces the base's way through writeTarget, as the target here is act_.
    uebernehmeSchluessel();
    accept();
}

void TfSVZ_ACTIVITY_CLASS_Baum::SB_HilfeClick()
{
    kelpo::openPdfAt(TKelpoSession::programFolderSlash() + QStringLiteral("Help/Kelpo_Help.pdf"),
                     QStringLiteral("SCREEN5041"));
}
