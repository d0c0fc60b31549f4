#pragma once

#include <vector>

class Node;

// Nodes of one tree in the order the tree calls them: by a key (a processing priority), then in tree
// order. Kept as nodes enter and leave, so a tick walks what is listed rather than the whole tree.
class TreeOrderList {
public:
    using Key = int (*)(const Node*);
    explicit TreeOrderList(Key key) : _key(key) {}

    // For a node not listed yet.
    void insert(Node* node);
    // Nothing when the node is not listed.
    void erase(Node* node);
    void clear() { _nodes.clear(); }
    const std::vector<Node*>& nodes() const { return _nodes; }

private:
    bool _before(const Node* a, const Node* b) const;

    Key _key;
    std::vector<Node*> _nodes;
};
