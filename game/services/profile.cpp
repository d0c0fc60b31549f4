/*
 * Runs the progress that carries over between expeditions, one record per calling. Points earned
 * at milestone levels buy offers from a page into the stash, equipping reserves stashed copies in
 * the loadout, and starting an expedition uses them up. Records are reached through calling(), so
 * old and canonical ids share one. Changes are made in memory first and then passed to save(),
 * which emits changed before it writes the file.
 */
#include "game/services/profile.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/pcg32.h"
#include "game/items/boons.h"
#include "game/items/player_class.h"
#include "game/network/session.h"

QCLASS_IMPL(Profile)

const char* const Profile::STATS[STAT_COUNT] = {"games", "wins",       "nights",     "best_night",
                                                "kills", "nightmares", "best_level", "earned"};

// Indexed by the difficulty mode; the clamps to 0..2 in this class rely on there being three rows.
// The texts repeat the multipliers, so the two must change together.
const Profile::Difficulty Profile::DIFFICULTIES[3] = {
    {"Disturbed", 1.0, "The forest is restless. Standard survival points."},
    {"Corrupted", 1.5, "Stronger Nightmares and spiders. 1.5x survival points."},
    {"Forsaken", 2.0, "The woods want you gone. 2x survival points."},
};

int64_t Profile::Record::held(const StringName& boon) const {
    for (const StashEntry& entry : stash)
        if (entry.boon == boon) return entry.count;
    return 0;
}

Profile::Profile() {
    // The profile changes only when asked; it has nothing to do on frames or ticks.
    set_process(false);
    set_physics_process(false);
}

// The map's operator[] creates a blank record for an id not seen before. References stay valid
// when other callings are added, since std::map does not move its elements.
Profile::Record& Profile::calling(const StringName& id) {
    return callings[PlayerClass::canonical(id)];
}

// Seven pages turned give prestige 7 / 5 = 1 and page number 7 % 5 = 2, counted from 0.
int64_t Profile::prestige(const StringName& id) {
    return calling(id).pages / PAGES_PER_PRESTIGE;
}

int64_t Profile::page_number(const StringName& id) {
    return calling(id).pages % PAGES_PER_PRESTIGE;
}

int64_t Profile::points(const StringName& id) {
    return calling(id).points;
}

// Equipping leaves the stash count alone, so equipped copies are subtracted here: three held with
// two in the loadout leaves one spare.
int64_t Profile::spare(const StringName& id, const StringName& boon) {
    const Record& record = calling(id);
    int64_t equipped = std::count(record.loadout.begin(), record.loadout.end(), boon);
    return record.held(boon) - equipped;
}

std::vector<StringName> Profile::loadout(const StringName& id) {
    return calling(id).loadout;
}

bool Profile::page_complete(const StringName& id) {
    const std::vector<Offer>& offers = page(id);
    if (offers.empty()) return false;
    return std::all_of(offers.begin(), offers.end(), [](const Offer& offer) { return offer.bought; });
}

int64_t Profile::milestone_points(int64_t level) {
    switch (level) {
        case 5:
            return 1;
        case 10:
            return 2;
        case 15:
            return 3;
        case 20:
            return 4;
        default:
            return 0;
    }
}

double Profile::difficulty_points(int64_t mode) {
    return DIFFICULTIES[std::clamp<int64_t>(mode, 0, 2)].points;
}

// Counts milestones above `from` up to and including `to`, so consecutive ranges never pay one
// twice. Each milestone is rounded by itself, which makes the total independent of how a climb is
// split: levels 4 to 15 at 1.5x give 2 + 3 + 5 = 10, where rounding the sum would give 9.
int64_t Profile::points_between(int64_t from, int64_t to, int64_t mode) {
    if (to <= from) return 0;
    double multiplier = difficulty_points(mode);
    int64_t total = 0;
    // Only the milestone levels give anything, so walking them keeps a huge level range cheap.
    for (int64_t level = 5; level <= 20; level += 5)
        if (level > from && level <= to) total += std::lround(milestone_points(level) * multiplier);
    return total;
}

String Profile::clean_name(std::string_view name) {
    // The same rule as the names of a co-op roster, since this is the name the other players are shown.
    static_assert(NAME_LIMIT == Session::NAME_LIMIT);
    return Session::clean_name(String(name));
}

void Profile::set_display_name(std::string_view name) {
    display_name = clean_name(name);
    save();
}

void Profile::set_difficulty(int64_t mode) {
    difficulty = static_cast<int>(std::clamp<int64_t>(mode, 0, 2));
    save();
}

std::vector<Profile::Offer>& Profile::page(const StringName& id) {
    Record& record = calling(id);
    if (record.page.empty()) _roll_page(id, record);
    return record.page;
}

