#pragma once
// What a page of the entry window may ask of the window around it. The
// window implements it; page tests use a fake (tests/support/PageFixture.h).
// Pages reach the frame only through this interface and the series state,
// never through entry/F_start.h.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

namespace kelpo {

class LoadedLists;
class TreeNode;
class TreeView;

class EntryServices {
public:
    virtual ~EntryServices() = default;

    // The navigation tree (Tree1) and the activity tree (Tree2).
    virtual TreeView& navigationTree() = 0;
    virtual TreeView& activityTree() = 0;
    // The node last chosen in the navigation tree; nullptr for none.
    virtual TreeNode* selectedNode() const = 0;
    // The window's code list of a field number, in the form the code-list
    // reader gives (line 0 the default entry's position, then "text=code");
    // empty until a page fills it.
    virtual QStringList& codeList(int field) = 0;
    // The texts and code lists the loaders have read in the loaded language;
    // nullptr when the loaders read them every time.
    virtual LoadedLists* loadedLists() { return nullptr; }
    // Something was edited: the cancel command becomes available.
    virtual void Change() = 0;
    // The cancel command on or off (the commits of the samples page switch
    // it off while a row is refused).
    virtual void setCancelEnabled(bool on) { if (on) Change(); }
    // The screen width the layout rules use.
    virtual int screenWidth() const = 0;
    // Both trees back to a new series: the activity tree empty, the
    // navigation tree its root alone, every page's own tree emptied, and
    // the tree lists of the series state cleared.
    virtual void reset_trees() = 0;
    // The name of the current premise in the window's header.
    virtual void showPremise(const QString& name) = 0;
    // The premise name the header shows.
    virtual QString shownPremise() const { return {}; }

    // Everything below the header of the series messserieNr: the page
    // loaders, the navigation nodes and the links of the activity tree.
    virtual void load_measurement() {}
    // The window's New command (a new series on the series page).
    virtual void SB_neueClick(QObject* /*sender*/) {}
    // The activity panel shown and docked by the screen width, unless shown.
    virtual void showActivityPanel() {}
    // The four activity choosers (CB_Activity_3100, _4000, _5300, _5800) and
    // the activity selector list refilled from liste_activity.
    virtual void fill_activity_combos() {}
    // The window's Save command (a page's own save button runs it).
    virtual void SB_SpeichernClick(QObject* /*sender*/) {}
    // The window's help command.
    virtual void SB_HilfeClick() {}
    // The window's search command (the product look-up on the materials page).
    virtual void SB_suchenClick(QObject* /*sender*/) {}
    // The series' begin and end dates of the header page (DE_0042, DE_0044);
    // an invalid date when the series has none.
    virtual QDate seriesBegin() const { return {}; }
    virtual QDate seriesEnd() const { return {}; }
    // ---- What the delete steps of the pages need ----
    // The series page and the header back to a new series.
    virtual void initialisiere_0000() {}
    // The navigation node of this Tag chosen as by a click: the page shown
    // is saved, then the node's page opens and loads.
    virtual void openNavigationNode(int /*tag*/) {}
    // The item node of the activity tree chosen for linking; nullptr for none.
    virtual TreeNode* linkingActivityNode() const { return nullptr; }
    // The import of sample `sid` was deleted: the raw-data page resets its
    // description of that sample.
    virtual void importOfSampleDeleted(const QString& /*sid*/) {}
    // Whether something was typed into the window and not saved yet.
    virtual bool unsavedInput() const { return false; }
    // Before series `number` is opened over input that is not saved: the
    // window asks, saying what would be lost, and for the open series offers
    // to open it with the input carried over. False when nothing is to be
    // opened: declined, or the window has opened it itself with the input.
    virtual bool askBeforeOpening(const QString& /*number*/) { return true; }
    // The caption of the window's Cancel command, as the user sees it.
    virtual QString cancelCaption() const { return QStringLiteral("Cancel"); }
    // Runs a write of the open series that the page starts itself (outside
    // the window's Save and Delete) as one claimed write of the series.
    // False when the series changed elsewhere or was deleted: the window has
    // said so and nothing was written.
    virtual bool writeSeries(const std::function<void()>& writes)
    {
        writes();
        return true;
    }
    // A part of a page that stores its own row (an attachment's preview)
    // runs `store` here: a refusal because the series changed elsewhere
    // offers the reopening with the input, as the window's save does, and
    // once stored what was typed into the part is no longer unsaved input.
    // True when `store` stored the row.
    virtual bool storePart(QWidget* /*part*/, const std::function<bool()>& store) { return store(); }
    // A command of a page that writes a part of its record at once (a
    // measure's OK writing its local controls and its link): a refusal
    // because the series changed elsewhere offers the reopening with the
    // input, as the window's save does, once the command has ended.
    virtual void offeringReopening(const std::function<void()>& command) { command(); }
};

} // namespace kelpo
