/*
 * Plays a timed full-screen light with two captions over the world and frees itself at the end.
 * The nodes are built once, either on entering the tree or by the play call if that comes first.
 * Playing resets the shader's values, sets off the sounds, the camera shake and the spider bursts,
 * and then puts the whole timeline into one parallel tween whose delays are counted from the same
 * start. The final callback of that tween is what removes the show, so the node needs no frame
 * step of its own.
 */
#include "game/ui/aubrel_show.h"

#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/scene/viewport.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/ui/dawn_glitch.h"
#include "game/ui/ui_style.h"
#include "game/world/follow_camera.h"
#include "game/world/survival.h"

QCLASS_IMPL(AubrelShow)

namespace {

const StringName BELL{"bell"};
const StringName EXPERIENCE{"experience"};
const StringName SPIDERS{"nightmare_spiders"};
constexpr double SHAKE = 0.7;
constexpr float TITLE_SIZE = 76.0f;
constexpr float SUBTITLE_SIZE = 20.0f;
constexpr float TITLE_RISE = 30.0f;
constexpr float SUBTITLE_DROP = 44.0f;

// Makes a caption that starts fully transparent and is centred on the screen, then moved up or
// down by the shift.
Label* caption(const char* text, float size, float shift) {
    auto* label = new Label();
    label->set_text(text);
    label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    label->set_vertical_alignment(VERTICAL_ALIGNMENT_CENTER);
    label->add_theme_font_override("font", UiStyle::HEADING_FONT());
    label->add_theme_font_size_override("font_size", static_cast<int>(size));
    label->add_theme_color_override("font_color", AubrelShow::CAPTION);
    label->add_theme_color_override("font_outline_color", AubrelShow::CAPTION_OUTLINE);
    label->add_theme_constant_override("outline_size", 12);
    label->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    label->set_modulate(Color(1, 1, 1, 0));
    label->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    // The same shift on top and bottom moves the full-screen rectangle without resizing it: -30
    // lifts the title, 44 lowers the subtitle. It has to follow the preset, which sets the offsets
    // itself.
    label->set_offset(SIDE_TOP, shift);
    label->set_offset(SIDE_BOTTOM, shift);
    return label;
}

}  // namespace

AubrelShow::AubrelShow() {
    set_name("AubrelShow");
    set_layer(DawnGlitch::GLITCH_LAYER);
    // Keeps the node running while the tree is paused.
    set_process_mode(PROCESS_MODE_ALWAYS);
}

void AubrelShow::_enter_tree() {
    CanvasLayer::_enter_tree();
    if (!_built) _build();
}

void AubrelShow::_build() {
    _built = true;
    _material = ShaderMaterial::load(SHADER);
    _light = new ColorRect(Color(1, 1, 1, 1));
    _light->set_name("Light");
    _light->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _light->set_material(_material);
    add_child(_light);
    _light->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    _title = caption(TITLE, TITLE_SIZE, -TITLE_RISE);
    add_child(_title);
    _subtitle = caption(SUBTITLE, SUBTITLE_SIZE, SUBTITLE_DROP);
    add_child(_subtitle);
}

