#include "game/world/world.h"

#include "engine/core/log.h"
#include "engine/io/resource_loader.h"
#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tile_map_layer.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/audio/music_director.h"
#include "game/building/builder.h"
#include "game/items/player_class.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/quests/quest_log.h"
#include "game/services/profile.h"
#include "game/services/services.h"
#include "game/ui/aubrel_show.h"
#include "game/ui/dawn_glitch.h"
#include "game/ui/game_menu.h"
#include "game/ui/hud.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/letter_panel.h"
#include "game/ui/map_screen.h"
#include "game/ui/player_plate.h"
#include "game/ui/touch_controls.h"
#include "game/world/follow_camera.h"
#include "game/world/forest_environment.h"
#include "game/world/map_area.h"
#include "game/world/nightmare_smoke.h"
#include "game/world/nightmare_wave.h"
#include "game/world/profile_tracker.h"
#include "game/world/realm_lighting.h"
#include "game/world/regrowth.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"
#include "game/world/weather.h"
#include "game/world/wild_spawner.h"
#include "game/world/world_atmosphere.h"
#include "game/world/world_map.h"
#include "game/world/world_theme.h"

QCLASS_IMPL(World)

void World::_bind(ClassInfo& info) {
    info.property("potion_sites", &World::potion_sites);
}

World::World() {
    set_name("World");
}

bool World::has_flag(const SceneTree* tree, const StringName& flag) {
    return tree && tree->has_meta(flag);
}

Variant World::get_flag(const SceneTree* tree, const StringName& flag) {
    return tree ? tree->get_meta(flag) : Variant();
}

void World::set_flag(SceneTree* tree, const StringName& flag, const Variant& value) {
    if (tree) tree->set_meta(flag, value);
}

void World::remove_flag(SceneTree* tree, const StringName& flag) {
    if (tree) tree->remove_meta(flag);
}

Player* World::_player() const {
    return get_node_as<Player>("Entities/Player");
}

Hud* World::_hud() const {
    return get_node_as<Hud>("HUD");
}

Campfire* World::_fire() const {
    return get_node_as<Campfire>("Entities/Campfire");
}

void World::_ready() {
    // The scene's own children are ready before their parent, so every one the start binds exists.
    _start();
}

