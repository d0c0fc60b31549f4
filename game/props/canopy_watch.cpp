/*
 * Sorts resting crowns into a hash grid by world position and, on every process frame, searches
 * the squares around the actors' feet. Filing and unfiling keep the crown's own record, the
 * square's list and the running count in step. The grid is a coarse filter: the exact test is the
 * crown's own, and waking a crown calls back into unfile().
 */
#include "game/props/canopy_watch.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/scene/scene_tree.h"
#include "game/props/canopy_fade.h"

namespace {
constexpr const char* KEY = "canopy_watch";
}  // namespace

CanopyWatch* CanopyWatch::of(SceneTree* tree) {
    if (!tree) return nullptr;
    std::shared_ptr<void>& slot = tree->extension(KEY);
    if (!slot) slot = std::make_shared<CanopyWatch>(tree);
    return static_cast<CanopyWatch*>(slot.get());
}

CanopyWatch::CanopyWatch(SceneTree* tree) : _tree(tree) {
    tree->process_frame.connect([this] { _frame(); });
}

// Floor, since a plain cast rounds toward zero: x = -10 belongs to square -1, but a cast would put
// it in square 0.
int CanopyWatch::_cell_of(float v) {
    return static_cast<int>(std::floor(v / CELL));
}

void CanopyWatch::gather(const SceneTree& tree, std::vector<Vector2>& feet) {
    feet.clear();
    for (Node* member : tree.get_nodes_in_group(CanopyFade::REVEAL_GROUP))
        if (const auto* actor = object_cast<Node2D>(member)) feet.push_back(actor->get_global_position());
}

const std::vector<Vector2>& CanopyWatch::feet() {
    if (_feet_frame != _tree->get_process_frames()) {
        _feet_frame = _tree->get_process_frames();
        gather(*_tree, _feet);
    }
    return _feet;
}

void CanopyWatch::file(CanopyFade* crown) {
    // The old entry goes first, while _cell still says which square lists the crown.
    if (crown->_watch == this) unfile(crown);
    const Vector2 at = crown->get_global_position();
    crown->_cell = _key(_cell_of(at.x), _cell_of(at.y));
    crown->_watch = this;
    _cells[crown->_cell].push_back(crown);
    ++_filed;
    // Offsets from the feet at which this crown's cover holds the actor's focus.
    const Rect2& cover = crown->cover_rect;
    // A crown hides an actor when feet - crown + actor_focus lies in the cover, so crown - feet
    // starts at actor_focus - cover.end(). The default fields give (-64, -30) to (64, 160).
    const Rect2 reach(crown->actor_focus - cover.end(), cover.size);
    _reach = _any_reach ? _reach.merge(reach) : reach;
    _any_reach = true;
}

void CanopyWatch::unfile(CanopyFade* crown) {
    if (crown->_watch != this) return;
    crown->_watch = nullptr;
    auto cell = _cells.find(crown->_cell);
    if (cell == _cells.end()) return;
    std::vector<CanopyFade*>& crowns = cell->second;
    auto it = std::find(crowns.begin(), crowns.end(), crown);
    if (it == crowns.end()) return;
    *it = crowns.back();
    crowns.pop_back();
    --_filed;
    if (crowns.empty()) _cells.erase(cell);
}

void CanopyWatch::_frame() {
    if (_filed == 0) return;
    const std::vector<Vector2>& seen = feet();
    _woken.clear();
    // With the default reach, feet at (0, 0) search (-72, -38) to (72, 168), which is squares -1
    // and 0 on both axes.
    const Rect2 reach = _reach.grow(SLACK);
    for (const Vector2& at : seen) {
        const Rect2 around(at + reach.position, reach.size);
        const int x0 = _cell_of(around.position.x), x1 = _cell_of(around.end().x);
        const int y0 = _cell_of(around.position.y), y1 = _cell_of(around.end().y);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                auto cell = _cells.find(_key(x, y));
                if (cell == _cells.end()) continue;
                for (CanopyFade* crown : cell->second)
                    if (crown->_hides_any(seen)) _woken.push_back(crown);
            }
    }
    // Woken after the look, so that the cells do not change under it; a crown two actors found wakes once.
    for (CanopyFade* crown : _woken) crown->_wake();
}
