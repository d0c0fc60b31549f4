#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/scene/node2d.h"

// The fading ribbon a blade leaves along its path: from the tip inward over most of the blade, brightest
// at the tip and at the newest sample, clear at its inner edge and at its oldest end. The weapon hands it
// the sampled blade points on every drawn frame of a swing; it keeps the last arc until told to clear.
class WeaponTrail : public Node2D {
    QCLASS(WeaponTrail, Node2D)
public:
    // How far in from the tip the ribbon reaches, as a share of the blade.
    static constexpr double INNER_SHARE = 0.85;
    // The opacity climbs toward the newest sample by this power of its place along the arc.
    static constexpr double RAMP_POWER = 1.2;

    WeaponTrail();

    double get_strength() const { return _strength; }
    void set_strength(double strength);
    Color get_color() const { return _color; }
    void set_color(Color color);
    const std::vector<Vector2>& get_heel() const { return _heel; }
    const std::vector<Vector2>& get_edge() const { return _edge; }
    double get_fade() const { return _fade; }

    // Sample 0 is the oldest; the two lists run side by side.
    void show_arc(std::vector<Vector2> heel, std::vector<Vector2> edge, double fade);
    void clear();
    bool is_empty() const { return _edge.empty(); }

    void _draw() override;

    static void _bind(ClassInfo& info);

private:
    double _strength = 0.65;
    Color _color{1, 1, 1, 1};
    std::vector<Vector2> _heel;
    std::vector<Vector2> _edge;
    double _fade = 1.0;
};
