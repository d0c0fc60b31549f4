// Placing the chain's pieces, binding it to the world, the visit of every tick, the guarded sites, the
// escort ambush, the totem and the dog's scent.

#include "game/quests/quest_log.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/props/prop_art.h"
#include "game/quests/alchemist.h"
#include "game/quests/barricade.h"
#include "game/quests/quest_pickup.h"
#include "game/quests/stray_dog.h"
#include "game/services/groups.h"
#include "game/ui/letter_panel.h"
#include "game/ui/ui_style.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "game/world/world_map.h"

QCLASS_IMPL(QuestLog)

namespace {

constexpr double TAU = 6.28318530717958647692;
const StringName TOTEM_CURSE_SOURCE("totem_curse");
constexpr float TOTEM_WIDTH = 30.0f;
constexpr float RESEARCH_WIDTH = 24.0f;
// The dog house's square of its sheet, drawn crisp beside the fire.
constexpr Rect2 DOG_HOUSE_REGION{128.0f, 0.0f, 64.0f, 64.0f};
constexpr float DOG_HOUSE_WIDTH = 50.0f;
constexpr float DOG_HOUSE_SPAN = 44.0f;
constexpr Vector2 DOG_HOUSE_FOOT{32.0f, 59.0f};
constexpr Vector2 DOG_HOUSE_SPOT{-82.0f, 40.0f};
constexpr Vector2 AMBUSH_TEXT_ABOVE{0.0f, -70.0f};
constexpr int AMBUSH_TEXT_SIZE = 18;
constexpr double AMBUSH_TEXT_RISE = 28.0;
constexpr Vector2 CURSED_TEXT_ABOVE{0.0f, -80.0f};
constexpr int CURSED_TEXT_SIZE = 14;
constexpr double CURSED_TEXT_RISE = 16.0;

// The node comes back without a parent; the caller either adds it to the world or keeps it for
// later.
QuestPickup* pickup(const String& prompt, Vector2 at, const char* art, float width) {
    auto* made = new QuestPickup();
    made->prompt = prompt;
    // Without art of its own a pickup is a journal page, which keeps its own size.
    if (art) {
        made->art = ResourceLoader::load<Texture2D>(art);
        made->width = width;
    }
    made->set_position(at);
    return made;
}

}  // namespace

void QuestLog::_bind(ClassInfo& info) {
    info.property("cursed", &QuestLog::cursed);
    info.property("dog_found", &QuestLog::dog_found);
    info.property("cabin_known", &QuestLog::cabin_known);
    info.property("laboratory_known", &QuestLog::laboratory_known);
    info.property("carrying_research", &QuestLog::carrying_research);
    info.property("station_built", &QuestLog::station_built);
    info.property("recipes_learned", &QuestLog::recipes_learned);
    info.property("recipe_known", &QuestLog::recipe_known);
    info.property("carrying_recipe", &QuestLog::carrying_recipe);
    info.property("_research_spawned", &QuestLog::_research_spawned);
    info.property("potion_sites", &QuestLog::potion_sites);
}

QuestLog::QuestLog() {
    set_name("Quests");
    add_to_group(Groups::QUEST_LOG);
    // The slot numbers carry meaning: _visit and _site_cleared choose their conditions by index,
    // so sites must stay under their own constants.
    _sites[DOG_GUARDS] = {DOG_SITE, 3, 1, NightmareSpider::NORMAL, false, false, {}};
    _sites[CABIN_GUARDS] = {CABIN_SITE, 4, 2, NightmareSpider::NORMAL, false, false, {}};
    _sites[LABORATORY_GUARDS] = {LABORATORY_SITE, 3, 2, NightmareSpider::HARD, false, false, {}};
}

QuestLog::~QuestLog() {
    _free_unplaced();
}

void QuestLog::_exit_tree() {
    _free_unplaced();
}

// place creates the Alchemist, the barricade, the research and the recipe pages without adding
// them to the world. A node with no parent is freed by no one else, while one that has since been
// added belongs to its parent and is left alone.
void QuestLog::_free_unplaced() {
    // Only what never entered the world is the log's alone; the rest goes with the world.
    Node* waiting[] = {alchemist.get(), barricade.get(), research.get()};
    for (Node* node : waiting)
        if (node && !node->get_parent()) node->free();
    for (const ObjectRef<QuestPickup>& page : recipe_pages)
        if (QuestPickup* unplaced = page.get(); unplaced && !unplaced->get_parent()) unplaced->free();
}

Player* QuestLog::get_player() const {
    return _player.get();
}

Node* QuestLog::get_entities() const {
    return _entities.get();
}

bool QuestLog::_in_co_op() const {
    const Session* session = Session::of(get_tree());
    return session && session->playing;
}

