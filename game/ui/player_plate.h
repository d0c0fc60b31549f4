#pragma once

#include <memory>
#include <optional>

#include "engine/core/color.h"
#include "engine/core/rect2i.h"
#include "engine/core/variant.h"
#include "engine/scene/node2d.h"
#include "game/items/player_class.h"

class Image;
class ImageTexture;
class Label;
class Player;

// The small plaque that floats above a player in the world: a portrait cut from the calling's art, the
// name and level in the colour of the player's prestige, a health bar with a pale chip trailing what was
// lost, and an experience bar. It also starts the level-up effect when its player gains a level. It
// shows what the player's fields say each frame and holds nothing of the game.
class PlayerPlate : public Node2D {
    QCLASS(PlayerPlate, Node2D)
public:
    static constexpr float WIDTH = 56.0f;
    static constexpr float HEIGHT = 4.0f;
    static constexpr float XP_HEIGHT = 2.0f;
    static constexpr float FACE = 18.0f;
    static constexpr float FACE_GAP = 5.0f;
    // Where the plate sits above its player's origin.
    static constexpr Vector2 LIFT{0.0f, -96.0f};
    static constexpr int NAME_SIZE = 5;
    // The name is drawn this many times larger and scaled down, so the tiny text stays sharp.
    static constexpr int CRISP = 4;
    static constexpr Color HEALTH{0xc8 / 255.0f, 0x50 / 255.0f, 0x5a / 255.0f};
    static constexpr Color XP{0x8a / 255.0f, 0x6c / 255.0f, 0xd8 / 255.0f};
    static constexpr int64_t MOST_LEVELS_AT_ONCE = 2;
    static constexpr const char* WOLF_ART = "assets/holywolf/Rotations/Ivory_Direwolf/south-east.png";
    static constexpr Color CHIP{1.0f, 0.93f, 0.9f, 0.8f};
    // How far the chip falls toward a loss, in shares of the bar per second.
    static constexpr double CHIP_FALL = 0.6;
    // The portrait's share of the opaque area's smaller side: the direwolf's, and a calling's without
    // its own framing.
    static constexpr float WOLF_SHARE = 0.82f;
    static constexpr float DEFAULT_SHARE = 0.62f;

    // A plate named "Plate" for `player`, holding `name`; the caller adds it as the player's child. The
    // tint has no effect: a plate's colour follows its player's prestige.
    static PlayerPlate* create(Player* player, const String& name, Color tint);

    // The square cut from a picture for its portrait: framed by `framing` (share and drop) around the
    // picture's opaque area, cut back to the picture's bounds; empty for a picture without opaque pixels.
    static Rect2i crop(const Image& image, float share, float drop);

    ObjectRef<Player> player;
    // The name given at creation.
    String given_name;

    // ---- read by tests ----
    Label* get_name_label() const { return _name; }
    double get_health_share() const { return _health_shown; }
    double get_experience_share() const { return _experience_shown; }
    double get_chip() const { return _chip; }
    Color get_tint() const { return _tint; }
    const String& get_portrait_key() const { return _portrait_key; }
    std::shared_ptr<ImageTexture> get_portrait() const { return _portrait; }
    // The square the portrait was cut from, in its art's pixels.
    Rect2i get_portrait_cut() const { return _cut; }
    int get_level_ups() const { return _level_ups; }

    void _enter_tree() override;
    void _process(double delta) override;
    void _draw() override;

private:
    void _build();
    String _shown_name(const Player& p) const;
    void _refresh_portrait(const Player& p);

    Label* _name = nullptr;
    double _health_shown = -1.0;
    double _experience_shown = -1.0;
    Color _tint{1, 1, 1, 1};
    double _chip = 1.0;
    int64_t _level_seen = -1;
    std::shared_ptr<ImageTexture> _portrait;
    Rect2i _cut;
    String _portrait_key = "none";
    int _level_ups = 0;
    bool _built = false;
};
