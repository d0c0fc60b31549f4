// The chain after the dog: the pages, the barricade giving way, talking to the Alchemist, the research and
// the station, the letters, bringing the world in line with the flags, and a guest's replicated flags.

#include <vector>

#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/net/multiplayer_api.h"
#include "engine/scene/point_light2d.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/network/session.h"
#include "game/props/boulder.h"
#include "game/props/campfire.h"
#include "game/props/chest.h"
#include "game/props/choppable_tree.h"
#include "game/props/prop_art.h"
#include "game/props/quest_landmark.h"
#include "game/props/resource_pile.h"
#include "game/props/twine_bush.h"
#include "game/quests/alchemist.h"
#include "game/quests/barricade.h"
#include "game/quests/quest_log.h"
#include "game/quests/quest_pickup.h"
#include "game/quests/stray_dog.h"
#include "game/ui/letter_panel.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"

namespace {

// Moves the story forward by setting progress flags, then making the world match them. Reading the
// last page, the dog's and the Alchemist's return and a guest's update all end in
// sync_progression, which shows pages and hands over to _place_rescue and _place_ruins; those two
// guard themselves, so repeated calls add nothing twice. _consult reads the same flags to pick
// what the Alchemist does or says next. Flags therefore have to be set before the sync or the
// `changed` signal that relies on them.
const StringName PAGE_CUE("page");
constexpr double PAGE_DB = -2.0;
constexpr double PAGE_PITCH = 0.8;
const StringName AUBREL_SOURCE("aubrel");
// Joined to a signature in _show_letter, and left out when the signature is empty so no lone dash
// appears.
const String SIGNED_BY("— ");
const StringName SHOW_LETTER("show_letter");

// The station beside the fire: the research book, the tincture's flask and a warm light over them.
constexpr Vector2 STATION_SPOT{176.0f, 30.0f};
constexpr float STATION_SHADOW = 40.0f;
constexpr float BOOK_WIDTH = 20.0f;
constexpr float BOOK_SPAN = 110.0f;
constexpr Vector2 BOOK_FOOT{64.0f, 118.0f};
constexpr Vector2 BOOK_SPOT{-18.0f, 4.0f};
constexpr float FLASK_WIDTH = 26.0f;
constexpr float FLASK_SPAN = 96.0f;
constexpr Vector2 FLASK_FOOT{64.0f, 116.0f};
constexpr Color STATION_LIGHT{1.0f, 0.72f, 0.38f};
constexpr double STATION_ENERGY = 0.7;
// A scale on the light texture, not a distance in world units.
constexpr double STATION_REACH = 0.28;
constexpr Vector2 STATION_LIGHT_SPOT{0.0f, -16.0f};

// The two ruins of her apothecary, drawn under everything that stands there.
struct Ruin {
    const char* art;
    float width;
    Vector2 offset;
};
// Offsets count from LABORATORY_SITE (-1900, 1050), so the walls stand at (-2055, 1060) and
// (-1740, 1025), to either side of the centre.
constexpr Ruin RUINS[] = {{"assets/environment/alchemist_74.png", 64.0f, {-155.0f, 10.0f}},
                          {"assets/environment/alchemist_11.png", 48.0f, {160.0f, -25.0f}}};
constexpr float RUIN_SPAN = 112.0f;
constexpr Vector2 RUIN_FOOT{64.0f, 116.0f};

// Chests, resource piles (dropped ones too), boulders, twine bushes and choppable trees.
bool clears_for_the_chain(Node* node) {
    // A cast to the wrong type gives null, so whatever is none of these five types, such as
    // actors, quest pickups and landmarks, is left standing.
    return object_cast<Chest>(node) || object_cast<ResourcePile>(node) || object_cast<Boulder>(node) ||
           object_cast<TwineBush>(node) || object_cast<ChoppableTree>(node);
}

}  // namespace

int QuestLog::notes_found() const {
    int found = 0;
    for (bool read : notes_read) found += read ? 1 : 0;
    return found;
}

// Any one sign of progress is enough, so the pages stay open even when the dog is missing or not
// at home, as long as a page was read or the Alchemist has left her waiting state.
bool QuestLog::notes_open() const {
    const StrayDog* stray = dog.get();
    const Alchemist* her = alchemist.get();
    return (stray && stray->get_state() == StrayDog::HOME) || notes_found() > 0 ||
           (her && her->get_state() != Alchemist::WAITING);
}

