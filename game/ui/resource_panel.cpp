/*
 * Shows one counter per building material and animates it from inventory signals. The constructor
 * builds the widgets, `bind` fills in the present counts and subscribes, and from then on
 * `_on_changed` rolls and pulses the counter whose material changed. `flash_short` works apart
 * from the inventory and only animates. Each counter keeps its running roll and shake so that a
 * new one can stop the old.
 */
#include "game/ui/resource_panel.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/io/resource_loader.h"
#include "engine/render/texture2d.h"
#include "engine/scene/tween.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/building/inventory.h"
#include "game/items/items.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(ResourcePanel)

namespace {

constexpr float MARGIN = 5.0f;
constexpr float MARGIN_SIDE = 8.0f;
constexpr int COUNTER_GAP = 14;
constexpr int ICON_GAP = 3;
constexpr int COUNT_SIZE = 15;
constexpr float COUNT_MIN_WIDTH = 24.0f;
const Color GAIN_COUNT(1.0f, 0.86f, 0.5f);
constexpr float GAIN_COUNT_SCALE = 1.22f;
const Color GAIN_ICON(1.3f, 1.2f, 1.0f);
constexpr float GAIN_ICON_SCALE = 1.15f;
const Color OTHER_COUNT(0.9f, 0.85f, 0.8f);
constexpr float OTHER_COUNT_SCALE = 1.08f;
constexpr float SHORT_SCALE = 1.25f;
constexpr int SHAKE_MOVES = 4;

}  // namespace

ResourcePanel::ResourcePanel() {
    set_name("ResourcePanel");
    auto box = UiStyle::panel();
    box->set_content_margin_all(MARGIN);
    // The sides come after the overall margin, which would otherwise replace them.
    box->set_content_margin(SIDE_LEFT, MARGIN_SIDE);
    box->set_content_margin(SIDE_RIGHT, MARGIN_SIDE);
    add_theme_stylebox_override("panel", box);
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* row = new HBoxContainer();
    row->add_theme_constant_override("separation", COUNTER_GAP);
    row->set_mouse_filter(MOUSE_FILTER_IGNORE);
    add_child(row);
    // Counter i belongs to MATERIALS[i], and the other methods find a counter by that shared
    // index. There are three counters, so the list of materials must not grow past them without
    // the array.
    for (size_t i = 0; i < Items::MATERIALS.size(); ++i) {
        const StringName& id = Items::MATERIALS[i];
        auto* counter = new HBoxContainer();
        counter->set_name(id);
        counter->add_theme_constant_override("separation", ICON_GAP);
        // Only to show the material's name on hover.
        counter->set_mouse_filter(MOUSE_FILTER_PASS);
        counter->tooltip_text = Items::display_name(id);
        Counter& c = _counters[i];
        c.icon = UiStyle::icon(ResourceLoader::load<Texture2D>(Items::icon(id)), ICON_SIZE);
        c.icon->set_size(Vector2(ICON_SIZE, ICON_SIZE));
        // The row lays out the holder; the icon inside it is free to shake.
        auto* holder = new Control();
        holder->set_custom_minimum_size(Vector2(ICON_SIZE, ICON_SIZE));
        holder->set_mouse_filter(MOUSE_FILTER_IGNORE);
        holder->add_child(c.icon);
        c.count = UiStyle::label("0", COUNT_SIZE);
        c.count->set_custom_minimum_size(Vector2(COUNT_MIN_WIDTH, 0.0f));
        counter->add_child(holder);
        counter->add_child(c.count);
        row->add_child(counter);
    }
}

void ResourcePanel::bind(Inventory* inventory) {
    if (!inventory) return;
    inventory->changed.connect(this, &ResourcePanel::_on_changed);
    for (size_t i = 0; i < _counters.size(); ++i) {
        Counter& c = _counters[i];
        // A roll still running would write its own numbers over the count set here.
        if (c.roll) c.roll->kill();
        c.shown = inventory->count(Items::MATERIALS[i]);
        c.count->set_text(fmt::format("{}", c.shown));
    }
}

void ResourcePanel::_on_changed(StringName item, int total, int change) {
    for (size_t i = 0; i < Items::MATERIALS.size(); ++i) {
        // An item that is no building material matches no entry and leaves the panel as it is.
        if (Items::MATERIALS[i] != item) continue;
        Counter& c = _counters[i];
        _roll(c, total);
        if (change > 0) {
            UiStyle::pulse(c.count, GAIN_COUNT, GAIN_COUNT_SCALE);
            UiStyle::pulse(c.icon, GAIN_ICON, GAIN_ICON_SCALE);
        } else {
            UiStyle::pulse(c.count, OTHER_COUNT, OTHER_COUNT_SCALE);
        }
        return;
    }
}

void ResourcePanel::_roll(Counter& c, int total) {
    // Two rolls at once would both write to the same label.
    if (c.roll) c.roll->kill();
    const int from = c.shown;
    // Takes the new total at once, so `get_shown` is already at the target while the label is
    // still counting.
    c.shown = total;
    // The callback holds the label's pointer by value, not the counter reference, which ends with
    // this call.
    Label* count = c.count;
    c.roll = create_tween();
    // Without a tween the total is written directly, so the number is right even when it cannot
    // roll.
    if (!c.roll) {
        count->set_text(fmt::format("{}", total));
        return;
    }
    // Whole numbers only: the count steps from the shown number to the new one.
    c.roll->tween_method([count](const Variant& v) { count->set_text(fmt::format("{}", std::lround(v.to_float()))); },
                         Variant(static_cast<double>(from)), Variant(static_cast<double>(total)), ROLL_SECONDS)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_OUT);
}

void ResourcePanel::flash_short(const Cost& missing) {
    for (size_t i = 0; i < Items::MATERIALS.size(); ++i) {
        // Only a positive shortfall is marked; materials that suffice stay still.
        if (missing.get(Items::MATERIALS[i]) <= 0) continue;
        Counter& c = _counters[i];
        UiStyle::pulse(c.count, UiStyle::DANGER, SHORT_SCALE);
        if (c.shake) c.shake->kill();
        const Vector2 place;
        // A shake stopped midway leaves the icon off to one side, so it goes back to the holder's
        // origin before the next one starts.
        c.icon->set_position(place);
        c.shake = c.icon->create_tween();
        if (!c.shake) continue;
        for (int step = 0; step < SHAKE_MOVES; ++step) {
            const float side = step % 2 == 0 ? 1.0f : -1.0f;
            // The sides alternate while the reach shrinks: 4, -3.2, 2.4 and -1.6 pixels. With the
            // move back to 0 that makes five moves of 0.04 s, 0.2 s in all.
            const float reach = SHAKE * (1.0f - 0.2f * static_cast<float>(step)) * side;
            c.shake->tween_property(c.icon, "position", place + Vector2(reach, 0.0f), SHAKE_STEP_SECONDS);
        }
        c.shake->tween_property(c.icon, "position", place, SHAKE_STEP_SECONDS);
    }
}
