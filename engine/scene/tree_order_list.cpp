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

void TreeOrderList::assign(std::vector<Node*> in_tree_order) {
    _nodes.swap(in_tree_order);
    // Nearly every node keeps key 0, so only the few that set one are sorted, and the whole list is
    // merged in one pass.
    std::vector<Node*> others;
    for (Node* n : _nodes)
        if (_key(n) != 0) others.push_back(n);
    if (others.empty()) return;
    std::stable_sort(others.begin(), others.end(),
                     [this](const Node* a, const Node* b) { return _key(a) < _key(b); });
    auto first_positive =
        std::find_if(others.begin(), others.end(), [this](const Node* n) { return _key(n) > 0; });
    std::vector<Node*> ordered;
    ordered.reserve(_nodes.size());
    ordered.insert(ordered.end(), others.begin(), first_positive);
    for (Node* n : _nodes)
        if (_key(n) == 0) ordered.push_back(n);
    ordered.insert(ordered.end(), first_positive, others.end());
    _nodes.swap(ordered);
}