// Must run before bind, which looks up the entities node, the dog, the Alchemist and the barricade
// stored here. With no entities node, nothing is created.
void QuestLog::place(Node* entities) {
    _entities = entities;
    add_to_group(Groups::QUEST_LOG);
    if (!entities) return;

    QuestPickup* cursed_totem = pickup(TOTEM_PROMPT, TOTEM_SITE, TOTEM_ART, TOTEM_WIDTH);
    cursed_totem->set_name("CursedTotem");
    cursed_totem->taken.connect([this](Player*) { take_totem(); }, this);
    entities->add_child(cursed_totem);
    totem = cursed_totem;

    auto* stray = new StrayDog();
    stray->set_position(DOG_SITE);
    entities->add_child(stray);
    dog = stray;

    auto* web = new Barricade();
    web->set_position(RESCUE_SITE);
    // The web stays out of the world here, and while locked it refuses every strike.
    web->locked = true;
    barricade = web;

    auto* her = new Alchemist();
    // The same spot as the web.
    her->set_position(RESCUE_SITE);
    alchemist = her;

    for (size_t i = 0; i < NOTE_SITES.size(); ++i) {
        QuestPickup* page = pickup(PAGE_PROMPT, NOTE_SITES[i], nullptr, 0.0f);
        page->set_name("JournalPage" + std::to_string(i + 1));
        // Unlike the recipe pages, the journal pages enter the world at once, but hidden.
        page->hide();
        // The lambda keeps its own copy of the index, because it runs long after the loop variable
        // is gone.
        const auto index = static_cast<int64_t>(i);
        page->taken.connect([this, index](Player* by) { read_note(index, by); }, this);
        entities->add_child(page);
        _notes[i] = page;
    }

    QuestPickup* notes = pickup(RESEARCH_PROMPT, LABORATORY_SITE, RESEARCH_ART, RESEARCH_WIDTH);
    notes->set_name("Research");
    notes->taken.connect([this](Player* by) { take_research(by); }, this);
    // Only stored, not added to the world, so _free_unplaced has to cover it.
    research = notes;

    for (size_t i = 0; i < RECIPES.size(); ++i) {
        QuestPickup* page = pickup(fmt::format("Take the {} recipe", RECIPES[i].name), RECIPES[i].site, nullptr,
                                   0.0f);
        page->set_name("RecipePage" + std::to_string(i + 1));
        const auto index = static_cast<int64_t>(i);
        page->taken.connect([this, index](Player* by) { take_recipe(index, by); }, this);
        recipe_pages[i] = page;
    }
}

void QuestLog::bind(Player* player, Campfire* fire, Survival* survival, NightmareWave* wave,
                    LetterPanel* letters, WorldMap* map) {
    _player = player;
    _fire = fire;
    _survival = survival;
    _wave = wave;
    _letters = letters;
    _map = map;

    Node* entities = _entities.get();
    // Checked so that a second bind does not put up a second dog house.
    if (entities && fire && !_dog_house) {
        Sprite2D* house = PropArt::sprite(ResourceLoader::load<Texture2D>(DOG_HOUSE_ART), DOG_HOUSE_WIDTH,
                                          DOG_HOUSE_SPAN, DOG_HOUSE_FOOT);
        house->set_name("DogHouse");
        house->set_region_enabled(true);
        house->set_region_rect(DOG_HOUSE_REGION);
        house->set_texture_filter(Texture2D::FILTER_NEAREST);
        house->set_light_mask(PropArt::LIGHT_MASK);
        // Placed from the fire's position at this moment; it does not follow the fire afterwards.
        house->set_position(fire->get_global_position() + DOG_HOUSE_SPOT);
        house->hide();
        entities->add_child(house);
        _dog_house = house;
    }
    if (StrayDog* stray = dog.get()) {
        stray->fire = fire;
        stray->patched.connect([this] { changed.emit(); }, this);
        stray->arrived_home.connect(this, &QuestLog::_on_dog_home);
    }
    if (Alchemist* her = alchemist.get()) {
        her->fire = fire;
        her->arrived_home.connect(this, &QuestLog::_on_alchemist_home);
        her->consulted.connect(this, &QuestLog::_consult);
    }
    if (Barricade* web = barricade.get()) web->broken.connect(this, &QuestLog::_on_barricade_broken);
    if (survival) {
        survival->nightmare_near.connect(this, &QuestLog::_on_nightmare_near);
        survival->hour_struck.connect(this, &QuestLog::_on_hour_struck);
    }
    if (map) {
        // The map keeps this callback and may outlive the log, so it holds a reference that can be
        // tested instead of a bare this. Once the log is gone, it returns an empty list of
        // markers.
        ObjectRef<QuestLog> self(this);
        map->marker_sources.emplace_back([self] {
            const QuestLog* log = self.get();
            return log ? log->markers() : Array();
        });
    }
}