// Later steps rely on the names and bindings of earlier ones, so the order below is part of the game.
void World::_start() {
    Node* entities = get_node("Entities");

    auto* music = new MusicDirector();
    add_child(music);
    _music = music;

    // The world generator is made once and drawn in a fixed order by the ground, the props and the trees,
    // so every peer grows the same valley; it is dropped when the start is done.
    Pcg32 generator(WORLD_SEED);
    _groves = GradientNoise(static_cast<int32_t>(WORLD_SEED), GROVE_FREQUENCY);
    _fill_ground(generator);

    auto* regrown = new Regrowth();
    regrown->setup(entities);
    add_child(regrown);
    regrowth = regrown;

    QuestLog* quest_log = new QuestLog();
    quest_log->set_name("Quests");
    add_child(quest_log);
    quests = quest_log;
    // Before the props and the forest, so that the pieces it adds count as taken spots.
    quest_log->place(entities);

    // Both go on with the generator the ground has already advanced by its draws.
    _place_props(generator);
    _populate_forest(generator);

    if (auto* ground = get_node_as<CanvasItem>("Ground")) ground->hide();
    if (auto* clearing = get_node_as<CanvasItem>("Clearing")) clearing->hide();

    auto* forest = new ForestEnvironment();
    forest->set_name("ForestEnvironment");
    add_child(forest);
    forest->build(this, entities);

    auto* wave = new NightmareWave();
    wave->set_name("NightmareWave");
    add_child(wave);
    _wave = wave;

    Hud* hud = _hud();
    if (hud) hud->bind_gameplay(_player(), wave);
    if (TouchControls::wanted()) {
        auto* touch = new TouchControls();
        touch->player = _player();
        add_child(touch);
        // The key hints name keys that a touch screen does not have.
        if (auto* hints = get_node_as<CanvasItem>("HUD/Layout/Bottom/Controls")) hints->hide();
    }
    auto* menu = new GameMenu();
    add_child(menu);
    _menu = menu;
    // After the menu, so that build mode takes Esc before the menu does.
    auto* builder = new Builder();
    builder->setup(_player(), entities);
    add_child(builder);
    if (hud) hud->bind_building(builder);

    _bind_survival();

    _add_atmosphere();

    auto* weather = new Weather();
    weather->bind(_fire(), _survival.get(), atmosphere.get());
    add_child(weather);
    if (hud) hud->bind_weather(weather);

    const Session* session = Services::session(get_tree());
    if (Player* wanderer = _player(); wanderer && !(session && session->active)) {
        const Profile* profile = Services::profile(get_tree());
        wanderer->add_child(
            PlayerPlate::create(wanderer, profile ? profile->display_name : String(), Color(1, 1, 1, 1)));
    }

    _bind_daylight();

    auto* spawner = new WildSpawner();
    spawner->setup(entities, _fire(), _survival.get());
    add_child(spawner);
    auto* dawn = new DawnGlitch();
    add_child(dawn);
    dawn->bind(_survival.get());
    if (Survival* survival = _survival.get()) {
        ObjectRef<Survival> clock(survival);
        ObjectRef<GameMenu> shown(menu);
        survival->ended.connect(
            [clock, shown](bool won, const String& reason) {
                if (GameMenu* m = shown.get()) m->show_end(won, reason, clock.get());
            },
            menu);
    }
    // The first listener of the struck hours, so the hour's regrown props are in place for the rest.
    if (Regrowth* regrown = regrowth.get()) regrown->bind(_survival.get(), _player());
    auto* pack = new InventoryPanel();
    pack->setup(_player(), builder);
    add_child(pack);
    // Directly after the menu, so that the pause key closes the pack before the menu can pause.
    move_child(pack, menu->get_index() + 1);
    auto* the_entity = new TheEntity();
    the_entity->setup(_player(), _fire());
    add_child(the_entity);
    music->bind(_player(), _fire(), the_entity);
    if (hud) hud->bind_entity(the_entity);
    menu->bind_survival(_survival.get());

    auto* tracker = new ProfileTracker();
    tracker->setup(_player(), _survival.get());
    add_child(tracker);
    _tracker = tracker;
    tracker->points_earned.connect(this, &World::_on_points_earned);
    ObjectRef<ProfileTracker> tracked(tracker);
    ObjectRef<Survival> clock(_survival.get());
    menu->run_ended.connect(
        [tracked, clock](bool won) {
            if (ProfileTracker* t = tracked.get()) t->finish(won, clock.get());
        },
        tracker);
    if (Survival* survival = _survival.get()) survival->aubrel_broke.connect(this, &World::_on_loud_dawn);
    menu->class_chosen.connect(this, &World::_on_class_chosen);

    if (has_flag(get_tree(), SKIP_TITLE) && has_flag(get_tree(), PLAYER_CLASS)) {
        // A continue's restore sets the calling itself: taking one here too would leave a second starting
        // kit behind when the restore fails and the title opens.
        if (!has_flag(get_tree(), LOAD_RUN)) {
            StringName calling = get_flag(get_tree(), PLAYER_CLASS).to_string_name();
            if (Player* player = _player()) player->take_role(calling);
            tracker->begin(calling);
        }
    }

    _add_atlas(entities);
    // The reader finds the builder among its siblings, so it comes after it.
    auto* letters = new LetterPanel();
    add_child(letters);
    quest_log->potion_sites = potion_sites;
    quest_log->bind(_player(), _fire(), _survival.get(), _wave.get(), letters,
                    get_node_as<WorldMap>("WorldMap"));
    if (hud) hud->bind_quests(quest_log);
    auto* saves = new SaveGame();
    add_child(saves);
    _saves = saves;
    if (NightmareWave* wave = _wave.get()) wave->completed.connect(this, &World::_save_soon);

    _restore_or_start_checkpoint();

    if (Session* s = Services::session(get_tree())) s->bind_world(this);
    // Nothing is drawn gliding in from where it stood before the start placed it.
    _snap_drawn_positions(this);

    _open_run();
    remove_flag(get_tree(), SKIP_TITLE);
}

void World::_fill_ground(Pcg32& generator) {
    auto* ground = get_node_as<TileMapLayer>("Ground");
    Rect2i cells = MapArea::cells();
    // One draw per cell, row by row, whether or not a layer is there to show it: later steps reuse the
    // generator and must see the same sequence.
    for (int y = cells.position.y; y < cells.position.y + cells.size.y; ++y)
        for (int x = cells.position.x; x < cells.position.x + cells.size.x; ++x) {
            int tile = static_cast<int>(generator.randi_range(0, 3));
            if (ground) ground->set_cell(Vector2i(x, y), 0, Vector2i(tile, 0));
        }
}

void World::_bind_survival() {
    auto* survival = new Survival();
    survival->set_name("Survival");
    add_child(survival);
    survival->bind(_wave.get(), _fire(), _player());
    _survival = survival;
    survival->ended.connect(this, &World::_on_ended);
    if (Hud* hud = _hud()) hud->bind_survival(survival, _fire());
}

void World::_on_ended(bool won, const String& /*reason*/) {
    if (won) return;
    if (MusicDirector* music = _music.get()) music->play_game_over();
}