void AubrelShow::play(Vector2 origin) {
    // The material and captions used below must exist even when play is called before the node
    // enters the tree.
    if (!_built) _build();
    SceneTree* tree = get_tree();
    Viewport* view = tree ? tree->get_root_viewport() : nullptr;
    const Vector2 screen = view ? view->get_visible_rect().size : Vector2(1, 1);
    // World position to screen position, since the shader is given the light's origin in screen
    // terms. Without a viewport the origin is passed on unchanged.
    const Vector2 seen = view ? view->world_to_screen(origin) : origin;
    if (_material) {
        // The origin is a fraction of the screen: a campfire seen at (640, 540) on a 1280 by 720
        // view gives (0.5, 0.75), with an aspect of about 1.78. An empty view falls back to the
        // middle and an aspect of 1, which avoids a division by zero.
        _material->set_shader_parameter("origin",
                                        screen.x > 0 && screen.y > 0 ? seen / screen : Vector2(0.5f, 0.5f));
        _material->set_shader_parameter("aspect",
                                        screen.y > 0 ? static_cast<double>(screen.x / screen.y) : 1.0);
        // The opening tweeners below take their start from the current values, so these must be
        // back at zero before the tween begins.
        for (const char* zero : {"spin", "amount", "reach", "bloom"})
            _material->set_shader_parameter(zero, 0.0);
    }
    _flare_spiders();
    Sfx::play_ui(BELL, this, 0.0, 0.5);
    Sfx::play_ui(EXPERIENCE, this, 0.0, 0.55);
    Sfx::play_ui(BELL, this, -4.0, 0.75);
    // Only a FollowCamera can shake; with another camera, or none, the show goes on without it.
    if (auto* camera = view ? dynamic_cast<FollowCamera*>(view->get_camera_2d()) : nullptr)
        camera->add_trauma(SHAKE);

    // The title grows from the middle of the screen.
    _title->set_pivot_offset(screen / 2.0f);
    // The title begins at 1.3 times its size and settles to 1 while it fades in.
    _title->set_scale(Vector2(1.3f, 1.3f));
    // A second call replaces the running timeline, including the callback that would have freed
    // the node early.
    if (_show) _show->kill();
    _show = create_tween();
    if (!_show) return;
    // These settings keep the tween on real seconds: it advances during a pause and ignores slow
    // motion.
    _show->set_pause_mode(Tween::TWEEN_PAUSE_PROCESS)->set_ignore_time_scale(true)->set_parallel(true);
    auto light = [](const char* name) { return String("material:shader_parameter/") + name; };
    _show->tween_property(_light, light("spin"), 5.0, Survival::AUBREL_SECONDS)
        ->set_trans(Tween::TRANS_LINEAR);
    _show->tween_property(_light, light("amount"), 1.0, 0.3)->set_trans(Tween::TRANS_LINEAR);
    _show->tween_property(_light, light("reach"), 1.8, COVERED_AT)
        ->set_trans(Tween::TRANS_QUART)
        ->set_ease(Tween::EASE_OUT);
    // Begins at 0.4 s and lasts 1.1 s, so it peaks at 1.5 s, the same moment the light's reach is
    // complete.
    _show->tween_property(_light, light("bloom"), 1.0, COVERED_AT - 0.4)
        ->set_trans(Tween::TRANS_SINE)
        ->set_ease(Tween::EASE_IN)
        ->set_delay(0.4);
    _show->tween_property(_title, "modulate", Color(1, 1, 1, 1), 0.7)
        ->set_trans(Tween::TRANS_LINEAR)
        ->set_delay(1.2);
    _show->tween_property(_title, "scale", Vector2(1, 1), 2.2)
        ->set_trans(Tween::TRANS_QUART)
        ->set_ease(Tween::EASE_OUT)
        ->set_delay(1.2);
    _show->tween_property(_subtitle, "modulate", Color(1, 1, 1, 1), 0.7)
        ->set_trans(Tween::TRANS_LINEAR)
        ->set_delay(1.7);
    // The fade starts at 3.0 s and is sized to finish 0.2 s before the node is freed, so the light
    // is gone before it is removed.
    const double clear = Survival::AUBREL_SECONDS - CLEAR_AT - 0.2;
    // Tweeners of one parallel step take their start values when the step starts, not after their delays.
    _show->tween_property(_light, light("bloom"), 0.0, clear)
        ->from(1.0)
        ->set_trans(Tween::TRANS_SINE)
        ->set_ease(Tween::EASE_OUT)
        ->set_delay(CLEAR_AT);
    _show->tween_property(_light, light("amount"), 0.0, clear)
        ->from(1.0)
        ->set_trans(Tween::TRANS_LINEAR)
        ->set_delay(CLEAR_AT);
    // The captions leave from 3.6 s to 4.4 s. The title's last opening tweener ends at 3.4 s (1.2
    // + 2.2), so the two phases do not overlap.
    for (Label* words : {_title, _subtitle})
        _show->tween_property(words, "modulate", Color(1, 1, 1, 0), 0.8)
            ->from(Color(1, 1, 1, 1))
            ->set_trans(Tween::TRANS_LINEAR)
            ->set_delay(3.6);
    _show->tween_callback([this] { queue_free(); })->set_delay(Survival::AUBREL_SECONDS);
}

void AubrelShow::_flare_spiders() {
    SceneTree* tree = get_tree();
    if (!tree) return;
    for (Node* member : tree->get_nodes_in_group(SPIDERS)) {
        auto* spider = dynamic_cast<NightmareSpider*>(member);
        // Dead spiders and those without a parent are skipped, as the effects need a living target
        // and a host.
        if (!spider || spider->dead || !spider->get_parent()) continue;
        Node* host = spider->get_parent();
        // The position is relative to the parent, which is why the effects are given that parent
        // and not this layer.
        const Vector2 at = spider->get_position();
        CombatFx::pulse(host, at, 70.0, SPIDER_BURN);
        CombatFx::ichor(host, at, 18.0, Vector2(0, -1), 10, 0.8);
    }
}
