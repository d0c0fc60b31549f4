// A whole solo run played as a new player plays it, in a real window, by the game's own input alone: from
// the title through a first night's work to leaving, and back again in a second process. A picture is
// kept at every step, and every step checks what the player would see.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/building/blueprint.h"
#include "game/building/builder.h"
#include "game/building/fence.h"
#include "game/building/inventory.h"
#include "game/items/items.h"
#include "game/props/campfire.h"
#include "game/props/choppable_tree.h"
#include "game/props/resource_pile.h"
#include "game/services/groups.h"
#include "game/ui/build_bar.h"
#include "game/ui/calling_screen.h"
#include "game/ui/fire_gauge.h"
#include "game/ui/game_menu.h"
#include "game/ui/hotbar.h"
#include "game/ui/hud.h"
#include "game/ui/interact_prompt.h"
#include "game/ui/night_panel.h"
#include "game/ui/player_plate.h"
#include "game/ui/resource_panel.h"
#include "game/ui/slot_view.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "tests/game/ui/game_menu_fixture.h"
#include "tests/game/world/whole_run_window.h"
#include "tests/support/image_changes.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

// The same draws of the shared generator in both processes, so that the weather and the night ahead are
// the same on every machine.
constexpr uint64_t RUN_SEED = 20261231;
// What the first process leaves for the second: the pack and the night as the run was left.
const char* const LEFT_AS = "whole_run_left.txt";

std::string pic(const char* name) {
    return std::string("whole_run_") + name + ".png";
}

// The pixels that differ between two pictures inside `area`.
int changed_in(const Image& a, const Image& b, Rect2 area) {
    int changed = 0;
    for_each_changed_pixel(a, b, [&](int x, int y) {
        if (area.has_point(Vector2(static_cast<float>(x), static_cast<float>(y)))) ++changed;
    });
    return changed;
}

Rect2 around(Vector2 centre, float half) {
    return Rect2(centre - Vector2(half, half), Vector2(half * 2, half * 2));
}

template <class T>
T* nearest(Node* root, Vector2 to, const std::function<bool(T*)>& wanted = {}) {
    T* best = nullptr;
    float best_distance = 1e30f;
    for (Node* child : root->get_children()) {
        auto* candidate = dynamic_cast<T*>(child);
        if (!candidate || (wanted && !wanted(candidate))) continue;
        const float d = candidate->get_global_position().distance_to(to);
        if (d < best_distance) {
            best_distance = d;
            best = candidate;
        }
    }
    return best;
}

