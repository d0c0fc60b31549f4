#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/core/vector2.h"
#include "engine/scene/node.h"
#include "game/actors/nightmare_spider.h"

class Alchemist;
class Barricade;
class Campfire;
class LetterPanel;
class Node2D;
class NightmareWave;
class Player;
class QuestPickup;
class ResourcePile;
class Sprite2D;
class StrayDog;
class Survival;
class WorldMap;

// The story quest chain of a run, the world root's child "Quests": it owns the quest's characters and
// pickups, raises the guards of its sites when players come near, keeps every flag of progress and tells
// the rest of the game about each step through `changed`.
//
// One class over three files: quest_log.cpp (placing, binding, the visit, the sites and their guards, the
// totem and the scent), quest_log_chain.cpp (pages, the barricade, talking to the Alchemist, the research
// and the station, letters and bringing the world in line with the flags) and quest_log_letters.cpp (what
// the chain hands the players to read).
//
// Its rules run in solo play and on the co-op host; a guest's log runs no tick and only presents what
// replication tells it (`take_replicated`).
//
// After the station the Alchemist asks for four potion recipes in turn, each hidden at a guarded far site,
// and brews every learned potion into the woods (quest_log_recipes.cpp); the log also says what the
// players have to do, where its goals lie on the map and how a direction is named (quest_log_views.cpp).
class QuestLog : public Node {
    QCLASS(QuestLog, Node)
public:
    static constexpr Vector2 TOTEM_SITE{-1450.0f, -1050.0f};
    static constexpr Vector2 DOG_SITE{1750.0f, -1000.0f};
    static constexpr Vector2 CABIN_SITE{1950.0f, 620.0f};
    // The barricaded door of the cabin where the Alchemist is found.
    static constexpr Vector2 RESCUE_SITE{1950.0f, 775.0f};
    static constexpr Vector2 LABORATORY_SITE{-1900.0f, 1050.0f};
    static constexpr std::array<Vector2, 3> NOTE_SITES{
        {{-950.0f, -420.0f}, {1150.0f, -150.0f}, {1780.0f, 730.0f}}};
    static constexpr double GUARD_RANGE = 650.0;
    static constexpr double AUBREL = 0.25;
    static constexpr double EMBER_WAVES = 0.8;
    static constexpr double BARK_SECONDS = 30.0;
    static constexpr double TOTEM_CURSE = 0.25;
    // Within this share of GUARD_RANGE of the cabin the way in is known once every page is read.
    static constexpr double CABIN_KNOWN_SHARE = 0.7;
    // The escort ambush waits this far along the way from the dog's site to the fire, and springs on a
    // player within AMBUSH_REACH of that point.
    static constexpr double AMBUSH_SHARE = 0.48;
    static constexpr double AMBUSH_REACH = 180.0;
    static constexpr double AMBUSH_RING = 95.0;
    // A site's guards stand this far from its centre; a pack's members this far from their point.
    static constexpr double GUARD_NEAREST = 110.0;
    static constexpr double GUARD_FARTHEST = 170.0;
    static constexpr double GUARD_TURN = 0.3;
    static constexpr double PACK_SPREAD = 14.0;
    // The props near the rescue point give way to the cabin's door.
    static constexpr double RESCUE_CLEARING = 125.0;
    static constexpr Vector2 LANDMARK_RAISE{0.0f, -25.0f};

    static constexpr const char* TOTEM_ART = "assets/items/legacy/item_0812.png";
    static constexpr const char* RESEARCH_ART = "assets/items/quests/research.png";
    static constexpr const char* EMBER_ART = "assets/items/legacy/item_0605.png";
    static constexpr const char* DOG_HOUSE_ART = "assets/doghouse.png";
    static constexpr const char* LIGHT_TEXTURE = "assets/lighting/soft_light";
    static inline const String TOTEM_PROMPT{
        "Take cursed totem: nights +25% speed; monsters +30% health, +25% damage"};
    static inline const String PAGE_PROMPT{"Read the Alchemist's page"};
    static inline const String RESEARCH_PROMPT{"Take the Alchemist's research"};
    static inline const String AMBUSH_TEXT{"AMBUSH!"};
    static inline const String CURSED_TEXT{"Cursed: faster nights, stronger creatures"};
    static inline const StringName STATION_NAME{"EmberOfAubrel"};
    static inline const StringName PLATFORM_NAME{"AlchemistPlatform"};

