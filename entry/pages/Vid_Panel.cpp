/*
 * Keeps the value panels in the scroll box's vertical layout in step with mListe_Panel, whose
 * order decides the position labels and the VIDs of the rows. A page is built by erzeuge_VID,
 * which empties the box and sets the language, then add_VID for each value description, then
 * sort_Liste, which orders, numbers and shows the result. Clicks come back with a panel's creation
 * number, and itemOf and delete_VID look for the item whose mIndex is one less. Items made by
 * add_VID have no scroll box, template or table, so the layout methods belong on the manager.
 */
#include "entry/pages/Vid_Panel.h"

#include "core/BasicDataTable.h"
#include "entry/pages/ValuePanel.h"
#include "pickers/Fchemical_CLASS.h"
#include "platform/Messenger.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

TVid_Panel::TVid_Panel(QScrollArea* scrollBox, TValuePanel* tmpl, IBasicDataTable* table)
    : scrollBox_(scrollBox), template_(tmpl), table_(table)
{
    // table_ does not own a table that was passed in, so that table must outlive the manager;
    // ownTable_ owns the fallback.
    if (!table_) {
        ownTable_ = std::make_unique<TBasicDataTable>();
        table_ = ownTable_.get();
    }
    scrollBox_->setWidgetResizable(true);
    if (!scrollBox_->widget())
        scrollBox_->setWidget(new QWidget);
    QWidget* b = scrollBox_->widget();
    // A layout already present is kept and must be a QVBoxLayout, since it is cast without a
    // check. The one made here ends in a stretch that pushes the panels to the top.
    if (!b->layout()) {
        auto* layout = new QVBoxLayout(b);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        layout->addStretch(1);
    }
    auto* layout = static_cast<QVBoxLayout*>(b->layout());
    if (template_ && layout->indexOf(template_) < 0) {
        template_->setParent(b);
        layout->insertWidget(0, template_);
    }
    if (template_)
        template_->hide();
}

TVid_Panel::~TVid_Panel() = default;

QWidget* TVid_Panel::box() const
{
    return scrollBox_->widget();
}

// The result follows the order of the box's children, not the sorted order of mListe_Panel, so
// positions must not be taken from it.
QList<TValuePanel*> TVid_Panel::panels() const
{
    QList<TValuePanel*> out;
    for (TValuePanel* p : box()->findChildren<TValuePanel*>(QString(), Qt::FindDirectChildrenOnly))
        if (p != template_)
            out << p;
    return out;
}

void TVid_Panel::erzeuge_VID(int language)
{
    // Detaching comes before the deferred deletion, so panels() stops finding these widgets at
    // once although they are destroyed later.
    for (QWidget* p : box()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (p == template_)
            continue;
        p->hide();
        box()->layout()->removeWidget(p);
        p->setParent(nullptr);
        p->deleteLater();
    }
    scrollBox_->hide();
    mListe_Panel.clear();
    mLanguage = language;
}

TValuePanel* TVid_Panel::build_Panel(int n, int colour, const QString& title, const Tmethode* methode, int code)
{
    auto* panel = new TValuePanel(n, box());
    if (template_)
        panel->takeOverFrom(*template_);
    panel->setValueDescription(code, title, colour);
    panel->setMethod(methode);
    panel->fillUnits(*table_, mLanguage);
    panel->L_lfdnr_9000_VID->setText(QString::number(mlfdnr));
    auto* layout = static_cast<QVBoxLayout*>(box()->layout());
    // Inserting at count - 1 keeps the stretch last: with the template, two panels and the stretch
    // the count is 4, and the new panel goes in at 3.
    layout->insertWidget(layout->count() - 1, panel);
    panel->show();

    connect(panel, &TValuePanel::openClicked, this, &TVid_Panel::SB_OpenClick);
    connect(panel, &TValuePanel::closeClicked, this, &TVid_Panel::SB_CloseClick);
    // The number is looked up before anything moves; sort_Liste then closes the gap in the
    // position labels, so afterDelete sees a renumbered page.
    connect(panel, &TValuePanel::deleteClicked, this, [this](int k) {
        if (confirmDelete && !confirmDelete(k))
            return;
        delete_VID(k);
        sort_Liste();
        if (afterDelete)
            afterDelete();
    });
    connect(panel, &TValuePanel::analysisMethodClicked, this, &TVid_Panel::analysisMethodClicked);
    connect(panel, &TValuePanel::methodEnterPressed, this, &TVid_Panel::methodEnterPressed);
    return panel;
}