std::string text_of(const Label* label) {
    return label ? std::string(label->get_text().c_str()) : std::string();
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The life the fire's gauge shows, from its "life / most" numbers.
int gauge_life(Hud* hud) {
    FireGauge* gauge = hud ? hud->fire_gauge.get() : nullptr;
    return gauge ? std::atoi(text_of(gauge->get_value()).c_str()) : -1;
}

// The wood the pack's counter on the HUD shows, or -1 without one.
int wood_shown(Hud* hud) {
    if (!hud || !hud->resources) return -1;
    for (size_t row = 0; row < Items::MATERIALS.size(); ++row)
        if (Items::MATERIALS[row] == Items::WOOD) return hud->resources->get_shown(row);
    return -1;
}

// Title, calling hall with the ranger chosen, and the chapter card.
bool open_a_run(WholeRunWindow& run) {
    GameMenu* menu = run.menu();
    Hud* hud = run.hud();
    if (!run.check(menu && hud, "the world has its menu and its HUD")) return false;
    run.frames(40);
    auto title = run.shot(pic("01_title"));
    run.check(menu->showing && menu->get_page() == GameMenu::TITLE, "the game opens on the title page");
    run.check(!hud->is_visible(), "the HUD is hidden under the title");
    run.check(find_button(menu, "PLAY") != nullptr, "the title offers PLAY");

    if (!run.check(run.click_button(find_button(menu, "PLAY")), "PLAY can be clicked")) return false;
    run.frames(30);
    CallingScreen* hall = menu->get_hall();
    run.check(menu->get_page() == GameMenu::CALLINGS, "PLAY opens the calling hall");
    run.check(run.click_button(hall->get_tab(StringName("ranger"))), "the ranger's tab can be clicked");
    run.frames(30);
    run.check(hall->calling == StringName("ranger"), "the hall shows the ranger");
    auto hall_picture = run.shot(pic("02_calling_hall"));
    run.check(changed_in(*title, *hall_picture, Rect2(0, 0, WholeRunWindow::WIDTH, WholeRunWindow::HEIGHT)) >
                  100000,
              "the hall replaces the title on screen");
    if (!run.check(run.click_button(hall->get_begin_button()), "the hall's begin button can be clicked"))
        return false;

    run.frames(60);
    Player* player = run.player();
    run.check(!menu->showing, "the menu closes once the run begins");
    run.check(player && player->role == StringName("ranger"), "the player is a ranger");
    run.check(hud->is_visible(), "the HUD shows once play begins");
    Control* card = hud->get_chapter_card();
    run.check(card && card->is_visible_in_tree(), "the chapter card shows");
    auto card_picture = run.shot(pic("03_chapter_card"));
    run.check(changed_in(*hall_picture, *card_picture, around(Vector2(640, 360), 200)) > 10000,
              "the world and the card replace the hall");
    return true;
}

// The HUD once the card has gone: the experience line, the night panel, the hotbar, the player's plate
// and the fire's gauge.
void look_at_the_hud(WholeRunWindow& run) {
    Hud* hud = run.hud();
    Player* player = run.player();
    run.seconds(Hud::CHAPTER_SECONDS + 1.0);
    run.check(!hud->get_chapter_card() || hud->get_chapter_card()->get_modulate().a < 0.02f,
              "the chapter card has faded");
    const std::string xp = text_of(hud->get_location());
    run.check(contains(xp, "BOW") && contains(xp, "XP"),
              "the experience line names the bow and the XP: " + xp);
    // The night panel reads the clock for the player only while a night watch stands in the camp.
    run.check(hud->night && !hud->night->is_visible_in_tree(), "the night panel waits for a night watch");
    run.check(
        hud->night && contains(text_of(hud->night->get_night_line()), "NIGHTS REMAIN"),
        "the night panel counts the nights: " + text_of(hud->night ? hud->night->get_night_line() : nullptr));
    run.check(hud->hotbar && hud->hotbar->is_visible_in_tree() &&
                  hud->hotbar->get_view(0)->get_item() == Items::class_weapon(StringName("ranger")),
              "the hotbar holds the bow in its first slot");
    auto* plate = player ? player->get_node_as<PlayerPlate>("Plate") : nullptr;
    run.check(plate && plate->is_visible_in_tree() && !text_of(plate->get_name_label()).empty(),
              "the player's name plate shows a name");
    run.check(plate && plate->get_health_share() > 0.99, "the plate's health bar is full");
    FireGauge* gauge = hud->fire_gauge.get();
    run.check(gauge && gauge->is_visible_in_tree() && contains(text_of(gauge->get_title()), "FIRE  LV 1"),
              "the fire's gauge shows its level: " + text_of(gauge ? gauge->get_title() : nullptr));
    run.shot(pic("04_hud"));
}

// Walks to the tree nearest the player, fells it with the bow and takes its logs; answers the wood gained.
int fell_a_tree(WholeRunWindow& run, bool pictures) {
    Player* player = run.player();
    Node* entities = run.world()->get_node("Entities");
    ChoppableTree* tree = nearest<ChoppableTree>(entities, player->get_global_position());
    if (!run.check(tree != nullptr, "a tree stands in the forest")) return 0;
    const Vector2 foot = tree->get_global_position();
    const int wood_before = player->inventory->count(Items::WOOD);
    run.check(run.walk_to(foot, 150.0f), "the player walks to the tree");
    if (pictures) run.shot(pic("05_at_tree"));

    // The bow looses at the trunk while the button is held.
    ObjectRef<ChoppableTree> standing(tree);
    const Vector2 aim = run.on_screen(foot + Vector2(0, -12));
    run.point(aim);
    run.press(aim, SDL_BUTTON_LEFT, true);
    const bool felled = run.until([&] { return standing.get() == nullptr; }, 30.0);
    run.press(aim, SDL_BUTTON_LEFT, false);
    if (!run.check(felled, "the tree falls to the bow")) return 0;
    run.frames(60);
    auto* logs = nearest<ResourcePile>(entities, foot);
    const bool lying = logs && logs->get_global_position().distance_to(foot) < 40.0f;
    if (!run.check(lying, "the felled tree leaves its logs where it stood")) return 0;
    if (pictures) run.shot(pic("06_felled"));

    run.check(run.walk_to(logs->get_global_position(), 30.0f), "the player walks to the logs");
    run.frames(10);
    run.tap(SDL_SCANCODE_F);
    run.frames(40);
    const int gained = player->inventory->count(Items::WOOD) - wood_before;
    run.check(gained == 2 * ChoppableTree::LOGS_WOOD,
              "the ranger takes the logs' wood twice over: " + std::to_string(gained));
    Hud* hud = run.hud();
    run.check(wood_shown(hud) == player->inventory->count(Items::WOOD), "the pack's counter shows the wood");
    if (pictures) run.shot(pic("07_logs_taken"));
    return gained;
}

// Build mode opened with its key, the fence chosen with its number and placed with a click.
void build_a_fence(WholeRunWindow& run) {
    Player* player = run.player();
    auto* builder = run.world()->get_node_as<Builder>("Builder");
    if (!run.check(builder != nullptr, "the world has its builder")) return;
    run.tap(SDL_SCANCODE_B);
    run.check(builder->is_open, "B opens build mode");
    run.check(run.hud()->build_bar && run.hud()->build_bar->is_visible_in_tree(), "the build bar shows");
    int number = 0;
    const std::vector<const Blueprint*> offered = builder->options();
    for (size_t i = 0; i < offered.size(); ++i)
        if (offered[i]->id == Blueprint::FENCE) number = static_cast<int>(i) + 1;
    if (!run.check(number > 0 && number < 10, "the fence is offered")) return;
    run.tap(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + number - 1));
    run.check(builder->selected && builder->selected->id == Blueprint::FENCE,
              "the number key chooses the fence");
    Vector2 spot = player->get_global_position() + Vector2(0, 96);
    run.point(run.on_screen(spot));
    run.frames(30);
    if (!builder->status.empty()) {
        spot = player->get_global_position() + Vector2(96, 0);
        run.point(run.on_screen(spot));
        run.frames(30);
    }
    run.check(builder->status.empty(), "the spot is buildable: " + std::string(builder->status.c_str()));
    auto before = run.shot(pic("08_build_mode"));
    const int wood = player->inventory->count(Items::WOOD), bone = player->inventory->count(Items::BONE);
    Node* entities = run.world()->get_node("Entities");
    run.click(run.on_screen(spot));
    run.frames(30);
    const auto built = [](Fence* f) { return !f->ghost; };
    Fence* fence = nearest<Fence>(entities, spot, built);
    run.check(fence && fence->get_global_position().distance_to(spot) < 40.0f, "a fence stands at the spot");
    ObjectRef<Fence> placed(fence);
    run.check(player->inventory->count(Items::WOOD) == wood - 4 &&
                  player->inventory->count(Items::BONE) == bone - 2,
              "the fence took four wood and two bones");
    run.tap(SDL_SCANCODE_B);
    run.frames(30);
    run.check(!builder->is_open, "B closes build mode");
    auto after = run.shot(pic("09_fence_placed"));
    run.check(placed.get() != nullptr, "the fence stands once build mode has closed");
    if (Fence* standing = placed.get())
        run.check(
            changed_in(*before, *after, around(run.on_screen(standing->get_global_position()), 40)) > 200,
            "the fence is drawn where it was placed");
}