    // A quest clearing: its centre and radius. Nothing wild rises near one.
    struct Clearing {
        Vector2 centre;
        double radius;
    };
    static constexpr std::array<Clearing, 6> CLEARINGS{{{{1750.0f, -1000.0f}, 230.0},
                                                        {{1950.0f, 620.0f}, 280.0},
                                                        {{-1900.0f, 1050.0f}, 280.0},
                                                        {{-1450.0f, -1050.0f}, 130.0},
                                                        {{-950.0f, -420.0f}, 90.0},
                                                        {{1150.0f, -150.0f}, 180.0}}};

    // What the chain hands the players to read. The signature is shown with "— " before it.
    struct Letter {
        String title;
        String body;
        String signature;
    };
    static const std::array<Letter, 3> PAGES;
    static const Letter COLLAR;
    static const Letter RESEARCH_NOTE;

    // The potion recipes, in the order she asks for them.
    struct Recipe {
        StringName item;
        String name;
        Vector2 site;
        String where;
        int weavers;
        int packs;
        NightmareSpider::Variant variant;
        String title;
        String signature;
        // Her two lines asking for it, the page's recipe, and her two lines once it is learned.
        std::vector<String> ask;
        String body;
        std::vector<String> learned;
    };
    static const std::array<Recipe, 4> RECIPES;
    static constexpr int FIRST_BATCH = 3;
    static constexpr int64_t BREW_HOURS = 6;
    static constexpr int64_t MOST_LOOSE = 4;
    static constexpr double BREW_CLEARANCE = 260.0;
    static constexpr double RECIPE_CLEARING = 150.0;
    static inline const String BRING_RECIPE{"Bring it to the Alchemist by the fire."};

    // A guarded site: raised once when a player comes near, done once when its last guard is gone.
    struct Site {
        Vector2 centre;
        int weavers = 0;
        int packs = 0;
        NightmareSpider::Variant variant = NightmareSpider::NORMAL;
        bool raised = false;
        bool done = false;
        // In spawn order; a freed or dead guard counts as gone.
        std::vector<ObjectRef<NightmareSpider>> guards;
    };
    static constexpr int DOG_GUARDS = 0;
    static constexpr int CABIN_GUARDS = 1;
    static constexpr int LABORATORY_GUARDS = 2;

    QuestLog();
    ~QuestLog() override;

    Signal<> changed;
    // A unit vector from the camp toward the side a coming swarm will come from.
    Signal<Vector2> scent;

    // Progress, read and written by name by the checkpoint and replication.
    bool cursed = false;
    bool dog_found = false;
    std::array<bool, 3> notes_read{};
    bool cabin_known = false;
    bool laboratory_known = false;
    bool carrying_research = false;
    bool station_built = false;
    int64_t recipes_learned = 0;
    bool recipe_known = false;
    bool carrying_recipe = false;
    bool _research_spawned = false;
    bool _dog_ambush_done = false;

    // Set by the world root before `bind`.
    Array potion_sites;

    // Owned nodes. The barricade, the Alchemist and the research wait outside the world until the chain
    // needs them; those never added are freed with the log.
    ObjectRef<QuestPickup> totem;
    ObjectRef<StrayDog> dog;
    ObjectRef<Alchemist> alchemist;
    ObjectRef<Barricade> barricade;
    ObjectRef<QuestPickup> research;
    std::array<ObjectRef<QuestPickup>, 3> _notes;
    ObjectRef<Node2D> station;
    ObjectRef<Sprite2D> _dog_house;
    std::array<Site, 3> _sites;
    // The journal pages of the recipes, outside the world until each is asked for.
    std::array<ObjectRef<QuestPickup>, 4> recipe_pages;
    // The current recipe's guarded site, set up once it is asked for; none otherwise.
    std::optional<Site> _recipe_site;

