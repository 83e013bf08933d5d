#pragma once
// The value panels of the analysis page: builds, numbers, sorts and removes
// them in the page's scroll box. One manager (the page's `vid`) holds one
// item per panel; an item is a TVid_Panel of its own with the panel, its
// number - 1, the value description's sort number and code.
//
// Panel names keep the number of their creation (mIndex + 1 at adding);
// their position labels show their place on the page after sort_Liste.
#include "core/Tem.h"
#include "entry/pages/CodeListBinding.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QScrollArea;
class QWidget;
class IBasicDataTable;
class TValuePanel;
struct Tchemical;
struct Tmethode;

class TVid_Panel : public QObject {
    Q_OBJECT
public:
    // The manager of the panels in scrollBox, copies of tmpl (P_Value_0,
    // which lives in the scroll box and stays hidden). Units come from table
    // (a TBasicDataTable when null).
    TVid_Panel(QScrollArea* scrollBox, TValuePanel* tmpl, IBasicDataTable* table = nullptr);
    ~TVid_Panel() override;

    int mLanguage = 0;
    int mIndex = 0;
    int mSort = 0;
    int mCode = 0;
    int mlfdnr = 0;
    QPointer<TValuePanel> mPanel;
    std::vector<std::unique_ptr<TVid_Panel>> mListe_Panel;

    // Removes every panel but the template, hides the scroll box and starts
    // an empty list; mIndex and mlfdnr go on.
    void erzeuge_VID(int language);
    // One panel for a value description and its method (may be null);
    // returns the new item, appended to mListe_Panel.
    TVid_Panel& add_VID(const Tchemical& chemical, const Tmethode* methode);
    // Shows the scroll box with the panels top to bottom by ascending sort
    // number (equal ones in their adding order), numbered 1, 2, ...
    void sort_Liste();
    // Removes panel number `index`; a failure shows "Fehler!".
    void delete_VID(int index);

    void SB_OpenClick(int n);
    void SB_CloseClick(int n);
    // Every panel (the template too, which stays hidden) and the page's two buttons.
    void SB_Open_AllClick(QWidget* SB_Open_All, QWidget* SB_Close_All);
    void SB_Close_AllClick(QWidget* SB_Open_All, QWidget* SB_Close_All);

    // The page's rows in display order: the head's series, sample and flow,
    // VID = position + 1, the item's sort number and code, the panel's controls.
    TTemList rows(const TTem& head, const kelpo::CodeList& list9026, const kelpo::CodeList& list9030) const;
    // The item whose panel holds that number; null when none.
    TVid_Panel* itemOf(int n) const;

    // A panel's Delete button removes its panel when this gives true (no
    // question when unset); afterDelete runs once it is gone.
    std::function<bool(int n)> confirmDelete;
    std::function<void()> afterDelete;

signals:
    // The page answers these with the analytical-method picker.
    void analysisMethodClicked(TValuePanel* panel);
    void methodEnterPressed(TValuePanel* panel);

private:
    TVid_Panel() = default;
    TValuePanel* build_Panel(int n, int colour, const QString& title, const Tmethode* methode, int code);
    QWidget* box() const;
    QList<TValuePanel*> panels() const;

    QScrollArea* scrollBox_ = nullptr;
    TValuePanel* template_ = nullptr;
    IBasicDataTable* table_ = nullptr;
    std::unique_ptr<IBasicDataTable> ownTable_;
};