// Waits for a creature of the woods, walks toward it and looses the bow's skill at it.
void cast_at_a_creature(WholeRunWindow& run) {
    Player* player = run.player();
    Node* entities = run.world()->get_node("Entities");
    auto spider = [&] {
        return nearest<NightmareSpider>(entities, player->get_global_position(),
                                        [](NightmareSpider* s) { return !s->dead; });
    };
    run.check(run.until([&] { return spider() != nullptr; }, 40.0), "a creature rises in the woods");
    NightmareSpider* target = spider();
    if (!target) return;
    ObjectRef<NightmareSpider> hunted(target);
    run.walk_to(target->get_global_position(), 300.0f, 30.0);
    if (!run.check(hunted.get() && !hunted.get()->dead, "the creature is still there")) return;
    const int health = target->health;
    const std::string xp_before = text_of(run.hud()->get_location());
    const Vector2 at = run.on_screen(target->get_global_position());
    run.point(at);
    run.press(at, SDL_BUTTON_RIGHT, true);
    run.press(at, SDL_BUTTON_RIGHT, false);
    if (!player->armed_skill().empty()) run.click(run.on_screen(target->get_global_position()));
    const bool hit = run.until(
        [&] {
            NightmareSpider* s = hunted.get();
            return !s || s->dead || s->health < health;
        },
        2.0);
    run.check(hit, "the skill's arrow strikes the creature");
    run.shot(pic("10_skill_cast"));
    // Then the bow finishes it, and the kill shows on the experience line.
    const bool killed = run.until(
        [&] {
            NightmareSpider* s = hunted.get();
            if (!s || s->dead) return true;
            const Vector2 there = run.on_screen(s->get_global_position());
            run.point(there);
            run.press(there, SDL_BUTTON_LEFT, true);
            run.press(there, SDL_BUTTON_LEFT, false);
            return false;
        },
        20.0);
    run.check(killed, "the bow kills the creature");
    run.seconds(2.0);
    const std::string xp_after = text_of(run.hud()->get_location());
    run.check(xp_after != xp_before,
              "the kill shows on the experience line: " + xp_before + " -> " + xp_after);
}

