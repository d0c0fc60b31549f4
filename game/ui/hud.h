#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/scene/canvas_layer.h"
#include "game/items/cost.h"
#include "game/services/dimension_manager.h"

class AbilityBar;
class BuildBar;
class Builder;
class Campfire;
class ColorRect;
class Control;
class FireGauge;
class Hotbar;
class InteractPrompt;
class Label;
class MapView;
class NightPanel;
class NightmareWave;
class Player;
class QuestLog;
class QuestPanel;
class ResourcePanel;
class ShaderMaterial;
class StragglerPointers;
class Survival;
class TextureRect;
class TheEntity;
class Tween;
class Weather;
class WorldMap;

// The heads-up display of a run, one per loaded world: the realm header, the experience line with the
// held tool's hint, the count of the wave's creatures, the Entity's warning, the hint of the device in
// use, the save notice, the hurt and gore overlays and the screen's vignette, and the one toast slot with
// the chapter card that opens a run (hud_messages.cpp). It also makes, places and binds the widgets of
// play (hud_bindings.cpp). It holds no rule: everything it shows comes from signals and fields of what it
// is bound to, and on every peer it shows what the local copies signal.
class Hud : public CanvasLayer {
    QCLASS(Hud, CanvasLayer)
public:
    // Above the dawn light, below the speech boxes.
    static constexpr int LAYER = 10;
    static constexpr Color FOREST_ACCENT{0xc5 / 255.0f, 0xd9 / 255.0f, 0xca / 255.0f};
    static constexpr Color NIGHTMARE_ACCENT{0xc3 / 255.0f, 0x9b / 255.0f, 1.0f};
    static constexpr Color DAY_ACCENT{1.0f, 0.82f, 0.48f};
    static constexpr float DAY_VIGNETTE = 0.3f;
    // Pixels between the screen's side edges and what hangs on them.
    static constexpr float EDGE = 18.0f;
    static constexpr const char* VIGNETTE_SHADER = "assets/shaders/vignette";

    static constexpr const char* KEYBOARD_HINT = "C  Pack    B  Build    M  Atlas    ESC  Menu";
    static constexpr const char* GAMEPAD_HINT = "L3  Pack    BACK  Build    R3  Atlas    START  Menu";
    static constexpr const char* WARNING_RETURN = "THE ENTITY IS HUNTING YOU  /  RETURN TO THE CAMPFIRE";
    static constexpr const char* WARNING_RELIGHT = "THE ENTITY IS HUNTING YOU  /  RELIGHT THE FIRE";
    static constexpr const char* SAVED = "Progress Saved";
    // The Entity's warning, in pixels below the top edge.
    static constexpr float WARNING_TOP = 150.0f;
    static constexpr float WARNING_BOTTOM = 176.0f;

    static constexpr double COUNT_SECONDS = 0.45;
    static constexpr double VIGNETTE_SECONDS = 0.8;
    static constexpr double DAYLIGHT_SECONDS = 1.0;
    static constexpr double HURT_SECONDS = 0.55;
    static constexpr double BUILD_FADE_SECONDS = 0.15;
    static constexpr double SAVE_HOLD_SECONDS = 2.0;
    static constexpr double SAVE_FADE_SECONDS = 0.5;
    // A stick has to move this far before the hint turns to the gamepad's.
    static constexpr float STICK_THRESHOLD = 0.3f;
    // The pulse that draws the eye to a line, and the tints of its occasions.
    static constexpr float PULSE_SCALE = 1.14f;
    static constexpr Color GAIN_TINT{1.0f, 0.86f, 0.5f};
    static constexpr Color KILL_TINT{1.0f, 0.8f, 0.95f};
    static constexpr Color HURT_COLOR{0.6f, 0.02f, 0.04f};
    static constexpr Color GORE_COLOR{0.45f, 0.0f, 0.02f};

    // Toasts and the chapter card (hud_messages.cpp).
    static constexpr double TOAST_SECONDS = 4.4;
    // Toasts asked for within this long after the card began wait until then, on the real-time clock.
    static constexpr int64_t CHAPTER_HOLD_MS = 4800;
    static constexpr double CHAPTER_SECONDS = 5.6;
    static constexpr const char* CHAPTER_LINE = "C H A P T E R   O N E";
    static constexpr const char* CHAPTER_TITLE = "Arachnophobia";
    static constexpr Color TOAST_TINT{1.3f, 1.2f, 1.1f, 0.0f};

    Hud();

    // The HUD as the world scene holds it: the layer with its Vignette and its Layout of the header, the
    // bottom strip and the encounter banner.
    static Hud* make_scene();

    // Bindings, called by the world root in this order (hud_bindings.cpp).
    void bind_gameplay(Player* player, NightmareWave* wave);
    void bind_building(Builder* builder);
    void bind_survival(Survival* clock, Campfire* fire);
    void bind_weather(Weather* weather);
    void bind_entity(TheEntity* entity);
    void bind_map(WorldMap* map, Player* player);
    void bind_quests(QuestLog* quests);

    // The day header and the cleared vignette after the winning dawn: at once when quiet, else once the
    // dawn show covers the screen.
    void daylight(bool quiet);
    void show_save_notice();

    // The toast slot (hud_messages.cpp): one message at a time, the newest replacing the shown one.
    void show_toast(const String& title, const String& subtitle = String());
    void show_points(int64_t points, int64_t level);
    // The card that opens a run, once per HUD.
    void show_chapter();

    // The widgets it made; none until their binding.
    ResourcePanel* resources = nullptr;
    Hotbar* hotbar = nullptr;
    InteractPrompt* prompt = nullptr;
    BuildBar* build_bar = nullptr;
    NightPanel* night = nullptr;
    ObjectRef<FireGauge> fire_gauge;
    MapView* minimap = nullptr;
    QuestPanel* quest_panel = nullptr;
    AbilityBar* ability_bar = nullptr;
    StragglerPointers* pointers = nullptr;

