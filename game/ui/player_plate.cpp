/*
 * Draws a plate over a player with a face, a name and level, a health bar and an experience bar.
 * _process reads the player each frame, turns health and experience into shares from 0 to 1, and
 * keeps them with the tint and portrait in fields. _draw paints from those fields and does not
 * look at the player, so a change to what it paints must be stored and followed by queue_redraw.
 * The name is a child Label built on first entering the tree, and _process updates its text
 * directly.
 */
#include "game/ui/player_plate.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/io/resource_loader.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/sprite_frames.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/fx/combat_fx.h"
#include "game/fx/level_up_fx.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/services/profile.h"
#include "game/services/services.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(PlayerPlate)

namespace {

// Above the world's ordinary content, with the floating texts.
constexpr int ABOVE_WORLD_Z = 20;
// Face, gap and bars together are centred on x = 0, so half of their total width lies to the left.
constexpr float FACE_LEFT = -(PlayerPlate::WIDTH + PlayerPlate::FACE + PlayerPlate::FACE_GAP) / 2.0f;
constexpr float BARS_LEFT = FACE_LEFT + PlayerPlate::FACE + PlayerPlate::FACE_GAP;
constexpr float FACE_TOP = -8.0f;
constexpr float NAME_ABOVE = 8.0f;
constexpr float NAME_HEIGHT = 10.0f;
constexpr float XP_TOP = 6.0f;
constexpr int NAME_OUTLINE = 8;
// Centred on x = 0, from -41.5 to 41.5. These are fixed numbers, so a change to WIDTH, FACE or
// FACE_GAP has to be matched here by hand.
const Rect2 PLAQUE(-41.5f, -10.0f, 83.0f, 23.0f);
const Color PLAQUE_FILL(0.025f, 0.035f, 0.045f, 0.94f);
const Color TRACK(0.0f, 0.0f, 0.0f, 0.78f);
const Color SHINE(1.0f, 1.0f, 1.0f, 0.32f);
const StringName WOLF_KEY{"wolf"};
const Variant NAME("name");
// Standing frames to fall back on, in the order they are tried, for a calling without its own picture.
const std::array<StringName, 4> STANDING{StringName("idle_south-east"), StringName("idle_se"),
                                         StringName("idle_south"), StringName("idle_s")};

// The pixels of a picture, wherever they are kept: a cut-out of a sheet gives its own part only.
std::shared_ptr<Image> pixels_of(const std::shared_ptr<Texture2D>& texture) {
    // Yields null for a missing texture, a texture without a base image or an empty image, so
    // callers need a single check. When the region covers the whole base, the shared image itself
    // is returned and must not be modified.
    const ImageTexture* base = texture ? texture->get_base() : nullptr;
    std::shared_ptr<Image> image = base ? base->get_image() : nullptr;
    if (!image || image->is_empty()) return nullptr;
    const Rect2 region = texture->get_base_region();
    if (region.position == Vector2() && static_cast<int>(region.size.x) == image->get_width() &&
        static_cast<int>(region.size.y) == image->get_height())
        return image;
    return image->get_region(static_cast<int>(region.position.x), static_cast<int>(region.position.y),
                             static_cast<int>(region.size.x), static_cast<int>(region.size.y));
}

}  // namespace

// Returns a plate that is not yet in the tree; the caller has to add it, and the name label is
// built only then.
PlayerPlate* PlayerPlate::create(Player* player, const String& name, Color /*tint*/) {
    auto* plate = new PlayerPlate();
    plate->set_name("Plate");
    plate->player = player;
    plate->given_name = name;
    plate->set_position(LIFT);
    plate->set_z_index(ABOVE_WORLD_Z);
    // Read over the firelight and the night alike.
    plate->set_material(CombatFx::unshaded());
    return plate;
}

void PlayerPlate::_enter_tree() {
    // Entering the tree a second time must not add a second label.
    if (!_built) _build();
}

void PlayerPlate::_build() {
    _built = true;
    _name = new Label();
    _name->set_name("Name");
    _name->add_theme_font_override("font", UiStyle::HEADING_FONT());
    // The text is laid out CRISP times larger and the label is scaled back by 1 / CRISP, so it
    // stays sharp when the camera zooms in. Font size, box size and scale must change together;
    // the outline is also in enlarged pixels.
    _name->add_theme_font_size_override("font_size", NAME_SIZE * CRISP);
    _name->add_theme_constant_override("outline_size", NAME_OUTLINE);
    _name->add_theme_color_override("font_color", _tint);
    _name->add_theme_color_override("font_outline_color", Color(0, 0, 0, 0.9f));
    _name->set_text_overrun_behavior(Label::OVERRUN_TRIM_ELLIPSIS);
    _name->set_clip_text(true);
    _name->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _name->set_texture_filter(Texture2D::FILTER_LINEAR_MIPMAP);
    _name->set_material(CombatFx::unshaded());
    _name->set_text(given_name);
    add_child(_name);
    // The line's box starts above the health bar and its small text sits in the plaque's top rows.
    _name->set_position(Vector2(BARS_LEFT, -NAME_ABOVE));
    _name->set_size(Vector2(WIDTH * CRISP, NAME_HEIGHT * CRISP));
    _name->set_scale(Vector2(1.0f / CRISP, 1.0f / CRISP));
}

