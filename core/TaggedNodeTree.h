#pragma once
// The node texts of a tree, reached by Tag: what the control translation needs
// from a tree, so that trees without a window (the tree model) can take it.
#include <QString>

namespace kelpo {

// Trees whose node texts are translated by translatePanel implement this:
// nodes in creation order, each with a Tag; the first text line is replaced.
class TaggedNodeTree {
public:
    virtual ~TaggedNodeTree() = default;
    virtual int taggedNodeCount() const = 0;
    virtual int taggedNodeTag(int i) const = 0;
    virtual void setTaggedNodeFirstLine(int i, const QString& text) = 0;
};

} // namespace kelpo
