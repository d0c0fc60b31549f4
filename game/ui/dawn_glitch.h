#pragma once

#include <array>
#include <memory>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/scene/node.h"

class CanvasLayer;
class ColorRect;
class Label;
class ShaderMaterial;
class Survival;
class Tween;

// The false dawns. Every night ends at 6:00 AM only to start again at 6:00 PM, and only the dawn after the
// last night is real: in the last seconds before every dawn a warm light grows over the screen, before
// every false one the picture stutters, and when the clock goes back to dusk the dawn is torn away in a
// glitch with a corrupted clock. Child "DawnGlitch" of the world root; it reads the night clock and
// changes nothing of the game.
class DawnGlitch : public Node {
    QCLASS(DawnGlitch, Node)
public:
    static constexpr double DAWN_SECONDS = 11.0;
    static constexpr double STUTTER_SECONDS = 2.8;
    static constexpr double RESET_SECONDS = 1.7;
    static constexpr double SEED_RATE = 26.0;
    static constexpr int LIGHT_LAYER = 9;
    static constexpr int GLITCH_LAYER = 25;
    static constexpr std::array<const char*, 8> CLOCK_FACES{"6:00 AM", "6:00 PM", "5:59 AM", "6:0_ AM",
                                                            "#:## ##", "6:00 ?M", "18:00",   "06:00"};
    static constexpr const char* DUSK_FACE = "6:00 PM";
    static constexpr const char* LIGHT_SHADER = "assets/shaders/dawn_light";
    static constexpr const char* GLITCH_SHADER = "assets/shaders/dawn_glitch";
    // The light's most change a second, and the stutter spike's fall a second.
    static constexpr double DAWN_RATE = 2.0;
    static constexpr double SPIKE_DECAY = 6.0;
    static constexpr double TICK_GAP = 0.12;
    static constexpr double FACE_SECONDS = 0.06;
    static constexpr float CLOCK_SIZE = 64.0f;
    static constexpr Color CLOCK_COLOR{1.0f, 0.93f, 0.85f, 1.0f};
    static constexpr Color CLOCK_OUTLINE{0.12f, 0.04f, 0.18f, 1.0f};

    DawnGlitch();

    ObjectRef<Survival> survival;
    double dawn = 0.0;
    double glitch = 0.0;
    double flash = 0.0;
    double rewind = 0.0;
    bool resetting = false;

    // Follows this clock from its present night on.
    void bind(Survival* clock);
    // The reset of a false dawn.
    void break_dawn();

    CanvasLayer* get_light_layer() const { return _light_layer; }
    CanvasLayer* get_glitch_layer() const { return _glitch_layer; }
    ColorRect* get_light() const { return _light; }
    ColorRect* get_glitch_rect() const { return _glitch_rect; }
    Label* get_clock() const { return _clock; }
    double get_spike() const { return _spike; }
    int64_t get_seed() const { return _seed; }

    void _enter_tree() override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    void _build();
    void _stutter(double delta, double seconds);
    void _present(double delta);
    void _end_reset();

    int64_t _last_night = -1;
    double _spike = 0.0;
    int64_t _seed = 0;
    double _seed_wait = 0.0;
    double _tick_wait = 0.0;
    double _face_wait = 0.0;
    std::shared_ptr<Tween> _reset;
    CanvasLayer* _light_layer = nullptr;
    CanvasLayer* _glitch_layer = nullptr;
    ColorRect* _light = nullptr;
    ColorRect* _glitch_rect = nullptr;
    Label* _clock = nullptr;
    std::shared_ptr<ShaderMaterial> _light_material;
    std::shared_ptr<ShaderMaterial> _glitch_material;
    bool _built = false;
};