// An index outside 0 to 2 is ignored. The first reading of a page sets its flag, removes the page
// and emits `changed`; the third also opens the way to the cabin.
void QuestLog::read_note(int64_t index, Player* by) {
    if (index < 0 || index >= static_cast<int64_t>(notes_read.size())) return;
    const auto i = static_cast<size_t>(index);
    // Shown before the check for a page already read, so a second player who opens the same page
    // still gets its text, while flags and signal stay untouched.
    _show_letter(by, PAGES[i]);
    if (notes_read[i]) return;
    notes_read[i] = true;
    _vanish_read_pages();
    // With two pages read nothing is placed; the third makes the count 3, which is also the
    // condition in sync_progression that brings the Alchemist and her barricade into the world.
    if (notes_found() == 3) {
        cabin_known = true;
        sync_progression();
    }
    changed.emit();
}

void QuestLog::_vanish_read_pages() {
    for (size_t i = 0; i < _notes.size(); ++i)
        if (QuestPickup* page = _notes[i].get(); page && notes_read[i]) page->vanish();
}

// The sync comes first because the dog's HOME state is what makes notes_open true and shows its
// house.
void QuestLog::_on_dog_home() {
    sync_progression();
    changed.emit();
    if (_in_co_op()) {
        if (Session* session = Session::of(get_tree()))
            session->letter_to_all(COLLAR.title, COLLAR.body, COLLAR.signature);
        return;
    }
    if (LetterPanel* reader = _letters.get()) reader->show_text(COLLAR.title, COLLAR.body, COLLAR.signature);
}

void QuestLog::_on_barricade_broken() {
    cabin_known = true;
    Alchemist* her = alchemist.get();
    if (her) {
        _say({"You came! I was sure these webs would be the last thing I ever saw.",
              "Go on back; I know a quicker way. I will meet you at your fire."});
        // In co-op she follows the living player nearest to her, who need not be the host; in solo
        // play that is the local player.
        Player* leader = _in_co_op() ? Player::nearest_alive(her) : _player.get();
        her->follow(leader);
    }
    changed.emit();
}

// Her arrival counts as a first talk: once the sync has run, _consult speaks without waiting for a
// player to address her.
void QuestLog::_on_alchemist_home() {
    changed.emit();
    sync_progression();
    _consult();
}

// The order of the rules is the order of the story. Things being carried come first, so handing
// over a recipe or the research wins over any reminder; each branch returns, so one talk makes one
// step.
void QuestLog::_consult() {
    if (carrying_recipe) {
        learn_recipe();
        return;
    }
    if (carrying_research) {
        build_station();
        return;
    }
    // The first talk gives the directions and sets the flag; later talks without the research fall
    // through to the shorter reminder below.
    if (!laboratory_known) {
        laboratory_known = true;
        changed.emit();
        _say({"Warm at last. Thank you for cutting me loose.",
              "My research lies at the old apothecary, down the valley to the south-west.",
              "Bring it to me, and I can brew the tincture that shortens the nights."});
        return;
    }
    if (!station_built) {
        _say({"My notes are still at the old apothecary in the south-west.",
              "Without that research I cannot brew a single drop."});
        return;
    }
    // With four recipes, recipes_learned of 0 to 3 leads to the next request. At 4 both recipe
    // rules fail and the small talk at the end is reached.
    if (!recipe_known && recipes_learned < static_cast<int64_t>(RECIPES.size())) {
        reveal_recipe();
        return;
    }
    // A recipe already asked for is asked for again. The lower bound matters because a negative
    // count cast to size_t would become a huge index.
    if (recipe_known && recipes_learned >= 0 && recipes_learned < static_cast<int64_t>(RECIPES.size())) {
        _say(RECIPES[static_cast<size_t>(recipes_learned)].ask);
        return;
    }
    if (Random::shared().randf() < 0.5) {
        _say({"Keep the fire fed, whatever else you do.", "Stay in its light and they will not dare come close."});
    } else {
        _say({"Hold on until the dawn.", "Every night you live through brings the light a little closer."});
    }
}

void QuestLog::_say(const std::vector<String>& lines) {
    // Her words are shown only where the rule ran; a guest hears none of them.
    if (Alchemist* her = alchemist.get()) her->say(lines);
}

void QuestLog::take_research(Player* by) {
    carrying_research = true;
    // A null `by` means the local player; the sound is played where the carrier stands, and
    // skipped if there is no carrier or no entities node.
    const Player* carrier = by ? by : _player.get();
    if (Node* entities = _entities.get(); entities && carrier)
        Sfx::play(PAGE_CUE, entities, carrier->get_global_position(), PAGE_DB, PAGE_PITCH);
    _show_letter(by, RESEARCH_NOTE);
    changed.emit();
}