    // ---- read by tests ----
    Control* get_layout() const { return _layout; }
    Label* get_realm_name() const { return _realm_name; }
    Label* get_realm_note() const { return _realm_note; }
    Label* get_realm_mark() const { return _realm_mark; }
    Label* get_location() const { return _location; }
    Label* get_location_note() const { return _location_note; }
    Label* get_controls() const { return _controls; }
    Control* get_bottom() const { return _bottom; }
    Label* get_encounter() const { return _encounter; }
    ColorRect* get_vignette() const { return _vignette; }
    double get_nightmare_amount() const;
    Label* get_warning() const { return _warning; }
    Label* get_save_notice() const { return _save_notice; }
    TextureRect* get_hurt_overlay() const { return _hurt; }
    ColorRect* get_gore_overlay() const;
    Control* get_build_dock() const { return _build_dock; }
    Label* get_toast() const { return _toast; }
    Control* get_chapter_card() const { return _card; }
    int64_t get_shown_experience() const { return _shown_experience; }
    bool is_victory() const { return _victory; }
    bool is_day() const { return _day; }
    bool is_gamepad() const { return _gamepad; }
    // How many times the banner and the experience line have pulsed.
    int get_banner_pulses() const { return _banner_pulses; }
    int get_experience_pulses() const { return _experience_pulses; }
    // The chapter deadline on the real-time clock, in milliseconds; 0 before the card.
    uint64_t get_chapter_deadline() const { return _chapter_deadline; }

    void _ready() override;
    void _process(double delta) override;
    void _input(const InputEventRef& event) override;

    static void _bind(ClassInfo& info);

private:
    void _find_scene_nodes();
    // The header row of the realm, or of the day once the run is won.
    void _write_header();
    void _on_realm_changed(DimensionManager::Realm realm);
    void _set_nightmare_amount(double amount);
    bool _in_nightmare() const;

    // Experience line.
    void _write_location();
    void _on_experience_changed(int64_t total);
    void _on_equipped_changed(const StringName& tool);
    void _show_tool_hint();
    // The pulse of a line: a jump to PULSE_SCALE and `tint`, settling back.
    std::shared_ptr<Tween> _pulse(Label* label, Color tint);

    // Encounter banner.
    void _on_remaining_changed(int64_t remaining);
    void _on_wave_completed();
    void _stop_banner();

    // Overlays.
    void _on_hurt();
    void _on_died();
    void _on_revived();

    // Build mode.
    void _on_build_opened(bool open);
    void _on_build_denied(const String& reason, const Cost& missing);

    // Entity warning.
    void _on_hunting_changed(bool hunting);

    // Messages (hud_messages.cpp).
    void _show_toast_now(const String& title, const String& subtitle);
    void _make_toast_label();
    void _place_toast();
    void _build_chapter_card();
    void _announce_skills();
    void _on_night_began(int64_t night);
    void _on_extinguished();
    void _on_died_notice();
    void _entity_notice();

    // Hangs `control` on anchors of its parent's area (0 to 1 on each axis) with pixel offsets from them.
    static void _hang(Control* control, Vector2 anchor_begin, Vector2 anchor_end, Vector2 offset_begin,
                      Vector2 offset_end);
    // A box `width` wide centred across the parent, from `top` to `bottom` off the height's `anchor`.
    static void _centre_across(Control* control, float width, float top, float bottom, float anchor = 0.0f);
    // Placement of a widget by its minimum size (hud_bindings.cpp).
    static void _place_bottom_centre(Control* widget, float bottom_gap);
    // The layout, where the placed widgets go, else the HUD itself.
    Node* _holder();

    // The scene's nodes.
    ColorRect* _vignette = nullptr;
    std::shared_ptr<ShaderMaterial> _vignette_material;
    Control* _layout = nullptr;
    Label* _realm_name = nullptr;
    Label* _realm_note = nullptr;
    Label* _realm_mark = nullptr;
    Control* _bottom = nullptr;
    Label* _location = nullptr;
    Label* _location_note = nullptr;
    Label* _controls = nullptr;
    Label* _encounter = nullptr;
    // Made by the bindings and the first calls.
    Label* _warning = nullptr;
    Label* _save_notice = nullptr;
    TextureRect* _hurt = nullptr;
    ObjectRef<ColorRect> _gore;
    Control* _build_dock = nullptr;
    Label* _toast = nullptr;
    Control* _card = nullptr;

    // Sources.
    ObjectRef<Player> _player;
    ObjectRef<Survival> _clock;
    ObjectRef<Campfire> _fire;
    ObjectRef<TheEntity> _entity;

    int64_t _shown_experience = 0;
    int64_t _last_remaining = -1;
    bool _victory = false;
    bool _day = false;
    bool _gamepad = false;
    bool _warned = false;
    double _warning_seconds = 0.0;
    int64_t _level_seen = 0;
    bool _chapter_shown = false;
    uint64_t _chapter_deadline = 0;
    int _banner_pulses = 0;
    int _experience_pulses = 0;

    std::shared_ptr<Tween> _count;
    std::shared_ptr<Tween> _banner;
    std::shared_ptr<Tween> _vignette_tween;
    std::shared_ptr<Tween> _hurt_fade;
    std::shared_ptr<Tween> _save_tween;
    std::shared_ptr<Tween> _gore_tween;
    std::shared_ptr<Tween> _toast_tween;
    std::shared_ptr<Tween> _card_tween;
    std::shared_ptr<Tween> _build_fade;
};