void Profile::_roll_page(const StringName& id, Record& record) {
    // Seeded from the clock so that pages are not the same on every start.
    uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                    Clock::get_ticks_usec();
    Pcg32 rng(seed);
    std::vector<Offer> offers;
    offers.reserve(PAGE_SIZE);
    auto on_page = [&offers](const StringName& boon) {
        return std::any_of(offers.begin(), offers.end(), [&boon](const Offer& o) { return o.boon == boon; });
    };
    for (int i = 0; i < PAGE_SIZE; ++i) {
        StringName boon = Boons::roll(rng, record.pages, id);
        // A short tier may not have enough distinct boons: after six retries a repeat is taken.
        for (int retry = 0; retry < 6 && on_page(boon); ++retry) boon = Boons::roll(rng, record.pages, id);
        offers.push_back({boon, Boons::cost(boon), false});
    }
    // The page is stored before save() so that a listener to changed which asks for it finds it
    // filled instead of rolling another.
    record.page = std::move(offers);
    save();
}

// The cost charged is the one stored in the offer. With 3 points and a cost of 5 the answer is
// "Needs 2 more points", and nothing is spent.
String Profile::buy(const StringName& id, int64_t index) {
    std::vector<Offer>& offers = page(id);
    if (index < 0 || index >= static_cast<int64_t>(offers.size())) return "Nothing there";
    Offer& offer = offers[static_cast<size_t>(index)];
    if (offer.bought) return "Already yours";
    Record& record = calling(id);
    if (record.points < offer.cost) {
        int64_t shortfall = offer.cost - record.points;
        return fmt::format("Needs {} more point{}", shortfall, shortfall == 1 ? "" : "s");
    }
    // Payment, the bought mark and the stash entry all change before the single save, so the file
    // cannot hold a purchase half done.
    record.points -= offer.cost;
    offer.bought = true;
    bool found = false;
    for (StashEntry& entry : record.stash)
        if (entry.boon == offer.boon) {
            ++entry.count;
            found = true;
        }
    if (!found) record.stash.push_back({offer.boon, 1});
    save();
    return String();
}

// Returns true when the turn completes a prestige, as when pages goes from 4 to 5. The cleared
// page is rolled on the next page() call, which then uses the raised count.
bool Profile::turn_page(const StringName& id) {
    if (!page_complete(id)) return false;
    Record& record = calling(id);
    ++record.pages;
    record.page.clear();
    save();
    return record.pages % PAGES_PER_PRESTIGE == 0;
}

// The same boon may fill several places as long as the stash holds a copy for each.
bool Profile::equip(const StringName& id, const StringName& boon) {
    Record& record = calling(id);
    if (static_cast<int64_t>(record.loadout.size()) >= Boons::LOADOUT) return false;
    if (spare(id, boon) <= 0) return false;
    record.loadout.push_back(boon);
    save();
    return true;
}

// Removal is by position because the loadout can hold duplicates.
void Profile::unequip(const StringName& id, int64_t index) {
    Record& record = calling(id);
    if (index < 0 || index >= static_cast<int64_t>(record.loadout.size())) return;
    record.loadout.erase(record.loadout.begin() + index);
    save();
}

std::vector<StringName> Profile::begin_expedition(const StringName& id) {
    Record& record = calling(id);
    // A copy, because the loadout is cleared below while the caller still needs what was brought.
    std::vector<StringName> brought = record.loadout;
    for (const StringName& boon : brought) {
        auto it = std::find_if(record.stash.begin(), record.stash.end(),
                               [&boon](const StashEntry& entry) { return entry.boon == boon; });
        if (it == record.stash.end()) continue;
        // Each equipped copy uses up one held. An entry that reaches zero is erased, keeping the
        // rule that a stash entry counts at least 1.
        if (--it->count <= 0) record.stash.erase(it);
    }
    record.loadout.clear();
    ++record.games;
    save();
    return brought;
}

// Pays for the levels climbed since `from`, so the caller must pass the level last paid for;
// overlapping ranges would pay a milestone again. `earned` keeps the lifetime sum, which buying
// does not reduce.
int64_t Profile::reach_level(const StringName& id, int64_t from, int64_t reached, int64_t mode) {
    Record& record = calling(id);
    int64_t earned = points_between(from, reached, mode);
    record.points += earned;
    record.earned += earned;
    record.best_level = std::max(record.best_level, reached);
    if (earned > 0 || reached > from) save();
    return earned;
}

// Takes the totals of one run and adds them, so it must be called once per run. The game itself
// was already counted by begin_expedition().
void Profile::end_expedition(const StringName& id, bool won, int64_t nights, int64_t nightmares,
                             int64_t kills) {
    Record& record = calling(id);
    if (won) ++record.wins;
    record.nights += nights;
    record.nightmares += nightmares;
    record.kills += kills;
    record.best_night = std::max(record.best_night, nights);
    save();
}