// The autosave's notice, watched frame by frame: the first one that shows after the watch began is looked
// at and kept. A run saves every minute it may, so one comes while the player waits at the fire.
struct AutosaveWatch {
    bool seen = false;
    bool showing = false;

    static bool shown(Hud* hud) {
        const Label* notice = hud->get_save_notice();
        return notice && notice->is_visible_in_tree() && notice->get_modulate().a > 0.9f;
    }
    explicit AutosaveWatch(Hud* hud) : showing(shown(hud)) {}

    void look(WholeRunWindow& run) {
        Hud* hud = run.hud();
        const bool now = shown(hud);
        if (now && !showing && !seen) {
            seen = true;
            run.check(text_of(hud->get_save_notice()) == Hud::SAVED,
                      "the notice says " + std::string(Hud::SAVED) + ": " + text_of(hud->get_save_notice()));
            run.check(Files::exists(SaveGame::file_path()), "the autosave wrote the checkpoint");
            run.shot(pic("13_autosave"));
        }
        showing = now;
    }
};

// Back at the fire once the rain has taken some of its life, the wood goes in and the gauge rises; the
// autosave's notice shows meanwhile.
void feed_the_fire(WholeRunWindow& run) {
    Hud* hud = run.hud();
    auto* fire = run.world()->get_node_as<Campfire>("Entities/Campfire");
    if (!run.check(fire != nullptr, "the camp has its fire")) return;
    run.check(run.walk_to(fire->get_global_position() + Vector2(0, 50), 20.0f, 40.0),
              "the player walks back to the fire");
    AutosaveWatch autosave(hud);
    const int most = static_cast<int>(fire->max_life);
    run.check(run.until(
                  [&] {
                      autosave.look(run);
                      return gauge_life(hud) <= most - 10;
                  },
                  240.0),
              "the fire's gauge falls in the rain: " + std::to_string(gauge_life(hud)));
    const int life = gauge_life(hud);
    FireGauge* gauge = hud->fire_gauge.get();
    const Vector2 gauge_at = run.on_screen(fire->get_global_position() + Vector2(0, FireGauge::LIFT));
    auto before = run.shot(pic("11_fire_low"));
    run.tap(SDL_SCANCODE_F);
    run.seconds(1.5);
    // The prompt to feed it must not hide the life the player is reading.
    if (hud->prompt && gauge) {
        const Rect2 prompt(hud->prompt->get_global_position(), hud->prompt->get_size());
        const Label* value = gauge->get_value();
        const Rect2 numbers(value->get_global_transform_with_canvas().get_origin(), value->get_size());
        run.check(hud->prompt->get_modulate().a < 0.05f || !prompt.intersects(numbers),
                  "the fire's prompt leaves the gauge's numbers readable");
    }
    const int fed = gauge_life(hud);
    run.check(fed > life,
              "feeding raises the gauge's life: " + std::to_string(life) + " -> " + std::to_string(fed));
    auto after = run.shot(pic("12_fire_fed"));
    run.check(changed_in(*before, *after, Rect2(gauge_at - Vector2(60, 20), Vector2(120, 40))) > 20,
              "the gauge's bar grows on screen");
    run.check(run.until(
                  [&] {
                      autosave.look(run);
                      return autosave.seen;
                  },
                  65.0),
              "the autosave notice shows within a minute");
}

