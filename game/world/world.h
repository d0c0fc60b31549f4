#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/gradient_noise.h"
#include "engine/core/pcg32.h"
#include "engine/core/rect2.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "engine/scene/node2d.h"

class Campfire;
class Hud;
class ChoppableTree;
class GameMenu;
class MusicDirector;
class NightmareWave;
class Player;
class ProfileTracker;
class QuestLog;
class Regrowth;
class SaveGame;
class Survival;
class TileMapLayer;
class WorldAtmosphere;
class WorldTheme;

// The root of the world scene. Once the scene's own children exist it builds every gameplay node in one
// fixed order, wires them to each other, grows the ground, hands the world to the co-op layer and opens
// the run. Every peer of a co-op game runs the same start, so every peer builds the same world. Freeing
// it frees the run; the only state that crosses a reload is the flags kept on the tree, the project-wide
// services and class-wide values. Other code reaches it as the running main scene, or as the parent of a
// child that asks, and reaches its children by their names.
class World : public Node2D {
    QCLASS(World, Node2D)
public:
    // The scene registered under this path is the game's main scene.
    static constexpr const char* SCENE = "scenes/world/World";

    // The seed of the world generator: ground, props and trees; and of the groves' noise.
    static constexpr uint64_t WORLD_SEED = 104729;
    // The bones and the co-op candles draw from generators of their own, so that neither moves the rest.
    static constexpr uint64_t BONES_SEED = WORLD_SEED + 85;
    static constexpr uint64_t CANDLES_SEED = WORLD_SEED + 1;

    // The forest's generation, in world pixels.
    static constexpr float PLANTING_MARGIN = 62.0f;  // PLANTING_AREA is the world shrunk by it
    static constexpr float PROP_INSET = 180.0f;      // props, bones and candles lie this far inside it
    static constexpr float TREE_EDGE_CLEARANCE = 220.0f;
    static constexpr float EDGE_DEPTH = 300.0f;  // the thick border forest inside TREE_AREA
    static constexpr Vector2 CLEARING_RADII{360.0f, 250.0f};
    static constexpr float TRAIL_HALF_WIDTH = 72.0f;
    static constexpr float SPACING_INTERIOR = 200.0f;
    static constexpr float SPACING_EDGE = 125.0f;
    static constexpr float PROP_CLEARANCE = 78.0f;
    // What a tree's crown covers around its foot, and the margin that keeps it off a prop.
    static constexpr Rect2 CANOPY_COVER{-110.0f, -215.0f, 220.0f, 215.0f};
    static constexpr float PROP_HALF_WIDTH = 40.0f;
    static constexpr int CANDIDATES = 30500;
    static constexpr double OAK_SHARE = 0.4;
    static constexpr int CANDLES_SCATTERED = 50;
    static constexpr float CANDLES_NEAREST = 320.0f;
    static constexpr float PROP_SPACING = 110.0f;
    // Nothing is scattered this near the barricaded door of the rescue.
    static constexpr float RESCUE_CLEARANCE = 145.0f;
    // Every kind gets this many attempts per prop wanted.
    static constexpr int ATTEMPTS_PER_PROP = 60;
    static constexpr int BONE_SPOTS = 110;
    static constexpr float BONES_NEAREST = 300.0f;
    static constexpr int64_t MOST_BONES = 3;
    static constexpr const char* SKULL_ART = "assets/environment/skull.png";
    static constexpr float SKULL_WIDTH = 22.0f;
    static constexpr float SKULL_SPAN = 112.0f;
    static constexpr Vector2 SKULL_FOOT{64.0f, 116.0f};
    static constexpr double GROVE_FREQUENCY = 0.0028;
    static constexpr double SHADE_LEAST = 0.82;
    static constexpr double SHADE_MOST = 1.08;

    struct NearBoulder {
        Vector2 at;
        int64_t form;
    };
    static constexpr std::array<NearBoulder, 9> BOULDERS_NEAR{{{{-245, 175}, 0},
                                                               {{330, 300}, 1},
                                                               {{300, -310}, 0},
                                                               {{-365, -100}, 0},
                                                               {{40, 360}, 1},
                                                               {{-500, 240}, 1},
                                                               {{520, -40}, 0},
                                                               {{720, 270}, 0},
                                                               {{-690, -230}, 1}}};
    static constexpr std::array<Vector2, 4> BUSHES_NEAR{{{-200, -190}, {420, 170}, {-420, 60}, {170, -330}}};
    enum ScatteredKind {
        SCATTER_BOULDER,
        SCATTER_BUSH,
        SCATTER_CHEST,
        SCATTER_BACKPACK,
        SCATTER_MUSHROOM,
        SCATTER_POTION_SITE
    };
    struct Scattered {
        ScatteredKind kind;
        int count;
        float nearest;  // least distance from the fire
    };
    static constexpr std::array<Scattered, 6> SCATTERED{{{SCATTER_BOULDER, 130, 600.0f},
                                                         {SCATTER_BUSH, 134, 450.0f},
                                                         {SCATTER_CHEST, 30, 750.0f},
                                                         {SCATTER_BACKPACK, 4, 1100.0f},
                                                         {SCATTER_MUSHROOM, 20, 700.0f},
                                                         {SCATTER_POTION_SITE, 26, 600.0f}}};

