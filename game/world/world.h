#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/pcg32.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "engine/scene/node2d.h"

class Campfire;
class GameMenu;
class MusicDirector;
class NightmareWave;
class Player;
class ProfileTracker;
class QuestLog;
class Regrowth;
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

    // The seed of the world generator: ground, props and trees.
    static constexpr uint64_t WORLD_SEED = 104729;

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

    Opening _opening = OPENING_NONE;
    bool _resumed = false;
    // A capture that lost a picture still tries the next, then ends the process as failed.
    bool _capture_lost = false;
    ObjectRef<NightmareWave> _wave;
    ObjectRef<Survival> _survival;
    ObjectRef<MusicDirector> _music;
    ObjectRef<ProfileTracker> _tracker;
    ObjectRef<GameMenu> _menu;
};