// The flags, the clock's modifier, the wave's size and her work state are set on each call, even
// when no station node can be made; the node itself needs both the entities and the fire.
void QuestLog::build_station(bool show_letter) {
    carrying_research = false;
    station_built = true;
    if (Survival* clock = _survival.get()) clock->set_modifier(AUBREL_SOURCE, AUBREL);
    if (NightmareWave* wave = _wave.get()) wave->size_scale = EMBER_WAVES;
    if (Alchemist* her = alchemist.get()) her->at_work = true;
    Node* entities = _entities.get();
    const Campfire* fire = _fire.get();
    // A station already standing (a guest told twice, a checkpoint after a build) is not built again.
    if (!station && entities && fire) {
        auto* ember = new Node2D();
        ember->set_name(STATION_NAME.str());
        // Placed relative to the fire: with a fire at (0, 0) the station stands at (176, 30).
        ember->set_position(fire->get_global_position() + STATION_SPOT);
        ember->add_child(PropArt::shadow(STATION_SHADOW));
        Sprite2D* book = PropArt::sprite(ResourceLoader::load<Texture2D>(RESEARCH_ART), BOOK_WIDTH, BOOK_SPAN,
                                         BOOK_FOOT);
        book->set_name("Research");
        book->set_position(BOOK_SPOT);
        book->set_light_mask(PropArt::LIGHT_MASK);
        ember->add_child(book);
        Sprite2D* flask = PropArt::sprite(ResourceLoader::load<Texture2D>(EMBER_ART), FLASK_WIDTH, FLASK_SPAN,
                                          FLASK_FOOT);
        flask->set_name("Flask");
        flask->set_light_mask(PropArt::LIGHT_MASK);
        ember->add_child(flask);
        auto* light = new PointLight2D();
        light->set_name("Light");
        light->set_texture(ResourceLoader::load<Texture2D>(LIGHT_TEXTURE));
        light->set_color(STATION_LIGHT);
        light->set_energy(STATION_ENERGY);
        light->set_texture_scale(STATION_REACH);
        light->set_position(STATION_LIGHT_SPOT);
        ember->add_child(light);
        // Added once all its parts are attached, so the station enters the world complete.
        entities->add_child(ember);
        station = ember;
    }
    changed.emit();
    if (show_letter)
        _say({"My research! You have my thanks, truly.",
              "The tincture is brewing: the nights will pass sooner and the swarms will thin.",
              "Ask me about my recipes whenever you are ready."});
}

// Works from the current flags and actor states, not from the event that led here, so steps,
// arrivals and replicated updates can share it.
void QuestLog::sync_progression() {
    _vanish_read_pages();
    const StrayDog* stray = dog.get();
    if (Sprite2D* house = _dog_house.get()) house->set_visible(stray && stray->get_state() == StrayDog::HOME);
    const bool open = notes_open();
    for (const ObjectRef<QuestPickup>& ref : _notes)
        if (QuestPickup* page = ref.get()) page->set_visible(open);
    // Three is the number of pages, so this holds once all of them are read.
    if (notes_found() == 3) _place_rescue();
    _place_ruins();
    _place_recipe_page();
}

void QuestLog::_place_rescue() {
    Alchemist* her = alchemist.get();
    Node* entities = _entities.get();
    // Her having a parent is the mark that the rescue is already placed. She is added last, so
    // everything before it runs once.
    if (!her || her->get_parent() || !entities) return;
    // Done before the barricade and the Alchemist are added. Measured from the door at (1950, 775)
    // with a radius of 125: a chest at (1950, 660) is 115 away and goes, one at (1950, 640) is 135
    // away and stays.
    _clear_props_near(RESCUE_SITE, RESCUE_CLEARING);
    QuestLandmark::place(entities, QuestLandmark::CABIN, CABIN_SITE + LANDMARK_RAISE);
    if (Barricade* web = barricade.get(); web && !web->get_parent()) {
        web->set_name(PLATFORM_NAME.str());
        web->locked = false;
        entities->add_child(web);
    }
    // Only a waiting Alchemist is put at the door; in any other state she keeps the position she
    // already has.
    if (her->get_state() == Alchemist::WAITING) her->set_position(RESCUE_SITE);
    entities->add_child(her);
}

