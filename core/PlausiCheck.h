#pragma once
// The plausibility check of a measurement series: which compulsory fields of
// the series are still empty, and which stored rows stop before they start,
// read directly from the database, as a tree of findings, and the work
// status that follows ("30" complete, "10" not).
//
// Which fields are compulsory is data (N_FELD with FE_CONPULSORY = 1 and the
// field labels of N_FELDNAMEN). A field name is used only when the table of
// its group has a column of that name.
//
// Each node of the findings tree is one row of the findings table, in the
// order the check creates them; row 0 is the root. The window shows the rows
// as the tree `tv_plausi` and the table `ASG_plausi`.
#include "core/Uebersetzer.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class IMeasurement;

namespace kelpo {

// One compulsory field: a row of the compulsory-field list.
struct PlausiField {
    QString group;     // "0" for the header, else the table number of its tab
    int field = 0;     // FE_FELD
    QString column;    // the table's column, as the table names it
    QString label;     // FN_IDENTIFIER in the loaded language
};

// One node of the findings tree and its row of the findings table.
struct PlausiFinding {
    QString text;                  // column 0
    QString tab;                   // column 1: Tag of the tab ("1" for the header)
    QString field;                 // column 2: field number of a missing field, else empty
    std::array<QString, 4> keys;   // columns 5 .. 8: the keys of the node's record
    int state = 1;                 // 1 complete, 2 record, 3 missing, 4 incomplete
    int parent = -1;               // row of the parent node; -1 for the root
};

class PlausiCheck {
public:
    struct Input {
        QString mid;                 // the open series
        int institute = 0;
        QString creator;             // the user who made it (ST_0003_USERID)
        int language = 1;            // of the labels and of text 5336
        bool showFieldNumbers = false;
        TResultarray captions;       // the 80000 text list
        // The activity id of the first used material of each group of the
        // open series' used materials, in list order.
        QStringList usedMaterialGroupAids;
        // The finding of a stored row whose stop lies before its start
        // (message 72 of the loaded language).
        QString stopBeforeStart = QStringLiteral("The stop date lies before the start date.");
    };

    // Runs the check, rebuilding the findings from nothing, and stores the
    // status through `measurement`. False after a database error: its box
    // has been shown, no status was written, and the findings hold what was
    // built until then.
    bool run(const Input& in, IMeasurement& measurement);

    // The compulsory-field list, read at the first run and kept.
    const std::vector<PlausiField>& fields() const { return fields_; }
    const std::vector<PlausiFinding>& findings() const { return findings_; }
    // "30" or "10" after a successful run, else empty.
    const QString& status() const { return status_; }
    // Whether the findings are those of this series: its number, institute
    // and creator as the run was given them. False when there are none.
    bool madeFor(const QString& mid, int institute, const QString& creator) const;
    // No findings: those held were of a series no longer open.
    void clear();

    // The rows in tree order (depth first, children in creation order): the
    // node at absolute index i is row displayOrder()[i].
    std::vector<int> displayOrder() const;
    // The node texts in tree order, for the search.
    QStringList nodeTexts() const;
    // One line per node in tree order: two blanks per level, the state, a
    // blank, the text, then "|tab|field|key5|key6|key7|key8".
    QString dump() const;

    // The node to select after a run: the last selected one when it lies
    // strictly between the root and the end, else the node at index 1.
    static int indexAfterRun(int lastIndex, int nodeCount);

private:
    struct Area;
    struct Row;

    void readFields(int language);
    std::vector<PlausiField> fieldsOf(const QString& group) const;
    QString caption(int entry) const;
    int add(int parent, const QString& text, const QString& tab, const QString& field,
            const std::array<QString, 4>& keys, int state);
    void addGaps(int parent, const std::vector<PlausiField>& fields, const Row& row, const QString& tab,
                 const std::array<QString, 4>& keys);
    void checkArea(const Area& a);
    int areaNode(const Area& a, int& node);
    QString usedMaterialText(const QString& aid);

    Input in_;
    bool fieldsRead_ = false;
    std::vector<PlausiField> fields_;
    std::vector<PlausiFinding> findings_;
    QString status_;
    TResultarray texts5300_;
    bool texts5300Read_ = false;
};

// The text search over the findings (case-insensitive containment).
enum class PlausiSearch {
    Wrap,   // forward from the node after `current`, then from the top
    Down,   // forward from the node after `current` to the end
    Up,     // backward from the node before `current` to the top
};
// The absolute index of the match, -1 when there is none.
int plausiSearch(const QStringList& nodeTexts, int current, const QString& text, PlausiSearch how);
// The information text when nothing matches: "<text> " followed by message 18.
QString plausiNotFound(const QString& text, const QString& message18);

} // namespace kelpo
