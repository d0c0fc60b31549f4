/*
 * Tests a map widget in its two modes, a round minimap centred on the player and a whole map of
 * the entire valley. The fixture puts both views over one WorldMap, which holds the pings and
 * gathers the markers that they show. A test changes that world, the player or the manual clock.
 * It then either clicks a screen point and looks at the map's pings, or forces a redraw and
 * searches the recorded draw commands by colour, shape, texture or text. Those commands belong to
 * the view, so findings are read before the same view is drawn again.
 */
#include "game/ui/map_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/math_funcs.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "game/ui/ui_style.h"
#include "game/world/world_map.h"
#include "tests/support/ui_screen.h"

namespace {

// Half the side is 97 pixels and the disc's radius is 80, so 17 pixels remain between the disc and
// the middle of each side.
constexpr float HUD_SIDE = 194.0f;
// Off the world's origin on both axes, so a view centred on the player cannot pass for one centred
// on the world.
const Vector2 HOME{300.0f, -200.0f};
const Color QUEST_RED{0.9f, 0.3f, 0.35f, 1.0f};
// A whole map of this size has a scale of 2 exactly, its map area starting at (24, 32).
const Vector2 WHOLE_SIZE{1072.0f, 736.0f};

// Opacity counts as well, so callers that do not care about fading first give both colours an
// alpha of 1. The tolerance absorbs float rounding and is still smaller than one step of an 8-bit
// channel, about 0.0039.
bool same_colour(Color a, Color b, float tolerance = 0.002f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance && std::abs(a.a - b.a) < tolerance;
}

// A command that carries a colour for each corner is judged by its first corner, which is enough
// for shapes of one flat colour.
Color colour_of(const DrawCommand& c) {
    return c.colors.empty() ? c.color : c.colors.front();
}

// The pointers lead into `commands` itself, in drawing order. They must be used before that list
// changes, and the list must outlive them.
std::vector<const DrawCommand*> find(const std::vector<DrawCommand>& commands,
                                     const std::function<bool(const DrawCommand&)>& wanted) {
    std::vector<const DrawCommand*> out;
    for (const DrawCommand& c : commands)
        if (wanted(c)) out.push_back(&c);
    return out;
}

// The filled shapes of a colour (its opacity not compared) with so many corners.
std::vector<const DrawCommand*> shapes(const std::vector<DrawCommand>& commands, Color colour,
                                       size_t corners) {
    return find(commands, [&](const DrawCommand& c) {
        return c.type == DrawCommand::POLYGON && c.points.size() == corners &&
               same_colour(colour_of(c).with_alpha(1.0f), colour.with_alpha(1.0f));
    });
}

// Compares the whole string, so "A" finds the grid's letter and not the label "Alpha". A null
// result lets a test assert that a text was not drawn.
const DrawCommand* text(const std::vector<DrawCommand>& commands, const String& wanted) {
    for (const DrawCommand& c : commands)
        if (c.type == DrawCommand::STRING && c.text == wanted) return &c;
    return nullptr;
}

// The index of the first command that answers `wanted`, or the count of commands when none does.
size_t first(const std::vector<DrawCommand>& commands,
             const std::function<bool(const DrawCommand&)>& wanted) {
    for (size_t i = 0; i < commands.size(); ++i)
        if (wanted(commands[i])) return i;
    return commands.size();
}

// The atlas of a bare valley with the local player standing in it, and the heads-up display's minimap in
// its top-right corner, as the display places and binds it.
class MapViewTest : public testing::Test {
protected:
    // The scenes are registered before the player is instantiated by its scene name, and the map
    // is set up with the entities and the player before the minimap is bound to it. The closing
    // physics step lets the tree run once over the finished scene before a test starts to click or
    // draw.
    void SetUp() override {
        register_game_scenes();
        // From here time moves when a test calls later(), which makes the age of a ping and the
        // gap between clicks exact.
        Clock::use_manual(1'000'000'000);
        Services::install(ui.tree);
        ui.tree.get_root_viewport()->set_size(Vector2(1280, 720));
        Node* root = ui.tree.get_root();
        entities = new Node2D();
        entities->set_name("Entities");
        root->add_child(entities);
        player = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
        player->set_name("Player");
        entities->add_child(player);
        player->set_global_position(HOME);
        map = new WorldMap();
        map->setup(entities, player);
        root->add_child(map);
        // The source reads the fixture's `markers` at the time of the call, so a test can fill or
        // clear the array long after the map was set up.
        map->marker_sources.push_back([this] { return markers; });
        hud = new CanvasLayer();
        root->add_child(hud);
        minimap = new MapView();
        // At this zoom one screen pixel covers 8 world units: 40 pixels east of the centre are 320
        // units east of the player.
        minimap->zoom = 2.0;
        minimap->bind(map, player);
        minimap->set_clickable(true);
        // The left edge is at 1280 - 194 = 1086, beyond the 1072 pixels of the whole map, so a
        // click meant for one view cannot land on the other.
        ui.place(minimap, Rect2(1280 - HUD_SIDE, 70, HUD_SIDE, HUD_SIDE), hud);
        ui.tree.advance(SceneTree::PHYSICS_STEP);
    }

    // `whole` is set before set_clickable(), because that call picks the mouse filter by the mode
    // the view has at that moment. The default size makes one pixel 8 world units, the same as on
    // the minimap.
    MapView* add_whole(Vector2 size = WHOLE_SIZE) {
        auto* view = new MapView();
        view->whole = true;
        view->label_markers = true;
        view->set_clickable(true);
        view->bind(map, player);
        return ui.place(view, Rect2(Vector2(), size));
    }

    // Draws at once instead of waiting for a frame: the redraw is requested first, then carried
    // out by update_draw(). The result is a reference to the view's own list, so a later call for
    // the same view can change what an earlier one returned.
    const std::vector<DrawCommand>& drawn(MapView* view) {
        view->queue_redraw();
        view->update_draw();
        return view->get_draw_commands();
    }

    // The manual clock counts in microseconds.
    void later(double seconds) { Clock::advance_manual(static_cast<uint64_t>(seconds * 1e6)); }

    UiScreen ui;
    Node2D* entities = nullptr;
    Player* player = nullptr;
    WorldMap* map = nullptr;
    CanvasLayer* hud = nullptr;
    MapView* minimap = nullptr;
    Array markers;
};

}  // namespace

// The whole map shows 8192 by 5376 world units on 1024 by 672 pixels, with the origin in the
// middle. The minimap measures from its own centre, where the player stands. Both must turn a
// click back into the world point drawn there, and ignore clicks outside their map area or disc.
TEST_F(MapViewTest, AClickBecomesThePingOfTheWorldPointUnderIt) {
    MapView* whole = add_whole();
    ASSERT_EQ(whole->_whole_area(), Rect2(24, 32, 1024, 672));
    ASSERT_FLOAT_EQ(minimap->disc_radius(), 80.0f);
    const Vector2 corner = minimap->get_global_position();
    const Vector2 disc = corner + Vector2(HUD_SIDE, HUD_SIDE) / 2.0f;
    struct Row {
        const char* what;
        Vector2 screen;
        bool pings;
        Vector2 world;
    };
    // Worked for the third row: (26, 34) is 2 pixels in from the area's corner on each axis, so 2
    // × 8 = 16 units in from (-4096, -2688), which gives (-4080, -2672).
    const Row rows[] = {
        {"the whole map's centre is the camp", Vector2(536, 368), true, Vector2(0, 0)},
        {"the whole map's top-left corner", Vector2(24, 32), true, Vector2(-4096, -2688)},
        {"one atlas pixel in from the corner", Vector2(26, 34), true, Vector2(-4080, -2672)},
        {"the whole map's frame", Vector2(20, 30), false, Vector2()},
        {"the margin right of the whole map", Vector2(1060, 368), false, Vector2()},
        {"the minimap's centre is the player", disc, true, HOME},
        {"40 pixels east on the minimap", disc + Vector2(40, 0), true, HOME + Vector2(320, 0)},
        {"30 pixels north-west on the minimap", disc + Vector2(-30, -30), true, HOME + Vector2(-240, -240)},
        {"the minimap's rim", disc + Vector2(85, 0), false, Vector2()},
        {"the minimap's corner", corner + Vector2(4, 4), false, Vector2()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Without the pause, the gap required between two pings would swallow the clicks of later
        // rows.
        later(1.0);
        const size_t before = map->pings.size();
        ui.click(r.screen);
        ASSERT_EQ(map->pings.size(), before + (r.pings ? 1 : 0));
        if (!r.pings) continue;
        EXPECT_NEAR(map->pings.back().position.x, r.world.x, 0.01f);
        EXPECT_NEAR(map->pings.back().position.y, r.world.y, 0.01f);
    }

    // Whatever the size, the centre of the map area is the world's origin.
    whole->set_size(Vector2(931, 617));
    const Rect2 area = whole->_whole_area();
    later(1.0);
    ui.click(area.get_center());
    EXPECT_NEAR(map->pings.back().position.x, 0.0f, 0.1f);
    EXPECT_NEAR(map->pings.back().position.y, 0.0f, 0.1f);
}

// The second click comes 0.3 seconds after the first and is dropped; the third comes 0.4 seconds
// after the first and counts. It is just 0.1 seconds after the dropped click, so a dropped click
// must not start the gap anew.
TEST_F(MapViewTest, TwoClicksCloserThanTheGapPlaceOnePing) {
    const Vector2 disc = minimap->get_global_position() + Vector2(HUD_SIDE, HUD_SIDE) / 2.0f;
    ui.click(disc);
    later(0.3);
    ui.click(disc + Vector2(10, 0));
    EXPECT_EQ(map->pings.size(), 1u);
    later(0.1);
    ui.click(disc + Vector2(10, 0));
    EXPECT_EQ(map->pings.size(), 2u);
}

// Each row puts one obstacle in place, checks that a click in the middle of the disc does nothing,
// then lifts it and clicks again. The second click shows that the obstacle, and not the position,
// was the reason.
TEST_F(MapViewTest, TheMinimapTakesOnlyPressesInItsDiscWhileItsPlayerIsFree) {
    const Vector2 disc = minimap->get_global_position() + Vector2(HUD_SIDE, HUD_SIDE) / 2.0f;
    // Elsewhere the pointer goes through to what lies beneath.
    EXPECT_EQ(minimap->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
    struct Row {
        const char* what;
        std::function<void(bool)> hold;
    };
    const Row rows[] = {
        {"a locked player", [&](bool on) { player->set_controls_locked(on); }},
        {"a hidden minimap", [&](bool on) { minimap->set_visible(!on); }},
        {"a hidden heads-up display", [&](bool on) { hud->set_visible(!on); }},
        {"a paused game", [&](bool on) { ui.tree.set_pause(on); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        later(1.0);
        r.hold(true);
        const size_t before = map->pings.size();
        ui.click(disc);
        EXPECT_EQ(map->pings.size(), before);
        r.hold(false);
        // No time passes between the two clicks, so a refused press must not use up the gap
        // between pings either.
        ui.click(disc);
        EXPECT_EQ(map->pings.size(), before + 1);
    }
    // Made clickable before it knew it was a whole map, a view stays a pass-through minimap.
    auto* early = new MapView();
    early->set_clickable(true);
    early->whole = true;
    EXPECT_EQ(early->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
    // This view was never put in the tree, so the test has to free it itself.
    early->free();
}

// The marker is 700 / 8 = 87.5 pixels east of the centre, beyond the radius of 80, so an arrow on
// the rim stands in for it. Its ring of 400 units has a radius of 50 pixels and still reaches into
// the disc, to 87.5 - 50 = 37.5 pixels from the centre.
TEST_F(MapViewTest, AFarMarkerIsARimArrowInItsColourWithOnlyTheDashesInsideTheDisc) {
    markers.push_back(Dictionary{{"position", HOME + Vector2(700, 0)},
                                 {"color", QUEST_RED},
                                 {"label", "The far cairn"},
                                 {"kind", "quest"},
                                 {"ring", 400.0}});
    const std::vector<DrawCommand>& commands = drawn(minimap);
    const Vector2 m = minimap->disc_centre();
    const float r = minimap->disc_radius();
    const auto arrows = shapes(commands, QUEST_RED, 3);
    ASSERT_EQ(arrows.size(), 1u);
    // The tip at the rim toward the marker, 8 pixels long.
    EXPECT_NEAR(arrows[0]->points[0].x, m.x + r - 2.0f, 0.01f);
    EXPECT_NEAR(arrows[0]->points[0].y, m.y, 0.01f);
    EXPECT_NEAR(arrows[0]->points[1].x, m.x + r - 10.0f, 0.01f);
    EXPECT_TRUE(shapes(commands, QUEST_RED, 4).empty()) << "no diamond for a marker off the disc";
    const auto dashes = find(commands, [](const DrawCommand& c) {
        return c.type == DrawCommand::LINE && same_colour(c.color, MapView::RING);
    });
    // The ring reaches 37.5 pixels from the centre: some dashes show, the rest are cut.
    EXPECT_GT(dashes.size(), 0u);
    EXPECT_LT(dashes.size(), 24u);
    // Both ends of a dash are checked, since a dash that starts inside could still run out over
    // the rim.
    for (const DrawCommand* dash : dashes)
        for (const Vector2& end : dash->points) EXPECT_LT(end.distance_to(m), r - 2.0f);

    // Closer in, the marker is its sign on the map, and a record without a kind is a diamond.
    markers.clear();
    markers.push_back(Dictionary{{"position", HOME + Vector2(100, 0)}, {"color", QUEST_RED}});
    const auto diamonds = shapes(drawn(minimap), QUEST_RED, 4);
    ASSERT_EQ(diamonds.size(), 1u);
    // Corners 1 and 3 are the right and left ones. Their distance is the sign's width of 7.65
    // pixels, and their midpoint lies 100 / 8 = 12.5 pixels east of the player.
    EXPECT_NEAR(diamonds[0]->points[1].x - diamonds[0]->points[3].x, 2 * 4.5f * 0.85f, 0.01f);
    EXPECT_NEAR((diamonds[0]->points[1].x + diamonds[0]->points[3].x) / 2, m.x + 12.5f, 0.01f);
}

// The ping lies 1000 / 8 = 125 pixels south, well off the disc. Its opacity falls evenly over four
// seconds: full when new, half after two and gone after four.
TEST_F(MapViewTest, APingOffTheDiscIsAFadingRimArrowAndAnExpiredOneIsGone) {
    map->ping(HOME + Vector2(0, 1000));
    const Vector2 m = minimap->disc_centre();
    const float r = minimap->disc_radius();
    // Each call draws the minimap again, so the pointers from one call are read before the next
    // call is made.
    auto arrows = [&] { return shapes(drawn(minimap), WorldMap::PING_COLOR, 3); };
    auto fresh = arrows();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_NEAR(fresh[0]->points[0].y, m.y + r - 2.0f, 0.01f);
    EXPECT_NEAR(fresh[0]->points[0].x, m.x, 0.01f);
    // From r - 2 back to r - 13 the arrow is 11 pixels long, against the 8 of a marker's arrow.
    EXPECT_NEAR(fresh[0]->points[1].y, m.y + r - 13.0f, 0.01f);
    EXPECT_NEAR(colour_of(*fresh[0]).a, 1.0f, 0.01f);
    later(2.0);
    auto halfway = arrows();
    ASSERT_EQ(halfway.size(), 1u);
    EXPECT_NEAR(colour_of(*halfway[0]).a, 0.5f, 0.01f);
    later(2.0);
    // Compared without opacity, so even a fully transparent remnant of the ping would be found.
    const auto gone = find(drawn(minimap), [](const DrawCommand& c) {
        return same_colour(colour_of(c).with_alpha(1), WorldMap::PING_COLOR.with_alpha(1));
    });
    EXPECT_TRUE(gone.empty());
    EXPECT_TRUE(map->pings.empty());

    // On the whole map the same ping is its rings and dot where it lies.
    MapView* whole = add_whole();
    map->ping(HOME + Vector2(0, 1000));
    const auto dots = find(drawn(whole), [](const DrawCommand& c) {
        return c.type == DrawCommand::CIRCLE && same_colour(c.color, WorldMap::PING_COLOR);
    });
    ASSERT_EQ(dots.size(), 1u);
    // A circle without points would yield (0, 0) here and fail the comparison instead of reading
    // past an empty list. The expected spot is (536 + 300 / 8, 368 + 800 / 8) = (573.5, 468).
    EXPECT_EQ(dots[0]->points.empty() ? Vector2() : dots[0]->points[0],
              whole->to_view(HOME + Vector2(0, 1000)));
}

TEST_F(MapViewTest, TheHeadingTurnsInEighthsOfTheFigureNotWithTheAim) {
    ASSERT_NE(player->animation(), nullptr);
    // Apart from 0, these aims all lie more than 0.1 radians from a multiple of an eighth turn, so
    // an arrow that followed the raw aim would miss by far more than the tolerance.
    for (double aim : {0.0, 0.6, 1.7, 3.3, -2.2}) {
        SCOPED_TRACE(aim);
        player->animation()->face(Vector2::from_angle(aim));
        const int octant = player->animation()->get_octant();
        const auto arrows = shapes(drawn(minimap), MapView::ARROW, 4);
        ASSERT_EQ(arrows.size(), 1u);
        const Vector2 tip = arrows[0]->points[0] - minimap->disc_centre();
        // The wrap is needed because equal directions can differ by a full turn: octant 7 is 5.498
        // radians, while the angle of the same tip reads -0.785.
        EXPECT_NEAR(Math::wrap_angle(tip.angle() - octant * Math::PI / 4), 0.0, 1e-4);
    }
    // North stays up: the map under the disc is the same whichever way the figure faces.
    player->animation()->face(Vector2(1, 0));
    // The uvs say which part of the texture lies under the disc. They are copied, because the next
    // drawing may replace the list they come from.
    const std::vector<Vector2> east = drawn(minimap)[first(drawn(minimap), [](const DrawCommand& c) {
                                          return c.type == DrawCommand::POLYGON && c.texture;
                                      })].uvs;
    player->animation()->face(Vector2(-1, 1));
    const std::vector<DrawCommand>& turned = drawn(minimap);
    EXPECT_EQ(turned[first(turned,
                           [](const DrawCommand& c) { return c.type == DrawCommand::POLYGON && c.texture; })]
                  .uvs,
              east);
}

// The marker and the ping are both close to the player, inside the disc, so they are drawn in
// place and not as rim arrows. The modes differ at the end: the minimap puts the heading over the
// pings, the whole map puts the pings over the heading.
TEST_F(MapViewTest, BothModesDrawInTheirOrder) {
    markers.push_back(Dictionary{
        {"position", HOME + Vector2(60, 40)}, {"color", QUEST_RED}, {"label", "Cairn"}, {"kind", "quest"}});
    map->ping(HOME + Vector2(-40, 20));
    auto is_textured = [&](const std::shared_ptr<ImageTexture>& t) {
        // The inner lambda keeps its own copy of the pointer, since it is used after the outer
        // call has returned.
        return [t](const DrawCommand& c) { return c.texture == t; };
    };
    auto is_marker = [](const DrawCommand& c) {
        return c.type == DrawCommand::POLYGON && same_colour(colour_of(c).with_alpha(1), QUEST_RED);
    };
    auto is_ping = [](const DrawCommand& c) {
        return same_colour(colour_of(c).with_alpha(1), WorldMap::PING_COLOR);
    };
    auto is_heading = [](const DrawCommand& c) {
        return c.type == DrawCommand::POLYGON && same_colour(colour_of(c), MapView::ARROW);
    };
    auto is_text = [](const char* t) {
        return [t](const DrawCommand& c) { return c.type == DrawCommand::STRING && c.text == t; };
    };

    const std::vector<DrawCommand>& round = drawn(minimap);
    const size_t rim = first(round, [](const DrawCommand& c) { return c.type == DrawCommand::ARC; });
    std::vector<size_t> order{first(round, is_textured(map->terrain)),
                              first(round, is_textured(map->fog)),
                              first(round, is_marker),
                              rim,
                              first(round, is_text("N")),
                              first(round, is_ping),
                              first(round, is_heading)};
    // Something that was not drawn has the index round.size(). As the last entry that would still
    // count as sorted, so this check has to come first.
    for (size_t i = 0; i < order.size(); ++i) EXPECT_LT(order[i], round.size()) << i;
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));

    MapView* whole = add_whole();
    const std::vector<DrawCommand>& flat = drawn(whole);
    auto is_grid = [](const DrawCommand& c) {
        return c.type == DrawCommand::LINE && same_colour(c.color, MapView::GRID);
    };
    order = {first(flat, is_textured(map->terrain)),
             first(flat, is_textured(map->fog)),
             first(flat, is_grid),
             first(flat, is_text("A")),
             first(flat, is_text("01")),
             first(flat, is_marker),
             first(flat, is_text("Cairn")),
             first(flat, is_heading),
             first(flat, is_ping),
             first(flat, is_text(MapView::CAPTION))};
    for (size_t i = 0; i < order.size(); ++i) EXPECT_LT(order[i], flat.size()) << i;
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

// Two markers share one spot to force their labels to stack, one sits in the north-eastern corner
// to force a shift inwards, and one has no label at all.
TEST_F(MapViewTest, LabelsStayInsideTheMapAndStackUnderOneAnother) {
    MapView* whole = add_whole();
    const Rect2 area = whole->_whole_area();
    const Vector2 spot(-600, 300);
    markers.push_back(
        Dictionary{{"position", spot}, {"color", QUEST_RED}, {"label", "Alpha"}, {"kind", "quest"}});
    markers.push_back(
        Dictionary{{"position", spot}, {"color", QUEST_RED}, {"label", "Beta"}, {"kind", "note"}});
    // This marker is drawn at (1047.25, 33), while the area ends at x = 1048 and begins at y = 32.
    // An unshifted label would start 12 pixels further right and 10 higher, outside the area on
    // both axes.
    markers.push_back(Dictionary{
        {"position", Vector2(4090, -2680)}, {"color", QUEST_RED}, {"label", "The far north-eastern cairn"}});
    markers.push_back(
        Dictionary{{"position", spot + Vector2(900, 0)}, {"color", QUEST_RED}, {"kind", "camp"}});
    const std::vector<DrawCommand>& commands = drawn(whole);
    const std::shared_ptr<Font> font = UiStyle::BODY_FONT();
    // Measured with the font and size that the labels are expected to use, so the distances below
    // hold whatever size the style returns.
    const int size = UiStyle::text_size(MapView::LABEL_SIZE);
    const float box_height = font->get_string_size("Alpha", size).y + 6.0f;

    const DrawCommand* alpha = text(commands, "Alpha");
    const DrawCommand* beta = text(commands, "Beta");
    ASSERT_TRUE(alpha && beta);
    const Vector2 at = whole->to_view(spot);
    // 12 right of and 10 above the marker, the text 6 in and 16 down.
    EXPECT_FLOAT_EQ(alpha->points[0].x, at.x + 12 + 6);
    EXPECT_FLOAT_EQ(alpha->points[0].y, at.y - 10 + 16);
    EXPECT_FLOAT_EQ(beta->points[0].x, alpha->points[0].x);
    EXPECT_FLOAT_EQ(beta->points[0].y, alpha->points[0].y + box_height + 3.0f);

    const DrawCommand* far = text(commands, "The far north-eastern cairn");
    ASSERT_NE(far, nullptr);
    const float far_width = font->get_string_size(far->text, size).x + 12.0f;
    // The text starts 6 pixels inside its box, so taking 6 off gives the box's left edge; adding
    // the full width gives the right edge, which stays 3 pixels inside the area.
    EXPECT_FLOAT_EQ(far->points[0].x - 6 + far_width, area.end().x - 3.0f);
    EXPECT_FLOAT_EQ(far->points[0].y - 16, area.position.y + 3.0f);
    EXPECT_EQ(
        std::count_if(commands.begin(), commands.end(),
                      [](const DrawCommand& c) { return c.type == DrawCommand::STRING && c.text.empty(); }),
        0)
        << "a marker without a label gets no box";

    // The grid's labels: sixteen letters over the map, eleven numbers, the half row's kept 6 pixels up.
    for (char letter = 'A'; letter <= 'P'; ++letter) {
        // Sixteen letters over 1024 pixels make columns of 64. Rows of the same height fit 672 /
        // 64 = 10.5 times, which is why the eleventh is a half row.
        const DrawCommand* l = text(commands, String(1, letter));
        ASSERT_NE(l, nullptr) << letter;
        EXPECT_FLOAT_EQ(l->points[0].y, area.position.y - 13.0f);
    }
    EXPECT_EQ(text(commands, "Q"), nullptr);
    const DrawCommand* last_row = text(commands, "11");
    ASSERT_TRUE(last_row && text(commands, "01") && !text(commands, "12"));
    EXPECT_FLOAT_EQ(last_row->points[0].x, area.position.x - 23.0f);
    EXPECT_LE(last_row->points[0].y, area.end().y - 6.0f);
    // Although it is moved up, the last number must still come below the tenth.
    EXPECT_GT(last_row->points[0].y, text(commands, "10")->points[0].y);
}

// Exploring should change what the textures hold and not the amount that is drawn, so both views
// must cost the same before and after.
TEST_F(MapViewTest, AFramesDrawingDoesNotGrowWithTheExploredGround) {
    MapView* whole = add_whole();
    auto cost = [&](MapView* view) {
        drawn(view);
        // The vertices are counted along with the commands, since a single command could hide a
        // growing shape.
        return std::make_pair(view->get_draw_commands().size(), view->get_draw_list().vertices.size());
    };
    const auto round_before = cost(minimap);
    const auto whole_before = cost(whole);
    // 21 columns by 14 rows of points, 400 units apart, cover nearly the whole world.
    for (float x = -4000; x <= 4000; x += 400)
        for (float y = -2600; y <= 2600; y += 400) map->reveal(Vector2(x, y));
    // Guards the comparison: had the calls revealed little, equal costs would prove nothing.
    ASSERT_GT(map->explored_share(), 0.8);
    EXPECT_EQ(cost(minimap), round_before);
    EXPECT_EQ(cost(whole), whole_before);
}

// Both modes are tried, as each draws in its own way and must cope with having no map.
TEST_F(MapViewTest, NothingIsDrawnUntilAMapIsBound) {
    auto* idle = ui.place(new MapView(), Rect2(0, 0, 200, 200));
    EXPECT_TRUE(drawn(idle).empty());
    idle->whole = true;
    EXPECT_TRUE(drawn(idle).empty());
}

TEST_F(MapViewTest, TheLegendDrawsEachSignCentredInItsSquare) {
    struct Row {
        const char* kind;
        DrawCommand::Type type;
        size_t corners;
    };
    const Row rows[] = {{"camp", DrawCommand::POLYGON, 3},
                        {"note", DrawCommand::RECT, 0},
                        {"quest", DrawCommand::POLYGON, 4},
                        {"party", DrawCommand::POLYGON, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // A bare control that lends its surface to draw_legend(), so the sign's commands end up in
        // a list the test can read.
        struct Canvas : Control {
            Dictionary entry;
            void _draw() override { MapView::draw_legend(this, entry); }
        };
        auto* canvas = ui.place(new Canvas(), Rect2(0, 0, 16, 16));
        canvas->entry = Dictionary{{"kind", String(r.kind)}, {"color", QUEST_RED}};
        // `entry` is a plain field and changing it triggers nothing, so the redraw is requested by
        // hand.
        canvas->queue_redraw();
        canvas->update_draw();
        const auto signs = find(canvas->get_draw_commands(),
                                [](const DrawCommand& c) { return same_colour(colour_of(c), QUEST_RED); });
        ASSERT_EQ(signs.size(), 1u);
        const DrawCommand& sign = *signs[0];
        EXPECT_EQ(sign.type, r.type);
        EXPECT_TRUE(same_colour(colour_of(sign), QUEST_RED));
        if (r.type == DrawCommand::RECT) {
            // The note spans 3 to 13 across and 3 to 15 down, so its centre is (8, 9), like that
            // of the diamonds.
            EXPECT_EQ(sign.rect, Rect2(3, 3, 10, 12));
        } else {
            ASSERT_EQ(sign.points.size(), r.corners);
            // Gathers the bounding box of the corners, which makes the check independent of the
            // order in which they are listed.
            Vector2 low = sign.points[0], high = sign.points[0];
            for (const Vector2& p : sign.points) {
                low = Vector2(std::min(low.x, p.x), std::min(low.y, p.y));
                high = Vector2(std::max(high.x, p.x), std::max(high.y, p.y));
            }
            EXPECT_FLOAT_EQ((low.x + high.x) / 2, 8.0f);
            if (r.corners == 4) {
                EXPECT_FLOAT_EQ((low.y + high.y) / 2, 9.0f);
            } else {
                // The camp's triangle spans 2 to 14 on both axes and is thus centred at (8, 8),
                // one pixel higher than the other signs.
                EXPECT_EQ(Rect2(low, high - low), Rect2(2, 2, 12, 12));
            }
        }
        canvas->queue_free();
        ui.tree.advance(SceneTree::PHYSICS_STEP);
    }
}
