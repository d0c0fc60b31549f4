#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/signal.h"
#include "engine/scene/node2d.h"
#include "game/services/dimension_manager.h"

class Player;
class Sprite2D;
class Texture2D;
class Tween;

// The hunter that cannot be harmed. Every Nightmare it rises in the dark beyond the fire's light, lurks
// at the edge of the ward while its prey stays inside, hunts a prey that leaves it and devours the one
// it catches; on the first Nightmare, while the fire burns, it only looms over its prey. It sinks when
// the valley returns to the forest. It has no body: nothing strikes it and it passes through everything.
//
// Rising, sinking, the choice of prey, the movement and the seizing run in solo play and on the co-op
// host only; a guest's copy is switched off and only animates what it is sent. One class over two files:
// the_entity.cpp (the rules) and the_entity_presentation.cpp (art, animation, the catch zone).
class TheEntity : public Node2D {
    QCLASS(TheEntity, Node2D)
public:
    static constexpr float WIDTH = 165.0f;
    static constexpr std::array<const char*, 8> VIEWS{"east", "south-east", "south", "south-west",
                                                      "west", "north-west", "north", "north-east"};
    static constexpr double RISE_DISTANCE = 820.0;
    static constexpr double RISE_SECONDS = 2.5;
    static constexpr double LURK_MARGIN = 90.0;
    static constexpr double LURK_SPEED = 60.0;
    static constexpr double STALK_SPEED = 55.0;
    static constexpr double HUNT_SPEED = 185.0;
    static constexpr double STALK_SECONDS = 8.0;
    static constexpr double FULL_SPEED_SECONDS = 24.0;
    static constexpr double ACCELERATION = 220.0;
    static constexpr double CATCH_DISTANCE = 50.0;
    static constexpr double LOOM_DISTANCE = 70.0;
    static constexpr double REPEL_SPEED = 900.0;
    static constexpr bool NET_LOCAL_PROCESS = true;

    // A prey inside the light at the rise puts it this much farther out than where it lurks.
    static constexpr double WARDED_RISE_EXTRA = 300.0;
    // A merciful Entity halts this much beyond the loom distance.
    static constexpr double SPARE_MARGIN = 10.0;
    // The ward pushes it out to this far beyond the edge.
    static constexpr double REPEL_MARGIN = 24.0;
    static constexpr double ARRIVED = 12.0;
    static constexpr double OVERDRIVE = 1.15;
    static constexpr double FADE_IN_SECONDS = 1.4;
    static constexpr double FADE_OUT_SECONDS = 1.2;
    // How much larger it looms while it feeds.
    static constexpr double SWELL = 1.18;
    // After the bites, a co-op feast lasts this much longer before it turns to the next player.
    static constexpr double FEAST_REST_SECONDS = 2.0;

    // Art: per state and view, frame_00.png onward.
    static constexpr const char* ART_FOLDER = "assets/bloodrot/";
    struct State {
        const char* name;
        int frames;
    };
    enum { IDLE, WALK, ROAR, STATE_COUNT };
    static constexpr std::array<State, STATE_COUNT> STATES{{{"Idle", 9}, {"Walk", 8}, {"Roar", 9}}};
    // The frame's foot point and the span of the body in source pixels.
    static constexpr float FOOT_X = 56.0f;
    static constexpr float FOOT_Y = 96.0f;
    static constexpr float SPAN = 60.0f;

    TheEntity();

    // The path of one frame of a state in a view.
    static String frame_path(int state, int view, int frame);

    // Replicated to guests under these names; a guest's copy has `enabled` false.
    bool enabled = true;
    bool active = false;
    bool hunting = false;
    int64_t nightmares_seen = 0;
    double hunt_time = 0.0;

    ObjectRef<Player> player;
    ObjectRef<Node2D> fire;  // the camp's fire (see FireWard)

    // Every change of `hunting`, with its new value.
    Signal<bool> hunting_changed;
    // A merciful Entity reached its prey and halted; at most once per rise.
    Signal<> spared;
    Signal<Player*> seized;

    // The first prey and the fire; called before it enters the tree.
    void setup(Player* wanderer, Node2D* campfire);

    double ward_radius() const;
    bool is_warded(Vector2 point) const;
    bool is_merciful() const;

    void rise();
    void sink();

    // The sprite and the aura: every peer animates them itself.
    std::vector<Node*> net_local_visuals() const;

    // The facing, an index into VIEWS, and the state and frame shown now.
    int get_facing() const { return _facing; }
    int get_shown_state() const { return _shown_state; }
    int get_shown_frame() const { return _shown_frame; }
    bool is_feasting() const { return _feasting; }
    Sprite2D* get_sprite() const { return _sprite; }
    Sprite2D* get_aura() const { return _aura; }
    // The sprite's resting scale; it swells only while it feeds.
    float base_scale() const { return WIDTH / SPAN; }
    // Whether the catch zone is drawn around it now.
    bool shows_catch_zone() const;

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _physics_process(double delta) override;
    void _process(double delta) override;
    void _draw() override;

private:
    void _on_realm_changed(DimensionManager::Realm realm);
    void _choose_prey();
    bool _prey_alive() const;
    void _set_hunting(bool value);
    void _seize(Player* prey);
    void _bite(Vector2 at);
    void _end_feast();
    void _fade_to(double alpha, double seconds, bool hide_after);
    Node* _effects_host() const;

    // Presentation (the_entity_presentation.cpp).
    void _build_presentation();
    void _load_frames();
    void _animate(double delta);
    void _refresh_catch_zone();

    double _time = 0.0;
    std::shared_ptr<Tween> _fade;
    std::shared_ptr<Tween> _feast;
    Vector2 _velocity;
    bool _feasting = false;
    double _rising = 0.0;
    bool _spared = false;
    int _facing = 2;
    Vector2 _last_position;
    bool _has_last_position = false;
    bool _zone_drawn = false;
    int _shown_state = IDLE;
    int _shown_frame = 0;
    std::array<std::array<std::vector<std::shared_ptr<Texture2D>>, VIEWS.size()>, STATE_COUNT> _frames;
    Sprite2D* _sprite = nullptr;
    Sprite2D* _aura = nullptr;
};
