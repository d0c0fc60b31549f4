#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/physics/physics_shape_query_parameters2d.h"
#include "engine/scene/node2d.h"
#include "game/items/cost.h"

class Blueprint;
class Player;
class Structure;

// Build mode: an overlay in which the local player chooses a blueprint, sees its preview snapped to the
// blueprint's grid under the pointer or ahead of the player, places it for its price, drags out lines of
// fences, turns fences, or picks a built structure to take down for half its cost. While open, the spot
// is tested every frame and the first rule that fails is the status. It never pauses the game.
//
// Placing, paying and refunding happen only on the host or in solo play; a co-op client's build mode
// previews and checks against its own copies and sends each click to the host as the command "build",
// which the host runs through `replay`.
// The world's replication then carries the placed structure to the clients ("@blueprint") and the paid
// materials to the builder's pack ("@materials").
class Builder : public Node2D {
    QCLASS(Builder, Node2D)
public:
    // The farthest a build spot, or a structure to dismantle, may be from the player.
    static constexpr double RANGE = 176.0;
    // Building is allowed inside the world rectangle shrunk by this much on every side.
    static constexpr float BOUNDS_INSET = 42.0f;
    // A structure is picked for dismantling only when its pick distance is below this.
    static constexpr double PICK_RADIUS = 22.0;
    static constexpr Color VALID_TINT{0.5f, 1.0f, 0.64f, 0.58f};
    static constexpr Color INVALID_TINT{1.0f, 0.3f, 0.26f, 0.52f};
    static constexpr Color DISMANTLE_TINT{1.0f, 0.5f, 0.42f};
    // How far ahead of the player the aim point lies when aiming by facing.
    static constexpr double GAMEPAD_REACH = 64.0;
    // A preview farther than this from its spot jumps there instead of easing.
    static constexpr double GHOST_JUMP = 96.0;
    static constexpr double GHOST_FOLLOW = 28.0;
    static constexpr double TINT_FOLLOW = 20.0;
    // How far a refusal shakes the preview.
    static constexpr float DENY_SHAKE = 7.0f;
    static constexpr double RING_FADE_SECONDS = 0.15;
    static constexpr Color RING_COLOR{0.98f, 0.86f, 0.58f};
    static constexpr Color PAID_COLOR{0.92f, 0.78f, 0.6f};
    static constexpr Color REFUND_COLOR{0.85f, 0.95f, 0.75f};
    // Where the paid and refunded texts float up from, above the spot.
    static constexpr float TEXT_LIFT = 52.0f;

    static inline const String NEEDS{"Needs "};
    static inline const String ALREADY_ONE{"The camp already has one"};
    static inline const String TOO_FAR{"Too far away"};
    static inline const String AT_THE_EDGE{"Too close to the edge of the woods"};
    static inline const String IN_THE_WAY{"Something is in the way"};
    static inline const String POINT_AT_SOMETHING{"Point at something you built"};

    Builder();

    // Where building is allowed: the world rectangle less BOUNDS_INSET all round. Its right and bottom
    // edges are outside.
    static Rect2 bounds();

    // Read by the touch controls, the pack and the atlas.
    bool is_open = false;
    const Blueprint* selected = nullptr;
    // The facing of new structures; kept across blueprints and openings.
    int64_t facing = 0;
    // Empty while the spot is buildable (or, with the tool, while a structure is picked), else why not.
    String status;

    // On opening (true) and closing (false).
    Signal<bool> opened_changed;
    // After every selection and deselection (none).
    Signal<const Blueprint*> selection_changed;
    Signal<String> status_changed;
    // On every refused click: the reason and what the selected blueprint's price lacks (empty without a
    // selection).
    Signal<String, Cost> denied;

    // The player who builds and the node new structures join.
    void setup(Player* builder_player, Node* world_entities);
    Player* get_player() const;
    Node* get_entities() const;

    void open();
    void close();
    void toggle();
    void select(const Blueprint* blueprint);
    void deselect();
    void rotate_by(int64_t step);
    // The catalogue in its order, less every unique blueprint of which one stands.
    std::vector<const Blueprint*> options() const;
    void cycle(int64_t step);
    // What the player pays for a blueprint: their calling's price of its base cost.
    Cost cost(const Blueprint* blueprint) const;
    // Builds the selected blueprint at the spot for its price; the new structure, or none when refused,
    // when nothing buildable is selected, or on a client (which sends the click to the host instead).
    Structure* place();

    // The host's replay of a guest's build click: the guest's player, the world's Entities and the world
    // root; the blueprint id, the world point the guest aimed at (unsnapped) and its facing. Runs the
    // click exactly as a local one against that player, and hands every refusal to `refused`.
    static void replay(Node* world_root, Player* actor, Node* world_entities, const StringName& id,
                       Vector2 point, int64_t facing, const std::function<void(const String&)>& refused);

    // ---- read by tests and the presentation ----
    Structure* get_ghost() const;
    Vector2 get_target() const { return _target; }
    Structure* get_hovered() const;
    bool is_dragging() const { return _dragging; }
    bool is_aiming_with_pointer() const { return _pointer; }
    double get_ring() const { return _ring; }
    // The point build mode aims at: under the pointer, or ahead of the player.
    Vector2 aim_point() const;
    // The build spot for a point: the selected blueprint's grid (32 px without one), halves away from zero.
    Vector2 snapped(Vector2 point) const;
    // The first rule that the spot fails, or empty when it is buildable.
    String check(Vector2 spot);

    void _ready() override;
    void _process(double delta) override;
    void _unhandled_input(const InputEventRef& event) override;
    void _draw() override;

    static void _bind(ClassInfo& info);

private:
    // Checks the current spot (or, with the tool, the pick) and shows the result as the status.
    void _test();
    void _set_status(const String& text);
    bool _standing(const StringName& id) const;
    bool _is_client() const;
    void _spawn_ghost(Vector2 at);
    void _clear_ghost();
    // The build click.
    void _primary();
    void _dismantle_click();
    void _pick();
    void _set_hovered(Structure* structure);
    void _deny(const String& reason);
    void _on_realm_changed();
    bool _is_number_key(const InputEvent& event, int& number) const;

    ObjectRef<Player> _player;
    ObjectRef<Node> _entities;
    ObjectRef<Structure> _ghost;
    Vector2 _target;
    Vector2 _mouse;
    bool _pointer = true;
    bool _dragging = false;
    std::optional<Vector2> _last_placed;
    ObjectRef<Structure> _hovered;
    const Blueprint* _last_choice = nullptr;
    // The replayed click's own aim: the world point a guest sent, never moved through a screen transform.
    std::optional<Vector2> _aim_override;
    double _ring = 0.0;
    // The preview's eased tint, before its breathing alpha; and the clock of that breathing.
    Color _tint = VALID_TINT;
    double _pulse = 0.0;
    PhysicsShapeQueryParameters2D _query;
};
