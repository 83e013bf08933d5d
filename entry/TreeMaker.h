#pragma once
// Builds, searches and prunes the navigation tree of the entry window: a
// node per data area of the open series, each with the Tag of its area and
// the caption of that Tag from the 80000 texts. Choosing a node opens the
// page of its Tag (pageForTag). The searches also serve the activity tree and
// the materials tree.
//
// Nodes take the root's format; the nodes drawn teal get a gradient of that
// colour. A caption whose text entry lies beyond the loaded 80000 texts
// raises std::out_of_range; the nodes made before stay.
#include <QColor>
#include <QString>
#include <functional>
#include <unordered_map>

namespace kelpo {
class TreeModel;
class TreeNode;
class TreeView;
}

class ITreeMaker {
public:
    virtual ~ITreeMaker() = default;
    virtual kelpo::TreeModel& initTree(kelpo::TreeModel& tree) = 0;
    virtual kelpo::TreeModel& addMeasurementChilds(kelpo::TreeModel& tree) = 0;
    virtual kelpo::TreeModel& addPremiseChilds(kelpo::TreeModel& tree) = 0;
    virtual kelpo::TreeModel& addMaterialChilds(kelpo::TreeModel& tree) = 0;
};

class TTreeMaker : public ITreeMaker {
public:
    // The Tags of the nodes.
    enum : int {
        kMeasurement = 80002,
        kPremise = 80016,
        kSamples = 80022,
        kLocations = 80023,
        kWorkers = 80025,
        kRawData = 80026,
        kMaterials = 80029,
        kUsedMaterials = 80030,
        kActivities = 80031,
        kWorkerTimes = 80041,
        kRmm = 80042,
        kSamplePoints = 80054,
        kSecondSources = 80057,
        kAnalysis = 80116,
    };
    static const QColor kTeal;

    // Position of the last node in the tree's node list (root 0).
    int index = 0;

    // The start window's analysis switch; unset reads as off.
    std::function<bool()> analysisSwitch;

    // Root (Tag 80002, 170 x 26) and its five hidden children; nothing when
    // the root has children already.
    kelpo::TreeModel& initTree(kelpo::TreeModel& tree) override;
    // The same, and the view is disabled when the tree was built.
    kelpo::TreeView& initTree(kelpo::TreeView& tree);
    // Shows the root's five children.
    kelpo::TreeModel& addMeasurementChilds(kelpo::TreeModel& tree) override;
    // Locations and workers under the premise node, once.
    kelpo::TreeModel& addPremiseChilds(kelpo::TreeModel& tree) override;
    // Used materials under the materials node, once.
    kelpo::TreeModel& addMaterialChilds(kelpo::TreeModel& tree) override;

    // Each adds its node under shape unless shape has children.
    kelpo::TreeModel& addWorkerChild(kelpo::TreeModel& tree, kelpo::TreeNode* shape);
    kelpo::TreeModel& addLocationChild(kelpo::TreeModel& tree, kelpo::TreeNode* shape);
    kelpo::TreeModel& addSecondSource(kelpo::TreeModel& tree, kelpo::TreeNode* shape);
    // Sample points, and with the analysis switch the analysis values, under
    // shape; nothing when shape is itself a sample-points node.
    kelpo::TreeModel& addSample(kelpo::TreeModel& tree, kelpo::TreeNode* shape);

    kelpo::TreeModel& removeSecondSource(kelpo::TreeModel& tree);
    // The sample-points node and the analysis node beside it.
    kelpo::TreeModel& removeSamplePoint(kelpo::TreeModel& tree);
    kelpo::TreeModel& removeRmm(kelpo::TreeModel& tree);
    kelpo::TreeModel& removeUsedMaterial(kelpo::TreeModel& tree);
    kelpo::TreeModel& removeWorkerExp(kelpo::TreeModel& tree);
    kelpo::TreeModel& removePremiseChilds(kelpo::TreeModel& tree);

    // Searches over the node list; the last match wins.
    kelpo::TreeNode* findHauptmenuNode(const kelpo::TreeModel& tree, const QString& hauptmenu) const;
    kelpo::TreeNode* findNode(const kelpo::TreeModel& tree, int lfdnr, const QString& hauptmenu) const;
    kelpo::TreeNode* findNodebyTag(const kelpo::TreeModel& tree, int tag) const;
    kelpo::TreeNode* findMaterial(const kelpo::TreeModel& tree, int lfdnr) const;
    kelpo::TreeNode* findActivityNode(const kelpo::TreeModel& tree, int lfdnr) const;
    // Every activity node by running number, each the one findActivityNode
    // finds, in one walk over the root's children.
    std::unordered_map<int, kelpo::TreeNode*> activityNodes(const kelpo::TreeModel& tree) const;
    // Selects every node of one running number ("[first.lfdnr] hauptmenu",
    // or "[lfdnr] hauptmenu" when first is 0 or less); the selection first
    // cleared.
    kelpo::TreeModel& selectedNode(kelpo::TreeModel& tree, int lfdnrfirstorder, int lfdnr,
                                   const QString& hauptmenu);

    // The object name of the entry window's page a node of this Tag opens;
    // empty for none.
    static QString pageForTag(int tag);

    // Text entry Tag - 80000 of the 80000 texts.
    static QString caption(int tag);

private:
    kelpo::TreeNode* addNode(kelpo::TreeModel& tree, kelpo::TreeNode* parent, int tag, bool teal);
    // Removes the first node with the caption of tag; false when there is none.
    bool removeByCaption(kelpo::TreeModel& tree, int tag);
};