// Guests stop here, so discoveries, guards and ambushes are decided in one place.
void QuestLog::_physics_process(double /*delta*/) {
    if (!Session::runs_rules(this)) return;
    if (_in_co_op()) {
        // Every existing, standing member of the party visits; the fallen do not.
        const Session* session = Session::of(get_tree());
        // _visit may run several times in a tick, once for each living member. The flags it sets
        // keep one discovery or ambush from happening twice.
        for (const auto& [peer, ref] : session->actors)
            if (Player* member = ref.get(); member && !member->dead) _visit(member->get_global_position());
        return;
    }
    if (Player* player = _player.get()) _visit(player->get_global_position());
}

// Tests one player's position against every place that reacts to being approached. Each event is
// latched by a flag before or as it happens, so standing in range does not repeat it.
void QuestLog::_visit(Vector2 position) {
    StrayDog* stray = dog.get();
    if (const Campfire* fire = _fire.get();
        stray && fire && stray->get_state() == StrayDog::FOLLOWING && !_dog_ambush_done) {
        // The ambush point lies on the straight line from the dog's site to the fire, AMBUSH_SHARE
        // of the way along, and counts only while the dog is following.
        const Vector2 midway = DOG_SITE.lerp(fire->get_global_position(), static_cast<float>(AMBUSH_SHARE));
        if (position.distance_to(midway) <= AMBUSH_REACH) {
            // Set before the spiders are raised, so the ambush comes once.
            _dog_ambush_done = true;
            _raise_escort_ambush(midway);
        }
    }
    if (!dog_found && position.distance_to(DOG_SITE) <= GUARD_RANGE) {
        dog_found = true;
        changed.emit();
    }
    // The cabin becomes known only with all three notes found and from a distance scaled by
    // CABIN_KNOWN_SHARE. Getting there earlier has no effect until the third note is read.
    if (notes_found() == 3 && !cabin_known &&
        position.distance_to(CABIN_SITE) <= GUARD_RANGE * CABIN_KNOWN_SHARE) {
        cabin_known = true;
        changed.emit();
    }
    // The recipe's guards wait until its recipe is known, and do not rise if the page is already
    // being carried.
    if (_recipe_site && recipe_known && !carrying_recipe && !_recipe_site->raised &&
        position.distance_to(_recipe_site->centre) <= GUARD_RANGE)
        _raise_guards(*_recipe_site);
    const Alchemist* her = alchemist.get();
    for (size_t i = 0; i < _sites.size(); ++i) {
        Site& site = _sites[i];
        // Skipping a site leaves it unraised, so its guards appear on the first visit in range
        // once the condition holds: three notes for the cabin, the Alchemist at home for the
        // laboratory.
        if (i == CABIN_GUARDS && notes_found() < 3) continue;
        if (i == LABORATORY_GUARDS && !(her && her->get_state() == Alchemist::HOME)) continue;
        if (!site.raised) {
            if (position.distance_to(site.centre) <= GUARD_RANGE) _raise_guards(site);
        } else if (!site.done && !_alive_guards(site)) {
            site.done = true;
            _site_cleared(static_cast<int>(i));
        }
    }
}

// A guard whose node is gone counts as dead, and so does an empty list, which is why _visit asks
// only about raised sites.
bool QuestLog::_alive_guards(const Site& site) const {
    for (const ObjectRef<NightmareSpider>& ref : site.guards)
        if (const NightmareSpider* guard = ref.get(); guard && !guard->dead) return true;
    return false;
}

void QuestLog::_site_cleared(int index) {
    // Only the dog's site has a further effect: it tells the dog that its guards are gone. The
    // others just announce the change.
    if (index == DOG_GUARDS)
        if (StrayDog* stray = dog.get()) stray->guards_cleared = true;
    changed.emit();
}