void QuestLog::_place_ruins() {
    const Alchemist* her = alchemist.get();
    Node* entities = _entities.get();
    // Nothing appears until she is home, and the flag keeps later syncs from adding a second pair
    // of walls.
    if (_research_spawned || !her || her->get_state() != Alchemist::HOME || !entities) return;
    _research_spawned = true;
    for (const Ruin& ruin : RUINS) {
        Sprite2D* wall = PropArt::sprite(ResourceLoader::load<Texture2D>(ruin.art), ruin.width, RUIN_SPAN, RUIN_FOOT);
        wall->set_z_index(-1);
        wall->set_light_mask(PropArt::LIGHT_MASK);
        wall->set_position(LABORATORY_SITE + ruin.offset);
        entities->add_child(wall);
    }
    // The research is left out when it has been picked up or already used for the station,
    // otherwise it could be taken twice.
    if (QuestPickup* notes = research.get(); notes && !notes->get_parent() && !carrying_research && !station_built)
        entities->add_child(notes);
}

void QuestLog::_clear_props_near(Vector2 centre, double radius) {
    Node* entities = _entities.get();
    if (!entities) return;
    // Matches are gathered first and removed afterwards, so the list of children does not change
    // while it is being walked.
    std::vector<Node*> doomed;
    for (Node* child : entities->get_children()) {
        const auto* placed = object_cast<Node2D>(child);
        if (placed && clears_for_the_chain(child) && placed->get_global_position().distance_to(centre) <= radius)
            doomed.push_back(child);
    }
    for (Node* prop : doomed) {
        // Detached at once, so the prop is out of the world before the cabin's pieces come in;
        // queue_free puts off the deletion itself.
        entities->remove_child(prop);
        prop->queue_free();
    }
}

// Sends the letter to whoever took the pickup: by a remote call when that is a guest in a running
// session, otherwise to this machine's own reader, which also covers a null `by`.
void QuestLog::_show_letter(Player* by, const Letter& letter) {
    const String signature = letter.signature.empty() ? String() : SIGNED_BY + letter.signature;
    Session* session = Session::of(get_tree());
    if (session && session->playing && by && by->network_id != Session::HOST_PEER) {
        // A guest's own letter is for that guest's eyes alone. A guest that has just gone misses it; the
        // session takes care of its going.
        (void)session->multiplayer().rpc_id(
            by->network_id, SHOW_LETTER,
            Array{Variant(letter.title), Variant(letter.body), Variant(signature)});
        return;
    }
    if (LetterPanel* reader = _letters.get()) reader->show_text(letter.title, letter.body, signature);
}

// One boolean per page, in page order; take_replicated accepts the array only at this exact
// length.
Array QuestLog::notes_state() const {
    Array notes;
    for (bool read : notes_read) notes.push_back(read);
    return notes;
}

// One pair per site, raised then done, in the order of _sites. A site whose guards are up but not
// beaten is [true, false].
Array QuestLog::sites_state() const {
    Array sites;
    for (const Site& site : _sites) sites.push_back(Array{Variant(site.raised), Variant(site.done)});
    return sites;
}

// Malformed input is skipped piece by piece: an array of the wrong length is ignored whole, and an
// entry of the wrong type leaves the old value in place.
void QuestLog::take_replicated(const Dictionary& state, bool was_built) {
    const Variant* notes = state.find(Variant(NOTES_KEY));
    if (const Array* read = notes ? notes->get_if<Array>() : nullptr;
        read && read->size() == static_cast<int64_t>(notes_read.size())) {
        for (size_t i = 0; i < notes_read.size(); ++i)
            if (const Variant& flag = (*read)[static_cast<int64_t>(i)]; flag.get_type() == Variant::BOOL)
                notes_read[i] = flag.to_bool();
    }
    const Variant* sites = state.find(Variant(SITES_KEY));
    if (const Array* pairs = sites ? sites->get_if<Array>() : nullptr;
        pairs && pairs->size() == static_cast<int64_t>(_sites.size())) {
        for (size_t i = 0; i < _sites.size(); ++i) {
            const Array* pair = (*pairs)[static_cast<int64_t>(i)].get_if<Array>();
            if (!pair || pair->size() != 2 || (*pair)[0].get_type() != Variant::BOOL ||
                (*pair)[1].get_type() != Variant::BOOL)
                continue;
            _sites[i].raised = (*pair)[0].to_bool();
            _sites[i].done = (*pair)[1].to_bool();
        }
    }
    // station_built has already been set by the update, so was_built is what reveals the change.
    // Passing false keeps her thanks from being spoken again.
    if (station_built && !was_built) build_station(false);
    // Has to follow the page flags, since it counts them: an update that brings the third page
    // places the rescue here too.
    sync_progression();
    changed.emit();
}
