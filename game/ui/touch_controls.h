#pragma once

#include <array>

#include "engine/core/object.h"
#include "engine/scene/canvas_layer.h"

class Builder;
class Control;
class GameMenu;
class InventoryPanel;
class MapScreen;
class Player;
class TouchButton;
class TouchStick;
class TouchTarget;

// The touch layer: on-screen controls for touch screens (a floating move stick, an attack button that
// aims, buttons to jump, use and rotate, and small ones for pause, pack, atlas and build mode) that turn
// touches into the game's ordinary input: the movement actions held with a strength, action events, a
// Space key and right-stick motion. Everything that reads input reads these as it reads a keyboard or a
// pad; none of it handles touch itself. Touches that land where no control lies pass on to the game.
class TouchControls : public CanvasLayer {
    QCLASS(TouchControls, CanvasLayer)
public:
    static constexpr int LAYER = 2;
    // The stick reaches full deflection this far from where its finger landed.
    static constexpr float STICK_RADIUS = 90.0f;
    // The attack button aims by itself at a creature nearer than this.
    static constexpr float AIM_REACH = 280.0f;
    // Below this drag the attack button aims by itself (the finger within 44.4 pixels of its centre).
    static constexpr float AUTO_AIM_BELOW = 0.3f;
    // A stick component within this of zero leaves both of its actions released.
    static constexpr float WALK_THRESHOLD = 0.01f;
    // The small buttons along the top centre: their spacing and height.
    static constexpr float TOP_SPACING = 76.0f;
    static constexpr float TOP_Y = 38.0f;
    // The highest the USE button's centre stands: on a short screen it stays below the heads-up display's
    // minimap, whose disc reaches 247 pixels down the right edge, and still clear of ATTACK beneath it.
    static constexpr float USE_HIGHEST = 292.0f;

    // The buttons in the order they are laid out and drawn, the later on top.
    enum ButtonId { ATTACK, JUMP, USE, ROTATE, PAUSE, PACK, ATLAS, BUILD, BUTTON_COUNT };
    struct ButtonRow {
        const char* label;
        float radius;
    };
    static constexpr std::array<ButtonRow, BUTTON_COUNT> BUTTONS{{
        {"ATTACK", 74.0f},
        {"JUMP", 42.0f},
        {"USE", 42.0f},
        {"ROTATE", 38.0f},
        {"II", 30.0f},
        {"PACK", 30.0f},
        {"MAP", 30.0f},
        {"BUILD", 30.0f},
    }};

    // True on a phone or tablet, or when "--touch" is among the process's arguments or user arguments.
    static bool wanted();

    TouchControls();

    // The local player the controls drive; set before the layer enters the tree.
    ObjectRef<Player> player;

    // ---- read by tests ----
    Control* get_root() const { return _root; }
    TouchStick* get_stick() const { return _stick; }
    TouchButton* get_button(ButtonId id) const { return _buttons[id]; }
    bool is_shown() const { return _shown; }
    Vector2 get_aim_sent() const { return _aim_sent; }
    // Where a button's centre and the stick zone lie for a root of this size.
    static Vector2 button_centre(ButtonId id, Vector2 size);
    static Rect2 stick_zone(Vector2 size);

    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;
    void _input(const InputEventRef& event) override;

private:
    void _build();
    void _layout();
    // Which shown control a landing at a point of the root goes to: of those whose area holds it, the one
    // with the nearest centre (the first of them on a tie); nullptr where none lies.
    TouchTarget* _target_at(Vector2 point) const;
    TouchTarget* _owner_of(int64_t index) const;
    bool _covered();
    void _update_cover();
    void _release_all();
    void _walk(Vector2 direction);
    Vector2 _nearest_threat() const;
    void _send_aim(Vector2 aim);
    void _on_attack_released();
    void _on_rotate();

    Control* _root = nullptr;
    TouchStick* _stick = nullptr;
    std::array<TouchButton*, BUTTON_COUNT> _buttons{};
    bool _shown = true;
    Vector2 _aim_sent;
    ObjectRef<Builder> _builder;
    ObjectRef<GameMenu> _menu;
    ObjectRef<InventoryPanel> _pack;
    ObjectRef<MapScreen> _atlas;
};
