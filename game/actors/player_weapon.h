#pragma once

#include <limits>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/scene/node2d.h"
#include "game/items/id_table.h"

class PlayerAnimation;

// The tool in a player's hand and the clock of its swing. The owner advances it on every physics tick;
// a swing runs through wind-up, cock, drive, follow-through and recovery at times set by the tool's swing
// style, sounds its whoosh, announces the blow through `impact`, stands still for hit-stop when the
// strike asks for it, lets the next swing begin from its cancel point, recovers faster when hurried, and
// holds a change of tool back until the running swing is over.
//
// Every peer runs the swings of every player it shows, so its swing and equip sounds are made locally by
// each peer and never sent to others.
class PlayerWeapon : public Node2D {
    QCLASS(PlayerWeapon, Node2D)
public:
    static constexpr double INF = std::numeric_limits<double>::infinity();
    // Recovery after the follow-through runs this much faster while the player hurries.
    static constexpr double HURRY_RATE = 2.6;
    static constexpr double WHOOSH_DB = -3.0;
    static constexpr double EQUIP_DB = -6.0;
    static constexpr double EQUIP_PITCH_SWORD = 1.1;
    static constexpr double EQUIP_PITCH_OTHER = 0.85;
    static inline const StringName EQUIP_CUE{"equip"};

    // Times in seconds from the start of a swing; windup < cocked < impact < follow < cancel < duration.
    struct Timing {
        double windup = 0.0;
        // The whoosh sounds when the swing reaches it.
        double cocked = 0.0;
        double impact = 0.0;
        // Until here the swing is committed and its bearer stands still.
        double follow = 0.0;
        // From here a new swing may begin.
        double cancel = 0.0;
        double duration = 0.0;
        // Hand offset at the end of the follow-through from its contact point, in frame pixels.
        Vector2 follow_reach;
        // Extra turn of the blade during the follow-through.
        double follow_turn = 0.0;
        StringName whoosh;
        // Seconds of blade path the trail shows; 0 for no trail, and then `trail_color` is unused.
        double trail_span = 0.0;
        Color trail_color;
        // The tool image's inner end and tip of the blade, filled in from the tool's art.
        Vector2 heel;
        Vector2 edge;
    };

    // How a basic tool's image sits in the hand. A row without an image draws nothing but the hand.
    struct ToolArt {
        String image;
        bool mirrored = false;
        // The image point held in the hand.
        Vector2 grip;
        Vector2 heel;
        Vector2 edge;
        double scale = 1.0;
        // Radians added to the blade angle.
        double twist = 0.0;
    };

    // The preset of a swing style; `fist` for any style without its own.
    static Timing preset(const StringName& style);
    static const IdTable<ToolArt> TOOL_ART;

    // The body's shift, lean and squash at a swing time.
    struct BodyPose {
        double shift = 0.0;
        double lean = 0.0;
        double squash = 0.0;
    };

    PlayerWeapon();

    bool is_swinging() const { return _elapsed < _timing.duration; }
    bool is_committed() const { return _elapsed < _timing.follow; }
    bool can_swing() const;
    // Starts a swing toward aim; refused (false, nothing changed) unless it can swing now. A forced swing
    // starts even mid-swing or mid hit-stop, and ends the hit-stop.
    bool swing(Vector2 aim, bool force = false);
    // Hit-stop: the swing stands still for at least this long.
    void hold(double seconds);
    // One physics tick.
    void advance(double delta, Vector2 facing, bool hurry = false);
    // Takes the id by value: the pending tool is handed in here and is cleared before it is read.
    void equip(StringName weapon, bool flourish = false);
    BodyPose body_pose(double time) const;

    // Read by others.
    const StringName& get_equipped() const { return _equipped; }
    const Timing& get_timing() const { return _timing; }
    double get_elapsed() const { return _elapsed; }
    // The clock before the last tick, which drawing interpolates from.
    double get_previous_elapsed() const { return _previous_elapsed; }
    Vector2 get_direction() const { return _direction; }
    double get_hitstop() const { return _hitstop; }
    // The tool that will be equipped when the running swing ends; empty for none.
    const StringName& get_pending() const { return _pending; }
    // Whether the running swing carries on from the arm's last drawn place instead of the rest pose.
    bool is_chained() const { return _chained; }
    // Seconds since the last equip with flourish; infinity before any.
    double get_draw_in_clock() const { return _draw_in; }

    // After the player's swing reaches its blow, with the swing's direction.
    Signal<Vector2> impact;
    // After a new tool is in hand.
    Signal<StringName> equipped_changed;

    void _ready() override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    void _find_figure();
    void _apply_art();

    StringName _equipped;
    Timing _timing;
    double _elapsed = INF;
    double _previous_elapsed = INF;
    Vector2 _direction{1, 0};
    double _hitstop = 0.0;
    bool _struck = false;
    bool _whooshed = true;
    bool _chained = false;
    StringName _pending;
    double _draw_in = INF;
    ObjectRef<PlayerAnimation> _figure;
};