    // Builds every piece of the chain; the totem, the dog and the three hidden pages go into `entities`
    // now, in that order, so every peer creates them alike. Called once, before the forest is grown.
    void place(Node* entities);
    // Wires the chain to the local player, the fire, the clock, the wave, the letter reader and the atlas;
    // any may be null. Called once, after `potion_sites` is set.
    void bind(Player* player, Campfire* fire, Survival* survival, NightmareWave* wave, LetterPanel* letters,
              WorldMap* map);

    // The steps. `by` is the player who took the pickup; null is the local player.
    void read_note(int64_t index, Player* by = nullptr);
    void take_research(Player* by = nullptr);
    void take_totem(bool announce = true);
    void build_station(bool show_letter = true);
    // The recipe loop: asking for the current recipe, taking its page, learning it at the fire.
    void reveal_recipe();
    void take_recipe(int64_t index, Player* by = nullptr);
    void learn_recipe();
    // One brewing pass: each learned potion below MOST_LOOSE in the woods gets one more.
    void brew();
    int64_t loose_potions(const StringName& item) const;
    // One potion of `item` at a free potion site, or nothing when every site is taken or too near a player.
    ResourcePile* _set_out(const StringName& item);

    // What the players have to do now, as the quest panel lists it.
    std::vector<String> objectives() const;
    // The chain's map markers: the camp and the current goals.
    Array markers() const;
    // "east", "south-east", ... "north-east": the nearest of the eight words for a direction.
    static String compass(Vector2 direction);
    // Brings the world in line with the flags; any number of calls change no more than one.
    void sync_progression();
    int notes_found() const;
    // The pages are shown: the dog is home, a page is read, or the Alchemist no longer waits.
    bool notes_open() const;

    // Spawns one guard at its post, hunting; the checkpoint respawns saved guards through it.
    NightmareSpider* _guard(NightmareSpider::Breed breed, Vector2 position, NightmareSpider::Variant variant);
    void _raise_guards(Site& site);
    void _raise_escort_ambush(Vector2 point);
    // One visitor at `position`: the ambush, finding the dog, the cabin, and the sites.
    void _visit(Vector2 position);
    // Talking to the Alchemist: the first rule that applies.
    void _consult();

    // Replication's view of the page flags ("@notes") and of each site's raised and done ("@sites").
    Array notes_state() const;
    Array sites_state() const;
    static inline const String NOTES_KEY{"@notes"};
    static inline const String SITES_KEY{"@sites"};
    // A guest takes the host's update, whose named fields are already set: the pages and sites from
    // "@notes" and "@sites" when `state` holds them, then the station when it has just been built
    // (`was_built` is what the guest had before), the world's pieces and `changed`.
    void take_replicated(const Dictionary& state, bool was_built);

    // Where the local player stands, or nothing.
    Player* get_player() const;
    Node* get_entities() const;

    void _exit_tree() override;
    void _physics_process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    bool _alive_guards(const Site& site) const;
    void _site_cleared(int index);
    void _on_dog_home();
    void _on_barricade_broken();
    void _on_alchemist_home();
    void _on_nightmare_near();
    void _clear_props_near(Vector2 centre, double radius);
    // The current recipe's page comes into the world, its site set up and cleared.
    void _place_recipe_page();
    void _on_hour_struck(int64_t hour);
    void _vanish_read_pages();
    void _place_rescue();
    void _place_ruins();
    void _show_letter(Player* by, const Letter& letter);
    void _say(const std::vector<String>& lines);
    void _free_unplaced();
    bool _in_co_op() const;

    ObjectRef<Node> _entities;
    ObjectRef<Player> _player;
    ObjectRef<Campfire> _fire;
    ObjectRef<Survival> _survival;
    ObjectRef<NightmareWave> _wave;
    ObjectRef<LetterPanel> _letters;
    ObjectRef<WorldMap> _map;
};