void World::_add_atmosphere() {
    auto* overlay = new WorldAtmosphere();
    overlay->setup(get_node_as<FollowCamera>("Camera"), _fire());
    add_child(overlay);
    atmosphere = overlay;
    if (!world_theme) world_theme = ResourceLoader::load<WorldTheme>(WorldTheme::DEFAULT_PATH);
    apply_theme(world_theme);
}

void World::apply_theme(std::shared_ptr<WorldTheme> theme) {
    if (!theme) return;
    world_theme = std::move(theme);
    if (auto* lighting = get_node_as<RealmLighting>("RealmLighting")) lighting->apply_theme(*world_theme);
    if (WorldAtmosphere* overlay = atmosphere.get()) overlay->apply_theme(world_theme);
    for (const char* fog : {"NightmareSmoke", "NightmareFogVeil"}) {
        auto* polygon = get_node_as<NightmareSmoke>(fog);
        std::shared_ptr<ShaderMaterial> material = polygon ? polygon->get_shader_material() : nullptr;
        if (!material) continue;
        material->set_shader_parameter("smoke_color", world_theme->fog_color);
        material->set_shader_parameter("edge_color", world_theme->fog_edge_color);
    }
}

void World::_add_atlas(Node* entities) {
    auto* atlas = new WorldMap();
    atlas->setup(entities, _player());
    add_child(atlas);
    // Connected after regrowth, so the atlas paints the trees regrown on the same hour.
    if (Survival* clock = _survival.get())
        clock->hour_struck.connect([atlas](int64_t) { atlas->paint(); }, atlas);
    auto* screen = new MapScreen();
    add_child(screen);
    screen->setup(atlas, _player());
    if (Hud* hud = _hud()) hud->bind_map(atlas, _player());
}

void World::_bind_daylight() {
    if (Survival* survival = _survival.get()) survival->aubrel_broke.connect(this, &World::_on_aubrel_broke);
}

void World::_on_aubrel_broke(bool quiet) {
    if (MusicDirector* music = _music.get()) music->daylight = true;
    Array args;
    args.push_back(quiet);
    if (Node* lighting = get_node("RealmLighting")) lighting->call("daylight", args);
    if (WorldAtmosphere* overlay = atmosphere.get()) overlay->daylight(quiet);
    if (Node* hud = get_node("HUD")) hud->call("daylight", args);
    // A daylight restored from a checkpoint comes back without the show.
    if (quiet) return;
    auto* show = new AubrelShow();
    add_child(show);
    const Campfire* fire = _fire();
    show->play(fire ? fire->get_global_position() : Vector2());
}

void World::_on_loud_dawn(bool quiet) {
    // A dawn re-applied from a checkpoint is no win of this session, and the checkpoint already has it.
    if (quiet) return;
    if (ProfileTracker* tracker = _tracker.get()) tracker->finish(true, _survival.get());
    _save_soon();
}

void World::_save_soon() {
    if (SaveGame* saves = _saves.get()) saves->_elapsed = SaveGame::AUTOSAVE_SECONDS;
}

void World::_on_points_earned(int64_t points, int64_t level) {
    Array args;
    args.push_back(points);
    args.push_back(level);
    if (Node* hud = get_node("HUD")) hud->call("show_points", args);
}

void World::_on_class_chosen(const StringName& calling) {
    if (Player* player = _player()) player->take_role(calling);
    if (ProfileTracker* tracker = _tracker.get()) tracker->begin(calling);
    set_flag(get_tree(), PLAYER_CLASS, calling);
    if (SaveGame* saves = _saves.get()) saves->start();
}

void World::_restore_or_start_checkpoint() {
    SceneTree* tree = get_tree();
    if (has_flag(tree, LOAD_RUN)) {
        // Dropped before the restore is tried, so a failed restore is never tried again on the next start.
        remove_flag(tree, LOAD_RUN);
        if (SaveGame::restore_world(this) == OK) {
            _resumed = true;
            // A continued run is first saved a full interval after the restore.
            if (SaveGame* saves = _saves.get()) {
                saves->start();
                saves->_elapsed = 0.0;
            }
            return;
        }
        // The freshly built world stays as it is, and the title opens as for a new start.
        remove_flag(tree, SKIP_TITLE);
        Log::warning(SaveGame::last_error);
        return;
    }
    if (tree && tree->get_current_scene() == this && has_flag(tree, SKIP_TITLE))
        if (SaveGame* saves = _saves.get()) saves->start();
}

void World::_snap_drawn_positions(Node* node) {
    if (auto* n2d = object_cast<Node2D>(node)) n2d->reset_physics_interpolation();
    for (Node* child : node->get_children()) _snap_drawn_positions(child);
}
