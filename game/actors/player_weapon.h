#pragma once

#include <array>
#include <limits>
#include <memory>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/scene/node2d.h"
#include "game/items/id_table.h"

class PlayerAnimation;
class Polygon2D;
class ShaderMaterial;
class Sprite2D;
class Texture2D;
class WeaponTrail;

// The tool in a player's hand and the clock of its swing. The owner advances it on every physics tick;
// a swing runs through wind-up, cock, drive, follow-through and recovery at times set by the tool's swing
// style, sounds its whoosh, announces the blow through `impact`, stands still for hit-stop when the
// strike asks for it, lets the next swing begin from its cancel point, recovers faster when hurried, and
// holds a change of tool back until the running swing is over.
//
// Every peer runs the swings of every player it shows, so its swing and equip sounds are made locally by
// each peer and never sent to others.
//
// On every drawn frame it draws the held tool. Over a full-view set it draws nothing: the figure paints
// the whole swing. Over the classic set it lays a small rig over the painted figure: the painted tool arm
// again as two textured bones and a hand, posed by two-bone inverse kinematics along a keyed swing path,
// the tool's image in a socket in the hand (growing and turning into it after a flourish), the fading
// ribbon of the blade, and the figure's arm shader told where the painted arm lies so it is drawn round.
// All of it is worked out in the classic frame's own pixels and placed by the figure's own transform.
//
// Children, back to front: "Trail", "Socket" (holding "Tool"), "UpperArm", "Forearm", "Hand".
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

    // The classic frame's point on the figure's origin.
    static inline const Vector2 PIVOT{168, 344};
    static constexpr double REST_ANGLE = 1.2341;
    static constexpr double RAISED_ANGLE = -2.05;
    static constexpr double COCKED_ANGLE = -2.22;
    static constexpr double DRAW_SECONDS = 0.24;
    static constexpr int TRAIL_SAMPLES = 14;
    static inline const String ARM_SHADER{"assets/shaders/weapon_arm"};
    static inline const String UNDERLAY{"assets/generated/ovrek/underlay.png"};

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

    // The classic figure's views in the order of the underlay's columns.
    static const std::array<StringName, 5> UNDERLAY_VIEWS;

    // Where the hand is and how the blade is turned at a moment of the swing, in frame pixels.
    struct KeyPose {
        Vector2 hand;
        double angle = REST_ANGLE;
    };

    // The four corners of a bone from a to b: widths at each end across it, reaching `overlap` past both.
    static std::array<Vector2, 4> bone_outline(Vector2 a, Vector2 b, double width_a, double width_b,
                                               double overlap);
    // The hand point k brought within what an arm of these bones can reach from the shoulder without
    // stretching or folding flat.
    static Vector2 reach_limit(Vector2 k, Vector2 shoulder, double upper, double lower);
    // The elbow of an arm whose hand lies at `hand`, bent to the side the painting bends it to.
    static Vector2 solve_elbow(Vector2 shoulder, Vector2 hand, double upper, double lower,
                               Vector2 source_elbow, Vector2 source_grip);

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
    // Draws the weapon at a swing time; infinity draws the rest pose.
    void present(double time);
    // The keyed hand point and blade angle at a swing time, over the classic frame last prepared.
    KeyPose key_pose(double time) const;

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
    // The hand point and blade angle last drawn, where a chained swing sets out from.
    Vector2 get_last_hand() const { return _last_hand; }
    double get_last_angle() const { return _last_angle; }
    WeaponTrail* get_trail() const { return _trail; }
    Node2D* get_socket() const { return _socket; }
    Sprite2D* get_tool_sprite() const { return _tool; }
    Polygon2D* get_upper_arm() const { return _upper; }
    Polygon2D* get_forearm() const { return _forearm; }
    Sprite2D* get_hand_sprite() const { return _hand; }
    std::shared_ptr<ShaderMaterial> get_arm_material() const { return _arm_material; }
    // How many times the frame-dependent part of the pose has been worked out.
    int get_pose_preparations() const { return _preparations; }

    // After the player's swing reaches its blow, with the swing's direction.
    Signal<Vector2> impact;
    // After a new tool is in hand.
    Signal<StringName> equipped_changed;

    void _ready() override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    // Everything that depends only on the figure's frame, worked out once per change of it.
    struct PoseCache {
        bool valid = false;
        StringName animation;
        int frame = -1;
        int octant = -1;
        bool walking = false;
        Vector2 grip;
        Vector2 shoulder;
        Vector2 elbow;
        bool back = false;
        bool hand_visible = false;
        double upper = 0.0;
        double lower = 0.0;
        std::array<Vector2, 4> upper_outline{};
        std::array<Vector2, 4> forearm_outline{};
        Vector2 hand_corner;
    };

    void _find_figure();
    void _build_parts();
    void _apply_art();
    void _take_transform(Vector2 position, double rotation, Vector2 scale, double skew);
    void _present_nothing();
    void _prepare_pose();
    void _update_trail(double time);
    bool _holds_arm_shader() const;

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

    WeaponTrail* _trail = nullptr;
    Node2D* _socket = nullptr;
    Sprite2D* _tool = nullptr;
    Polygon2D* _upper = nullptr;
    Polygon2D* _forearm = nullptr;
    Sprite2D* _hand = nullptr;
    std::shared_ptr<ShaderMaterial> _arm_material;
    // The art row in use: the equipped tool's, or the fists' for a tool without one.
    const ToolArt* _art = nullptr;
    PoseCache _pose;
    int _preparations = 0;
    Vector2 _last_hand;
    double _last_angle = REST_ANGLE;
    Vector2 _chain_hand;
    double _chain_angle = REST_ANGLE;
};
