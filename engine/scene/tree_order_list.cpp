#include "engine/scene/tree_order_list.h"

#include <algorithm>

#include "engine/scene/node.h"

bool TreeOrderList::_before(const Node* a, const Node* b) const {
    const int ka = _key(a), kb = _key(b);
    if (ka != kb) return ka < kb;
    return Node::_tree_order_before(a, b);
}

void TreeOrderList::insert(Node* node) {
    auto at = std::lower_bound(_nodes.begin(), _nodes.end(), node,
                               [this](const Node* a, const Node* b) { return _before(a, b); });
    _nodes.insert(at, node);
}

void TreeOrderList::erase(Node* node) {
    auto at = std::lower_bound(_nodes.begin(), _nodes.end(), node,
                               [this](const Node* a, const Node* b) { return _before(a, b); });
    // A node found where its order puts it; else wherever it stands, should its key have moved.
    if (at == _nodes.end() || *at != node) at = std::find(_nodes.begin(), _nodes.end(), node);
    if (at != _nodes.end()) _nodes.erase(at);
}