String PlayerPlate::_shown_name(const Player& p) const {
    const SceneTree* tree = get_tree();
    const Session* session = Services::session(tree);
    // Outside a running session the name comes from the local profile. In a session the roster
    // record for the player's network id decides, and given_name serves when the record is missing
    // or holds no text.
    if (!(session && session->playing)) {
        const Profile* profile = Services::profile(tree);
        return profile ? profile->display_name : given_name;
    }
    const Variant member = session->roster.get(Variant(p.network_id), Variant());
    if (const auto* record = member.get_if<Dictionary>()) {
        const Variant name = record->get(NAME, Variant());
        if (name.is_string()) return name.to_string();
    }
    return given_name;
}

void PlayerPlate::_process(double delta) {
    Player* p = player.get();
    if (!p) return;
    // Plays the effect for a rise seen between two frames. A negative _level_seen means there is
    // nothing to compare with yet, and a jump above MOST_LEVELS_AT_ONCE plays nothing. A rise of
    // several levels within that limit plays once.
    if (_level_seen >= 0 && p->level > _level_seen && p->level - _level_seen <= MOST_LEVELS_AT_ONCE && !p->dead) {
        LevelUpFx::play(p);
        ++_level_ups;
    }
    // Recorded even when no effect played, so a level gained while dead is not celebrated later.
    _level_seen = p->level;

    set_visible(!p->dead && p->is_visible());
    if (_name) {
        const String line = fmt::format("{} ({})", _shown_name(*p), p->level);
        // The label is touched only when the text differs, although the line is rebuilt every
        // frame.
        if (_name->get_text() != line) _name->set_text(line);
    }

    const Color tint = Items::prestige_tint(p->prestige);
    if (tint != _tint) {
        _tint = tint;
        if (_name) {
            _name->add_theme_color_override("font_color", tint);
            _name->add_theme_color_override("font_outline_color", tint.darkened(0.75f).with_alpha(0.9f));
        }
        // The plaque's border is painted with _tint in _draw, so the label's colours alone are not
        // enough.
        queue_redraw();
    }

    // A maximum of 0 is treated as 1 to avoid dividing by zero, and the clamp keeps health above
    // the maximum from overrunning the bar.
    const double health =
        std::clamp(static_cast<double>(p->health) / static_cast<double>(std::max<int64_t>(1, p->max_health)), 0.0,
                   1.0);
    // Healing lifts the chip at once. After damage it sinks by CHIP_FALL of the bar per second and
    // stops at the health: from 1.0 to 0.4, it slides down to 0.4 and no further.
    if (health > _chip)
        _chip = health;
    else
        _chip = std::max(health, _chip - CHIP_FALL * delta);
    // At the highest level there is no next threshold, so the bar stays full. Otherwise it shows
    // progress within the level: with thresholds 100 and 250, 160 points give 60 / 150 = 0.4.
    double experience = 1.0;
    if (p->level < Player::MAX_LEVEL) {
        const int64_t floor = Player::experience_for(p->level);
        const int64_t span = std::max<int64_t>(1, Player::experience_for(p->level + 1) - floor);
        experience = std::clamp(static_cast<double>(p->experience - floor) / static_cast<double>(span), 0.0, 1.0);
    }
    if (health != _health_shown || _chip > health || experience != _experience_shown) queue_redraw();
    _health_shown = health;
    _experience_shown = experience;

    _refresh_portrait(*p);
}

// Finds a square around the upper part of the figure, sized by share from the shorter side of its
// visible pixels. For visible pixels at (20, 10) sized 40 × 60 in an 80 × 80 image, share 1.15 and
// drop 0 give side 46, left 17 and top 8. A drop of 0.1 moves the top down by 6. An image with no
// visible pixels gives an empty rectangle.
Rect2i PlayerPlate::crop(const Image& image, float share, float drop) {
    const Rect2 used = image.get_used_rect();
    if (used.size.x <= 0.0f || used.size.y <= 0.0f) return Rect2i();
    const int ux = static_cast<int>(used.position.x);
    const int uy = static_cast<int>(used.position.y);
    const int uw = static_cast<int>(used.size.x);
    const int uh = static_cast<int>(used.size.y);
    // In the share's own precision: widened first, 1.15 of an even side lands just under its half pixel.
    const int side = static_cast<int>(std::lround(static_cast<float>(std::min(uw, uh)) * share));
    const int left = static_cast<int>(std::floor(static_cast<double>(ux) + uw / 2.0 - side / 2.0));
    const int top = uy - 2 + static_cast<int>(std::lround(static_cast<float>(uh) * drop));
    // Cut back to the picture, so a framing wider than the figure never reads outside it.
    const int x0 = std::clamp(left, 0, image.get_width());
    const int y0 = std::clamp(top, 0, image.get_height());
    // The far edges are measured from the unclamped corner, so a square that sticks out is cut off
    // instead of sliding inwards.
    const int x1 = std::clamp(left + side, 0, image.get_width());
    const int y1 = std::clamp(top + side, 0, image.get_height());
    if (x1 <= x0 || y1 <= y0) return Rect2i();
    return Rect2i(x0, y0, x1 - x0, y1 - y0);
}