// Spreads the posts evenly round the centre, then turns each by a random amount up to GUARD_TURN.
// With four posts the base angles are 0, 90, 180 and 270 degrees. The first ones go to single
// weavers and the rest to packs of stalkers.
void QuestLog::_raise_guards(Site& site) {
    site.raised = true;
    Pcg32& random = Random::shared();
    const int count = site.weavers + site.packs;
    for (int i = 0; i < count; ++i) {
        const double angle = TAU * i / count + random.randf_range(0.0, GUARD_TURN);
        const double distance = random.randf_range(GUARD_NEAREST, GUARD_FARTHEST);
        const Vector2 point = site.centre + Vector2(1.0f, 0.0f).rotated(static_cast<float>(angle)) *
                                                static_cast<float>(distance);
        if (i < site.weavers) {
            site.guards.emplace_back(_guard(NightmareSpider::WEAVER, point, site.variant));
            continue;
        }
        const int64_t pack = random.randi_range(2, 3);
        // Members stand PACK_SPREAD from the post, each in its own random direction, so a pack
        // surrounds its post instead of stacking on it.
        for (int64_t member = 0; member < pack; ++member) {
            const double side = random.randf() * TAU;
            const Vector2 at =
                point + Vector2(1.0f, 0.0f).rotated(static_cast<float>(side)) * static_cast<float>(PACK_SPREAD);
            site.guards.emplace_back(_guard(NightmareSpider::STALKER, at, site.variant));
        }
    }
    changed.emit();
}

// Breed, variant and position are set before the spider enters the world, so it is complete when
// it gets there.
NightmareSpider* QuestLog::_guard(NightmareSpider::Breed breed, Vector2 position,
                                  NightmareSpider::Variant variant) {
    auto* guard = new NightmareSpider();
    guard->set_breed(breed);
    guard->set_variant(variant);
    guard->hunter = true;
    guard->set_position(position);
    // Its destination is its own post, so it has nowhere to go until something gives it another.
    guard->destination = position;
    if (Node* entities = _entities.get()) {
        entities->add_child(guard);
        CombatFx::smoke(entities, position);
    }
    return guard;
}

// Three spiders stand on a ring at 0, 120 and 240 degrees: one stalker, then two weavers. They are
// not listed under a site, so killing them does not count toward clearing one.
void QuestLog::_raise_escort_ambush(Vector2 point) {
    const Player* local = _player.get();
    for (int i = 0; i < 3; ++i) {
        const Vector2 at = point + Vector2(1.0f, 0.0f).rotated(static_cast<float>(TAU * i / 3.0)) *
                                       static_cast<float>(AMBUSH_RING);
        NightmareSpider* guard =
            _guard(i == 0 ? NightmareSpider::STALKER : NightmareSpider::WEAVER, at, NightmareSpider::NORMAL);
        // They come for the party at once rather than wait at their posts.
        if (local) guard->destination = local->get_global_position();
    }
    if (Node* entities = _entities.get())
        CombatFx::float_text(entities, point + AMBUSH_TEXT_ABOVE, AMBUSH_TEXT, UiStyle::DANGER, AMBUSH_TEXT_SIZE,
                             AMBUSH_TEXT_RISE);
}

void QuestLog::take_totem(bool announce) {
    // The curse is taken once; a repeated call changes nothing and emits nothing.
    if (cursed) return;
    cursed = true;
    if (Survival* clock = _survival.get()) clock->set_modifier(TOTEM_CURSE_SOURCE, TOTEM_CURSE);
    if (QuestPickup* taken = totem.get()) {
        // The totem is hidden and can no longer be interacted with, but the node stays, so the
        // totem reference remains usable.
        taken->remove_from_group(Groups::INTERACTABLES);
        taken->hide();
    }
    // Reaches the spiders in the world at this moment. Other members of the group that are not of
    // that type are passed over.
    if (SceneTree* tree = get_tree())
        for (Node* member : tree->get_nodes_in_group(Groups::NIGHTMARE_SPIDERS))
            if (auto* creature = object_cast<NightmareSpider>(member)) creature->apply_curse();
    // Only the floating text depends on announce; the curse, the clock's modifier and the hidden
    // totem apply either way.
    if (const Player* local = _player.get(); announce && local)
        if (Node* entities = _entities.get())
            CombatFx::float_text(entities, local->get_global_position() + CURSED_TEXT_ABOVE, CURSED_TEXT,
                                 UiStyle::DANGER, CURSED_TEXT_SIZE, CURSED_TEXT_RISE);
    changed.emit();
}

void QuestLog::_on_nightmare_near() {
    // The dog has to have reached HOME; one that is still waiting or following gives no warning.
    StrayDog* stray = dog.get();
    // Without the dog at the fire nobody smells where the swarm will come from.
    if (!stray || stray->get_state() != StrayDog::HOME) return;
    NightmareWave* wave = _wave.get();
    if (!wave) return;
    // Asked for only after the dog check, so without a dog at home this method leaves the wave
    // untouched.
    const double angle = wave->prepare_approach();
    // Turns the angle into a unit vector: 0 points right as (1, 0), and a quarter turn gives (0,
    // 1), which is down on screen. The dog's warning and the scent signal share it, so both point
    // the same way.
    const Vector2 direction(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    stray->warn(direction, BARK_SECONDS);
    scent.emit(direction);
}
