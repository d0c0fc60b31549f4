#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/core/vector2.h"

class CanopyFade;
class SceneTree;

// The crowns of one tree that are at rest, filed by where they stand, and where the actors that crowns
// look for stand this frame. A crown at full opacity with nobody behind it stops its per-frame step and is
// filed here; at the start of every frame the watch looks about each actor's feet and wakes the filed
// crowns that hide it, so that a frame costs what the actors do and not what the forest holds. Crowns do
// not walk: one is filed where it stood when it came to rest, and files itself again when its own
// transform changes.
class CanopyWatch {
public:
    // A side of the squares the crowns are filed in, in world pixels.
    static constexpr float CELL = 256.0f;
    // How far a filed crown may have stood from where it is looked for: the shiver of a struck trunk.
    static constexpr float SLACK = 8.0f;

    // The watch of `tree`, made on first use and freed with the tree.
    static CanopyWatch* of(SceneTree* tree);

    explicit CanopyWatch(SceneTree* tree);

    // Where the members of the crowns' reveal group stand now.
    static void gather(const SceneTree& tree, std::vector<Vector2>& feet);
    // Where they stand this frame, gathered once per frame when first asked.
    const std::vector<Vector2>& feet();

    // Files `crown`, which stands at rest in this watch's tree, or files it again where it stands now.
    void file(CanopyFade* crown);
    void unfile(CanopyFade* crown);
    size_t filed() const { return _filed; }

private:
    static int64_t _key(int x, int y) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(y); }
    static int _cell_of(float v);
    void _frame();

    SceneTree* _tree;
    std::unordered_map<int64_t, std::vector<CanopyFade*>> _cells;
    size_t _filed = 0;
    // Where, relative to an actor's feet, a filed crown can stand that hides the actor.
    Rect2 _reach;
    bool _any_reach = false;
    std::vector<Vector2> _feet;
    uint64_t _feet_frame = UINT64_MAX;
    std::vector<CanopyFade*> _woken;
};
