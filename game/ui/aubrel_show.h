#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/scene/canvas_layer.h"

class ColorRect;
class Label;
class ShaderMaterial;
class Tween;

// The real dawn, after the last night: a light bursts from the campfire and turns, bells ring, the camera
// shakes, the spiders still standing flare, and "AUBREL" stands on the screen while the light covers it.
// It plays in real seconds, whatever the time scale and while paused, for as long as the clock waits
// before it declares the run won, and then frees itself.
class AubrelShow : public CanvasLayer {
    QCLASS(AubrelShow, CanvasLayer)
public:
    // Seconds into the show at which the screen is covered: the valley turns to day behind it then.
    static constexpr double COVERED_AT = 1.5;
    static constexpr double CLEAR_AT = 3.0;
    static constexpr double SECONDS = 5.5;
    static constexpr Color SPIDER_BURN{1.0f, 0.8f, 0.45f, 1.0f};
    static constexpr Color CAPTION{0.3f, 0.16f, 0.04f, 1.0f};
    static constexpr Color CAPTION_OUTLINE{1.0f, 0.95f, 0.8f, 0.85f};
    static constexpr const char* SHADER = "assets/shaders/aubrel";
    static constexpr const char* TITLE = "AUBREL";
    static constexpr const char* SUBTITLE = "The long night is over.";

    AubrelShow();

    // Starts the show from a world position (the campfire) and frees the show when it has ended.
    void play(Vector2 origin);

    ColorRect* get_light() const { return _light; }
    std::shared_ptr<ShaderMaterial> get_material() const { return _material; }
    Label* get_title() const { return _title; }
    Label* get_subtitle() const { return _subtitle; }

    void _enter_tree() override;

private:
    void _build();
    void _flare_spiders();

    ColorRect* _light = nullptr;
    Label* _title = nullptr;
    Label* _subtitle = nullptr;
    std::shared_ptr<ShaderMaterial> _material;
    std::shared_ptr<Tween> _show;
    bool _built = false;
};