void PlayerPlate::_refresh_portrait(const Player& p) {
    const String key = p.is_wolf_form() ? WOLF_KEY.str() : p.role.str();
    if (key == _portrait_key) return;
    // The key is stored before loading, so a form whose picture is missing is looked up once and
    // not again every frame.
    _portrait_key = key;
    // The old face is dropped first, because the returns below would otherwise leave it on the
    // plate.
    _portrait.reset();
    _cut = Rect2i();
    queue_redraw();

    const PlayerClass::CallingRecord* calling = PlayerClass::DATA.find(p.role);
    std::shared_ptr<Texture2D> art;
    if (p.is_wolf_form())
        art = ResourceLoader::load<Texture2D>(WOLF_ART);
    else if (calling && !calling->icon.empty())
        art = ResourceLoader::load<Texture2D>(calling->icon);
    // Reached in wolf form too, when its picture does not load. The first standing animation that
    // has a frame wins.
    if (!art) {
        const PlayerAnimation* animation = p.animation();
        const std::shared_ptr<SpriteFrames> frames = animation ? animation->get_frames() : nullptr;
        for (const StringName& standing : STANDING)
            if (frames && frames->has_animation(standing) && frames->get_frame_count(standing) > 0) {
                art = frames->get_frame_texture(standing, 0);
                break;
            }
    }
    std::shared_ptr<Image> pixels = pixels_of(art);
    if (!pixels) return;
    float share = p.is_wolf_form() ? WOLF_SHARE : DEFAULT_SHARE;
    float drop = 0.0f;
    // The calling's own framing is meant for its normal figure, so wolf form keeps WOLF_SHARE and
    // no drop.
    if (!p.is_wolf_form() && calling && calling->portrait) {
        share = calling->portrait->share;
        drop = calling->portrait->drop;
    }
    _cut = crop(*pixels, share, drop);
    // An empty cut leaves _portrait null, and _draw then leaves the face out.
    if (_cut.size.x <= 0 || _cut.size.y <= 0) return;
    _portrait = ImageTexture::create_from_image(pixels->get_region(_cut.position.x, _cut.position.y, _cut.size.x,
                                                                   _cut.size.y));
}

void PlayerPlate::_draw() {
    StyleBoxFlat plaque;
    plaque.bg_color = PLAQUE_FILL;
    plaque.border_color = _tint.with_alpha(0.82f);
    plaque.set_border_width_all(1);
    plaque.set_corner_radius_all(4);
    plaque.shadow_color = Color(0, 0, 0, 0.55f);
    plaque.shadow_size = 2;
    plaque.draw(*this, PLAQUE);
    if (_portrait) draw_texture_rect(_portrait, Rect2(FACE_LEFT, FACE_TOP, FACE, FACE));
    const double health = std::max(0.0, _health_shown);
    draw_rect(Rect2(BARS_LEFT, 0.0f, WIDTH, HEIGHT), TRACK);
    // Painted over the track and under the health, so only the part just lost stays visible: with
    // health 0.4 and chip 0.7, the strip from 40% to 70% of the width.
    if (_chip > 0.0) draw_rect(Rect2(BARS_LEFT, 0.0f, static_cast<float>(_chip) * WIDTH, HEIGHT), CHIP);
    if (health > 0.0) {
        const float length = static_cast<float>(health) * WIDTH;
        draw_rect(Rect2(BARS_LEFT, 0.0f, length, HEIGHT), HEALTH);
        // A one-unit highlight along the top edge, as long as the health itself.
        draw_rect(Rect2(BARS_LEFT, 0.0f, length, 1.0f), SHINE);
    }
    draw_rect(Rect2(BARS_LEFT, XP_TOP, WIDTH, XP_HEIGHT), TRACK);
    // Keeps the bar from getting a negative width, as is done for health above.
    const double experience = std::max(0.0, _experience_shown);
    if (experience > 0.0)
        draw_rect(Rect2(BARS_LEFT, XP_TOP, static_cast<float>(experience) * WIDTH, XP_HEIGHT), XP);
}