// What the run was when it was left: the pack's materials and the clock.
struct LeftAs {
    int wood = -1, bone = -1;
    int64_t night = -1;
    double hours = -1.0;
};

LeftAs left_as(WholeRunWindow& run) {
    LeftAs state;
    Player* player = run.player();
    auto* clock = run.world() ? run.world()->get_node_as<Survival>("Survival") : nullptr;
    if (!player || !clock) return state;
    state.wood = player->inventory->count(Items::WOOD);
    state.bone = player->inventory->count(Items::BONE);
    state.night = clock->night;
    state.hours = clock->hours;
    return state;
}

// The pause page's "Leave Game", which saves the run and goes back to the title, then "Quit" there.
void leave_and_quit(WholeRunWindow& run) {
    const LeftAs state = left_as(run);
    run.tap(SDL_SCANCODE_ESCAPE);
    run.frames(30);
    GameMenu* menu = run.menu();
    run.check(menu->showing && menu->get_page() == GameMenu::PAUSE, "Esc opens the pause page");
    run.shot(pic("14_pause"));
    if (!run.check(run.click_button(find_button(menu, "Leave Game")), "the pause page offers Leave Game"))
        return;
    run.frames(30);
    run.check(
        menu->get_page() == GameMenu::CONFIRM && contains(text_of(menu->get_confirm_title()), "LEAVE GAME"),
        "leaving asks first");
    run.shot(pic("15_leave_confirm"));
    if (!run.check(run.click_button(find_button(menu, "Leave Game")),
                   "the question's Leave Game can be clicked"))
        return;
    run.frames(40);
    run.check(Files::exists(SaveGame::file_path()), "leaving wrote the checkpoint");
    GameMenu* title = run.menu();
    run.check(title && title->showing && title->get_page() == GameMenu::TITLE,
              "leaving goes back to the title");
    run.shot(pic("16_title_after_leaving"));
    std::printf("whole run: left on night %lld at %.2f hours\n", static_cast<long long>(state.night),
                state.hours);
    std::ofstream(LEFT_AS) << state.wood << " " << state.bone << " " << state.night << " " << state.hours
                           << "\n";
    if (!run.check(title && run.click_button(find_button(title, "Quit")), "the title offers Quit")) return;
    run.frames(2);
    run.check(run.tree.is_quit_requested(), "Quit ends the game");
}

// The run's first process: everything up to leaving from the pause page and quitting from the title.
int first_process() {
    Random::seed_shared(RUN_SEED);
    WholeRunWindow run;
    if (int failed = run.open()) return failed;
    if (open_a_run(run)) {
        look_at_the_hud(run);
        const bool first = fell_a_tree(run, true) > 0;
        if (first) fell_a_tree(run, false);
        build_a_fence(run);
        cast_at_a_creature(run);
        feed_the_fire(run);
        leave_and_quit(run);
    }
    std::ofstream("whole_run_failures_1.txt") << run.failures();
    return 0;
}