    // Where props may be drawn and where trees may stand.
    static Rect2 planting_area();
    static Rect2 prop_area();
    static Rect2 tree_area();
    // The trail's centre line across the valley.
    static float trail_y(float x);
    // How free the ground at `p` is for the forest: 0 in the camp clearing, on the trail and in the quest
    // clearings, rising smoothly to 1 in the woods.
    double _openness(Vector2 p) const;
    // The chance that a tree grows at `p`, whose edge closeness is `edge`.
    double _density(Vector2 p, double edge) const;
    // 1 on the border of TREE_AREA, 0 from EDGE_DEPTH inward.
    static double edge_closeness(Vector2 p);
    // Up to `kind.count` props of one kind in `entities`, each drawn from `generator` and kept off
    // `taken`, which each one joins.
    void _scatter(const Scattered& kind, Pcg32& generator, std::vector<Vector2>& taken, Node* entities,
                  Vector2 fire);
    // An oak or a pine at `at` under `host`, then mirrored and shaded by two draws of `rng`.
    static ChoppableTree* plant_tree(Node* host, Vector2 at, bool oak, Pcg32& rng);

    // Flags kept on the tree across reloads of the world, each present or absent: start playing without
    // the title; restore the checkpoint; and the calling to take, as a calling id.
    static inline const StringName SKIP_TITLE{"skip_title"};
    static inline const StringName LOAD_RUN{"load_run"};
    static inline const StringName PLAYER_CLASS{"player_class"};

    // The picture capture: the forest after the first delay, the Nightmare after the second, in this
    // folder of the game's resource folder.
    static constexpr double CAPTURE_FOREST_SECONDS = 1.0;
    static constexpr double CAPTURE_NIGHTMARE_SECONDS = 2.0;
    // The heads-up display fades in over this once the title has closed.
    static constexpr double TITLE_FADE_SECONDS = 0.6;
    static constexpr const char* CAPTURE_FOLDER = ".artifacts";
    static constexpr const char* FOREST_PICTURE = "forest.png";
    static constexpr const char* NIGHTMARE_PICTURE = "nightmare.png";

    // How the run opened, decided once at the end of the start.
    enum Opening {
        OPENING_NONE,           // the start has not finished
        OPENING_CAPTURE,        // the picture capture
        OPENING_RELEASE_SMOKE,  // the release self-check
        OPENING_TITLE,          // the title menu over the world
        OPENING_CHAPTER,        // straight into play with the chapter card
        OPENING_RESUMED,        // a restored checkpoint plays on without a card
    };

    World();

    // A fresh world scene: the root with the scene's own children (the ground layer, the clearing, the
    // holder of every actor with the local player and the fire), ready to be added to the tree.
    static Node* make_scene();

    Opening get_opening() const { return _opening; }
    // Whether the start restored a checkpoint.
    bool is_resumed() const { return _resumed; }

    // The flags of a tree; absent on a missing tree.
    static bool has_flag(const SceneTree* tree, const StringName& flag);
    static Variant get_flag(const SceneTree* tree, const StringName& flag);
    static void set_flag(SceneTree* tree, const StringName& flag, const Variant& value = true);
    static void remove_flag(SceneTree* tree, const StringName& flag);

    // The regrowth, the quest log and the atmosphere that the start creates.
    ObjectRef<Regrowth> regrowth;
    ObjectRef<QuestLog> quests;
    ObjectRef<WorldAtmosphere> atmosphere;
    // The colour set in force: a setting of the scene, by default the theme WorldTheme::DEFAULT_PATH.
    std::shared_ptr<WorldTheme> world_theme;
    // Potion drop sites found by prop placement, handed to the quest log.
    Array potion_sites;

    // Makes the theme the one in force: the realm lighting, the atmosphere and both Nightmare fog
    // polygons take its colours.
    void apply_theme(std::shared_ptr<WorldTheme> theme);

    void _ready() override;

    static void _bind(ClassInfo& info);

private:
    // The start, one step after another in the fixed order (world.cpp).
    void _start();
    void _fill_ground(Pcg32& generator);
    // The forest's generation (world_generation.cpp), both from the world generator after the ground.
    void _place_props(Pcg32& generator);
    void _populate_forest(Pcg32& generator);
    void _place_bones(Node* entities, Vector2 fire);
    void _place_candles(std::vector<Vector2>& taken, Node* entities, Vector2 fire);
    Vector2 _fire_position() const;
    void _bind_survival();
    void _add_atmosphere();
    void _add_atlas(Node* entities);
    void _bind_daylight();
    void _restore_or_start_checkpoint();
    void _snap_drawn_positions(Node* node);

    // A calling was chosen: the player takes it and it is remembered for a restart.
    void _on_class_chosen(const StringName& calling);
    void _on_aubrel_broke(bool quiet);
    void _on_loud_dawn(bool quiet);
    // The autosave tries on the next frame: after a Nightmare is won and at the loud dawn.
    void _save_soon();
    void _on_points_earned(int64_t points, int64_t level);
    void _on_ended(bool won, const String& reason);

    // The openings (world_openings.cpp).
    void _open_run();
    void _open_title();
    void _capture();
    // Waits `seconds`, then for the next drawn frame, and saves its picture; then runs `then`.
    void _capture_after(double seconds, const char* picture, std::function<void()> then);
    // False when the picture could not be saved; the warning log says why.
    bool _save_capture(const char* picture);

    Player* _player() const;
    Campfire* _fire() const;
    Hud* _hud() const;

    Opening _opening = OPENING_NONE;
    bool _resumed = false;
    // A capture that lost a picture still tries the next, then ends the process as failed.
    bool _capture_lost = false;
    // The groves' noise, seeded with the world.
    GradientNoise _groves;
    ObjectRef<NightmareWave> _wave;
    ObjectRef<Survival> _survival;
    ObjectRef<MusicDirector> _music;
    ObjectRef<ProfileTracker> _tracker;
    ObjectRef<SaveGame> _saves;
    ObjectRef<GameMenu> _menu;
};