// With mIndex at 4 the panel is created as number 5, its item keeps 4 and the manager moves on to
// 5. The returned reference survives later additions because the list holds pointers; it ends when
// the item is deleted or the list is cleared.
TVid_Panel& TVid_Panel::add_VID(const Tchemical& chemical, const Tmethode* methode)
{
    auto item = std::unique_ptr<TVid_Panel>(new TVid_Panel);
    ++mlfdnr;
    const int n = mIndex + 1;
    item->mPanel = build_Panel(n, chemical.VDE_Color, chemical.VDE_TITEL, methode, chemical.VDE_CODE);
    item->mIndex = mIndex;
    item->mSort = chemical.VDE_SORT;
    item->mCode = chemical.VDE_CODE;
    ++mIndex;
    mListe_Panel.push_back(std::move(item));
    return *mListe_Panel.back();
}

void TVid_Panel::sort_Liste()
{
    scrollBox_->show();
    auto* layout = static_cast<QVBoxLayout*>(box()->layout());
    for (const auto& item : mListe_Panel)
        if (item->mPanel)
            layout->removeWidget(item->mPanel);
    // Equal sort numbers keep the order in which they were added.
    std::stable_sort(mListe_Panel.begin(), mListe_Panel.end(),
                     [](const auto& a, const auto& b) { return a->mSort < b->mSort; });
    // The panels have just left the layout, so with a template at index 0 the first one goes back
    // in at 1, ahead of the stretch.
    int at = template_ ? layout->indexOf(template_) + 1 : 0;
    int p = 0;
    for (const auto& item : mListe_Panel) {
        // Counted before the test for a missing panel, as in rows(), so label and VID stay equal.
        ++p;
        if (!item->mPanel)
            continue;
        item->mPanel->L_lfdnr_9000_VID->setText(QString::number(p));
        layout->insertWidget(at++, item->mPanel);
        item->mPanel->show();
    }
    box()->updateGeometry();
}

// The index is the creation number, not the position shown on the page.
void TVid_Panel::delete_VID(int index)
{
    try {
        const auto it = std::find_if(mListe_Panel.begin(), mListe_Panel.end(),
                                     [&](const auto& item) { return item->mIndex == index - 1; });
        if (it == mListe_Panel.end() || !(*it)->mPanel)
            throw std::runtime_error("no such panel");
        // The pointer is taken out first because erase destroys the item and invalidates the
        // iterator.
        TValuePanel* panel = (*it)->mPanel;
        mListe_Panel.erase(it);
        if (panels().isEmpty()) {
            scrollBox_->hide();
            return;
        }
        // The click that asks for this comes from inside the panel.
        panel->hide();
        box()->layout()->removeWidget(panel);
        panel->setParent(nullptr);
        panel->deleteLater();
        box()->update();
        --mlfdnr;
    } catch (...) {
        kelpo::Messenger::instance().showMessage(QStringLiteral("Fehler!"));
    }
}

TVid_Panel* TVid_Panel::itemOf(int n) const
{
    for (const auto& item : mListe_Panel)
        if (item->mIndex == n - 1)
            return item.get();
    return nullptr;
}

void TVid_Panel::SB_OpenClick(int n)
{
    if (TVid_Panel* item = itemOf(n); item && item->mPanel)
        item->mPanel->expand();
}

void TVid_Panel::SB_CloseClick(int n)
{
    if (TVid_Panel* item = itemOf(n); item && item->mPanel)
        item->mPanel->collapse();
}

void TVid_Panel::SB_Open_AllClick(QWidget* SB_Open_All, QWidget* SB_Close_All)
{
    QList<TValuePanel*> all = panels();
    if (template_)
        all.prepend(template_);
    for (TValuePanel* p : all)
        p->expand();
    if (SB_Close_All)
        SB_Close_All->show();
    if (SB_Open_All)
        SB_Open_All->hide();
}

void TVid_Panel::SB_Close_AllClick(QWidget* SB_Open_All, QWidget* SB_Close_All)
{
    QList<TValuePanel*> all = panels();
    if (template_)
        all.prepend(template_);
    for (TValuePanel* p : all)
        p->collapse();
    if (SB_Close_All)
        SB_Close_All->hide();
    if (SB_Open_All)
        SB_Open_All->show();
}

TTemList TVid_Panel::rows(const TTem& head, const kelpo::CodeList& list9026, const kelpo::CodeList& list9030) const
{
    TTemList out;
    int p = 0;
    for (const auto& item : mListe_Panel) {
        auto row = std::make_unique<TTem>();
        row->mST_9001_MID = head.mST_9001_MID;
        row->mST_9002_MPID = head.mST_9002_MPID;
        row->mST_9003_SID = head.mST_9003_SID;
        // The VID comes from the list order, so sort_Liste has to run before this for the rows to
        // match the page.
        row->mST_9004_VID = ++p;
        row->mST_9005_SORT = item->mSort;
        row->mST_9021_VDE_CODE = item->mCode;
        row->mST_9060_VOL = head.mST_9060_VOL;
        row->mST_9061_VOL_UNIT = head.mST_9061_VOL_UNIT;
        if (item->mPanel)
            item->mPanel->commitRow(*row, list9026, list9030);
        out.push_back(std::move(row));
    }
    return out;
}