// The second process: the calling hall continues the run with the pack and the night as they were left.
int second_process() {
    std::ifstream left(LEFT_AS);
    LeftAs was;
    left >> was.wood >> was.bone >> was.night >> was.hours;
    Random::seed_shared(RUN_SEED + 1);
    WholeRunWindow run;
    if (int failed = run.open()) return failed;
    run.frames(40);
    GameMenu* menu = run.menu();
    run.check(menu && menu->showing && menu->get_page() == GameMenu::TITLE,
              "the second process opens on the title");
    if (menu && run.click_button(find_button(menu, "PLAY"))) {
        run.frames(30);
        CallingScreen* hall = menu->get_hall();
        Button* resume = hall->get_continue_button();
        run.check(
            resume && resume->is_visible_in_tree() && contains(resume->get_text().c_str(), "Continue ("),
            "the hall offers to continue the saved run");
        run.check(hall->calling == StringName("ranger"), "the hall shows the saved run's calling");
        run.shot(pic("17_hall_continue"));
        if (run.check(run.click_button(resume), "Continue can be clicked")) {
            // Read as soon as the restored world plays, before its clock has moved on.
            run.until(
                [&] {
                    World* w = run.world();
                    return w && w->is_resumed();
                },
                10.0);
            const LeftAs now = left_as(run);
            World* world = run.world();
            run.check(world && world->is_resumed(), "the world resumes the checkpoint");
            run.check(run.menu() && !run.menu()->showing, "the resumed run plays at once");
            Player* player = run.player();
            run.check(player && player->role == StringName("ranger"), "the resumed player is the ranger");
            run.check(now.wood == was.wood && now.bone == was.bone,
                      "the pack is as it was left: wood " + std::to_string(now.wood) + " of " +
                          std::to_string(was.wood) + ", bone " + std::to_string(now.bone) + " of " +
                          std::to_string(was.bone));
            run.check(now.night == was.night && std::abs(now.hours - was.hours) < 0.02,
                      "the night is as it was left: " + std::to_string(now.night) + " at " +
                          std::to_string(now.hours) + " of " + std::to_string(was.night) + " at " +
                          std::to_string(was.hours));
            Node* entities = world ? world->get_node("Entities") : nullptr;
            run.check(entities && player &&
                          nearest<Fence>(entities, player->get_global_position(),
                                         [](Fence* f) { return !f->ghost; }),
                      "the fence still stands");
            run.frames(60);
            Hud* hud = run.hud();
            run.check(wood_shown(hud) == was.wood, "the pack's counter shows the saved wood");
            run.shot(pic("18_continued"));
        }
    }
    std::ofstream("whole_run_failures_2.txt") << run.failures();
    return 0;
}

// Runs one process of the run and turns its report into failures; false when no window could be made.
bool run_process(int (*process)(), const char* report, const char* which) {
    std::remove(report);
    std::string why;
    const int code = run_windowed_child(process, why);
    if (code == WINDOW_UNAVAILABLE) return false;
    EXPECT_EQ(code, 0) << "the " << which << " process failed";
    std::ifstream failures(report);
    EXPECT_TRUE(failures.good()) << "the " << which << " process left no report";
    std::string line;
    while (std::getline(failures, line)) ADD_FAILURE() << which << " process: " << line;
    return true;
}

}  // namespace

TEST(WholeRunSolo, ANewPlayersRunFromTheTitleToLeavingAndBack) {
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    // A fresh user data folder of its own, as a new player's machine has.
    std::string folder = (std::filesystem::temp_directory_path() / "quorvel-whole-run-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const char* previous = std::getenv("QUORVEL_DATA_DIR");
    const std::string kept = previous ? previous : "";
    ::setenv("QUORVEL_DATA_DIR", folder.c_str(), 1);
    std::remove(LEFT_AS);

    const bool windowed = run_process(first_process, "whole_run_failures_1.txt", "first");
    if (windowed) run_process(second_process, "whole_run_failures_2.txt", "second");

    if (previous)
        ::setenv("QUORVEL_DATA_DIR", kept.c_str(), 1);
    else
        ::unsetenv("QUORVEL_DATA_DIR");
    std::filesystem::remove_all(folder);
    if (!windowed) GTEST_SKIP() << "no window can be opened";
}
