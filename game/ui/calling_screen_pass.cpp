// The calling hall's survival pass: the shown calling's points, the difficulty of the next expedition and
// the page of twelve offers bought with points, with the celebrations of a purchase, a finished page, a
// prestige and a tier.
#include <fmt/format.h>

#include <cctype>

#include "engine/io/resource_loader.h"
#include "engine/scene/tween.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "game/audio/sfx.h"
#include "game/fx/pass_fx.h"
#include "game/items/boons.h"
#include "game/items/items.h"
#include "game/services/profile.h"
#include "game/ui/calling_screen.h"
#include "game/ui/ui_style.h"

// Indexed by difficulty mode, in step with Profile::DIFFICULTIES and _difficulty_buttons, so the
// three must keep one order.
const std::array<Color, 3> CallingScreen::DIFFICULTY_TINTS = {
    Color::hex_rgb(0xc9c2a8),
    Color::hex_rgb(0xc77adf),
    Color::hex_rgb(0xe04848),
};

namespace {

const StringName CLICK{"click"};
const StringName DENY{"deny"};
const StringName UNLOCK{"unlock"};
const StringName PAGE{"page"};
const StringName EQUIP{"equip"};

constexpr int OFFER_COLUMNS = 4;
constexpr float PIP_WIDTH = 18.0f;
constexpr float PIP_HEIGHT = 6.0f;
constexpr Color WARM_WHITE{1.0f, 0.94f, 0.8f};
const Color DIMMED{0.6f, 0.6f, 0.6f};

// Works byte by byte on its own copy of the text. The cast to unsigned char is needed because
// toupper is undefined for negative values, which a plain char can hold for bytes above 127.
String upper(String text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

Label* centred(Label* label) {
    label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    label->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return label;
}

// The middle of a control on the screen, whatever scales its page.
Vector2 screen_centre(const Control* control) {
    // Sends the local middle through the whole global transform, so a scaled page is accounted
    // for. Adding half the unscaled size to a global position would miss the middle whenever the
    // scale is not 1.
    return control->get_global_transform().xform(control->get_size() * 0.5f);
}

}  // namespace

String CallingScreen::points_text(int64_t points) {
    // Only exactly 1 is singular, so an empty purse reads "0 POINTS".
    return fmt::format("{} POINT{}", points, points == 1 ? "" : "S");
}

String CallingScreen::price_text(int64_t cost) {
    return fmt::format("{} PT{}", cost, cost == 1 ? "" : "S");
}

// Creates the parts that stay for good and leaves their texts empty. _refresh_difficulty and
// _refresh_pass fill them and use the pointers set here without null checks, so this has to run
// before either of them.
void CallingScreen::_build_pass(VBoxContainer* column) {
    column->add_theme_constant_override("separation", 8);
    auto* heading = new HBoxContainer();
    heading->set_name("Heading");
    column->add_child(heading);
    Label* title = UiStyle::label("SURVIVAL PASS", 22, UiStyle::ACCENT);
    title->set_h_size_flags(SIZE_EXPAND_FILL);
    heading->add_child(title);
    _points = UiStyle::label("", 20, PRESTIGE_GOLD);
    _points->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_RIGHT);
    heading->add_child(_points);

    auto* difficulty = new HBoxContainer();
    difficulty->set_name("Difficulty");
    difficulty->add_theme_constant_override("separation", 8);
    column->add_child(difficulty);
    Label* name = UiStyle::label("DIFFICULTY", 13, UiStyle::MUTED);
    name->set_v_size_flags(SIZE_SHRINK_CENTER);
    difficulty->add_child(name);
    for (int mode = 0; mode < 3; ++mode) {
        Button* button = UiStyle::button(upper(Profile::DIFFICULTIES[mode].name), 13);
        button->pressed.connect(
            [this, mode] {
                Sfx::play_ui(CLICK, this, -4.0);
                // The press only writes the profile. The buttons' tints and the note follow when
                // _refresh_difficulty reads the value back, so the screen cannot show a mode the
                // profile did not take.
                if (Profile* p = _profile()) p->set_difficulty(mode);
            },
            this);
        difficulty->add_child(button);
        _difficulty_buttons[static_cast<size_t>(mode)] = button;
    }
    _difficulty_note = UiStyle::label("", 13, UiStyle::MUTED);
    column->add_child(_difficulty_note);

    auto* page_row = new HBoxContainer();
    page_row->set_name("PageRow");
    page_row->add_theme_constant_override("separation", 12);
    column->add_child(page_row);
    _page_heading = UiStyle::label("", 14);
    _page_heading->set_h_size_flags(SIZE_EXPAND_FILL);
    page_row->add_child(_page_heading);
    _pips = new HBoxContainer();
    _pips->set_name("Pips");
    _pips->add_theme_constant_override("separation", 5);
    _pips->set_v_size_flags(SIZE_SHRINK_CENTER);
    page_row->add_child(_pips);
    // One mark for each page of a prestige. _refresh_pass finds a mark by its child index and
    // casts it to ColorRect, so nothing else may be added to this row.
    for (int pip = 0; pip < Profile::PAGES_PER_PRESTIGE; ++pip) {
        auto* mark = new ColorRect(Color(1, 1, 1, 0.12f));
        mark->set_custom_minimum_size(Vector2(PIP_WIDTH, PIP_HEIGHT));
        mark->set_mouse_filter(MOUSE_FILTER_IGNORE);
        _pips->add_child(mark);
    }

    _offers = new GridContainer();
    _offers->set_name("Offers");
    _offers->set_columns(OFFER_COLUMNS);
    _offers->add_theme_constant_override("h_separation", 6);
    _offers->add_theme_constant_override("v_separation", 6);
    column->add_child(_offers);

    _detail = UiStyle::label("", 14);
    _detail->set_autowrap_mode(Label::AUTOWRAP_WORD);
    _detail->set_custom_minimum_size(Vector2(300, 0));
    column->add_child(_detail);
    _flourish = UiStyle::label("", 18, PRESTIGE_GOLD);
    // Hidden by its alpha alone: _show_flourish raises it to 1 and a tween brings it back to 0.
    _flourish->set_modulate(Color(1, 1, 1, 0));
    column->add_child(_flourish);
}

// Lights the chosen mode in its own tint and dims the others. The buttons compare the raw value
// while the note clamps it: a stored 5 would light no button, yet the note would show the text of
// mode 2.
void CallingScreen::_refresh_difficulty(Profile& profile) {
    for (int mode = 0; mode < 3; ++mode)
        _difficulty_buttons[static_cast<size_t>(mode)]->set_modulate(
            mode == profile.difficulty ? DIFFICULTY_TINTS[static_cast<size_t>(mode)] : DIMMED);
    _difficulty_note->set_text(
        fmt::format("Next expedition: {}", Profile::DIFFICULTIES[std::clamp(profile.difficulty, 0, 2)].text));
}

// Rewrites the points, heading and pips in place but makes the offers anew on each call. It also
// consumes _flash_index and _page_turned, which _buy leaves behind to say how the new buttons
// should arrive.
void CallingScreen::_refresh_pass(Profile& profile) {
    int64_t points = profile.points(calling);
    int64_t page_number = profile.page_number(calling);
    _points->set_text(points_text(points));
    _page_heading->set_text(fmt::format("Prestige {}  /  Page {} of {}", profile.prestige(calling),
                                        page_number + 1, Profile::PAGES_PER_PRESTIGE));
    // Page numbers count from 0. With page_number 2 the heading says page 3, pips 0 and 1 are gold
    // as finished, pip 2 has the accent colour as the current page, and the later ones stay faint.
    for (int pip = 0; pip < Profile::PAGES_PER_PRESTIGE; ++pip) {
        Color color = pip < page_number    ? PRESTIGE_GOLD
                      : pip == page_number ? UiStyle::ACCENT.with_alpha(0.55f)
                                           : Color(1, 1, 1, 0.12f);
        object_cast<ColorRect>(_pips->get_child(pip))->set_color(color);
    }

    // The old buttons must go before the new ones are added, since _buy and offer_buttons rely on
    // a button's place among the children being its offer's index.
    _clear(_offers);
    // A copy: buying through an offer changes the profile's page.
    const std::vector<Profile::Offer> offers = profile.page(calling);
    for (size_t i = 0; i < offers.size(); ++i) {
        const Profile::Offer& entry = offers[i];
        // Being affordable only decides the price's colour. An offer that is too dear still gets
        // its press connected below, so that Profile::buy can refuse it and _buy can show the
        // reason.
        Button* offer = _offer(entry.boon, entry.cost, entry.bought, points >= entry.cost);
        _offers->add_child(offer);
        auto index = static_cast<int>(i);
        if (!entry.bought) offer->pressed.connect([this, index] { _buy(index); }, this);
        if (_page_turned) {
            // The new page deals itself in, one offer after another.
            offer->set_pivot_offset(NODE_SIZE * 0.5f);
            offer->set_scale(Vector2(0.8f, 0.8f));
            // Starts fully transparent, since the tweens below wait out their delay before they
            // change anything and the button would otherwise be seen at rest first.
            offer->set_modulate(Color(1, 1, 1, 0));
            std::shared_ptr<Tween> tween =
                offer->create_tween()->set_pause_mode(Tween::TWEEN_PAUSE_PROCESS)->set_parallel(true);
            // Offer 0 starts after 0.25 s and each next one 0.06 s later, so the twelfth, index
            // 11, starts at 0.25 + 0.66 = 0.91 s.
            double delay = 0.25 + 0.06 * static_cast<double>(i);
            tween->tween_property(offer, "modulate", Color(1, 1, 1, 1), 0.3)->set_delay(delay);
            tween->tween_property(offer, "scale", Vector2(1, 1), 0.35)
                ->set_delay(delay)
                ->set_trans(Tween::TRANS_BACK)
                ->set_ease(Tween::EASE_OUT);
        } else if (index == _flash_index) {
            // The offer just bought swells and glows in its rarity's colour, then settles.
            Color rarity = Boons::color(entry.boon);
            offer->set_pivot_offset(NODE_SIZE * 0.5f);
            offer->set_scale(Vector2(1.22f, 1.22f));
            // Modulate multiplies the button's colours, so doubling the rarity's channels lets
            // them pass 1 and brighten the button instead of merely tinting it.
            offer->set_modulate(Color(rarity.r * 2.0f, rarity.g * 2.0f, rarity.b * 2.0f, 1.0f));
            std::shared_ptr<Tween> tween =
                offer->create_tween()->set_pause_mode(Tween::TWEEN_PAUSE_PROCESS)->set_parallel(true);
            tween->tween_property(offer, "scale", Vector2(1, 1), 0.4)
                ->set_trans(Tween::TRANS_BACK)
                ->set_ease(Tween::EASE_OUT);
            tween->tween_property(offer, "modulate", Color(1, 1, 1, 1), 0.6);
        }
    }
    // Both flags last for one rebuild. Left set, they would replay the animation on the next
    // profile change, even one that has nothing to do with a purchase.
    _flash_index = -1;
    _page_turned = false;
}

// Builds one offer's button without a parent. The caller adds it to the grid and connects the
// purchase, because only the caller knows the index; hover and focus are wired here.
Button* CallingScreen::_offer(const StringName& boon, int64_t cost, bool bought, bool affordable) {
    auto* button = new Button();
    button->set_custom_minimum_size(NODE_SIZE);
    button->set_default_cursor_shape(CURSOR_POINTING_HAND);
    button->set_meta(StringName("boon"), boon);
    Color rarity = Boons::color(boon);
    // A bought offer wears one dark style in all five states and is disabled, so hovering cannot
    // light it up. An open one shares a lit style between hover, focus and pressed.
    if (bought) {
        auto spent = UiStyle::panel(Color(0.015f, 0.015f, 0.02f, 1.0f), Color(1, 1, 1, 0.07f), 6);
        spent->set_border_width_all(2);
        for (const char* state : {"normal", "hover", "focus", "pressed", "disabled"})
            button->add_theme_stylebox_override(state, spent);
        button->set_disabled(true);
    } else {
        auto idle = UiStyle::panel(Color(0.04f, 0.045f, 0.055f, 0.95f), rarity.with_alpha(0.55f), 6);
        idle->set_border_width_all(2);
        auto lit = UiStyle::panel(rarity.with_alpha(0.22f), WARM_WHITE, 6);
        lit->set_border_width_all(2);
        button->add_theme_stylebox_override("normal", idle);
        for (const char* state : {"hover", "focus", "pressed"}) button->add_theme_stylebox_override(state, lit);
    }

    auto* content = new VBoxContainer();
    content->add_theme_constant_override("separation", 1);
    content->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    // The content covers the button's face, so it and the icon and labels within it ignore the
    // mouse. Otherwise they would take the hover and the press meant for the button.
    content->set_mouse_filter(MOUSE_FILTER_IGNORE);
    button->add_child(content);
    content->set_anchors_and_offsets_preset(PRESET_FULL_RECT, 4);
    TextureRect* icon = UiStyle::icon(ResourceLoader::load<Texture2D>(Boons::icon(boon)), 32);
    icon->set_mouse_filter(MOUSE_FILTER_IGNORE);
    icon->set_h_size_flags(SIZE_SHRINK_CENTER);
    if (bought) icon->set_modulate(Color(0.08f, 0.08f, 0.08f));
    content->add_child(icon);
    Label* title = centred(UiStyle::label(Boons::title(boon), 11, UiStyle::TEXT.with_alpha(bought ? 0.18f : 1.0f)));
    // Clipping, with a fixed minimum width of 132 - 10 = 122, keeps a long title from stretching
    // its cell and the grid's column.
    title->set_clip_text(true);
    title->set_custom_minimum_size(Vector2(NODE_SIZE.x - 10.0f, 0.0f));
    content->add_child(title);
    Label* kind = centred(UiStyle::label(Boons::kind_text(boon), 9, rarity));
    kind->set_visible(!bought);
    content->add_child(kind);
    if (!bought)
        content->add_child(
            centred(UiStyle::label(price_text(cost), 10, affordable ? PRESTIGE_GOLD : UiStyle::DANGER)));

    // Hovering only takes the focus, and the focus signal below writes the description, so mouse
    // and keyboard share one path. The handler holds a reference that it checks on use instead of
    // a bare pointer.
    ObjectRef<Button> ref(button);
    button->mouse_entered.connect(
        [ref] {
            if (Button* b = ref.get()) b->grab_focus();
        },
        button);
    // Captures copies of the boon, cost and state, because the handler outlives the list of offers
    // that _refresh_pass read them from.
    button->focus_entered.connect(
        [this, boon, cost, bought] {
            _describe(boon, bought ? String("Bought: it is in the stash.")
                                   : fmt::format("Costs {} point{}.", cost, cost == 1 ? "" : "s"));
        },
        button);
    return button;
}

// Runs a purchase from press to celebration: find the offer, let the profile accept or refuse it,
// then set the flags for the coming rebuild and, if the page is now complete, turn it. A missing
// profile or an index outside the page ends it silently.
void CallingScreen::_buy(int index) {
    Profile* profile = _profile();
    if (!profile) return;
    std::vector<Profile::Offer>& page = profile->page(calling);
    if (index < 0 || index >= static_cast<int>(page.size())) return;
    // A copy, since the name is still needed after buy has changed the profile, whether for the
    // refusal, the burst's colour or the flourish.
    const StringName boon = page[static_cast<size_t>(index)].boon;
    std::vector<Button*> shown = offer_buttons();
    // Measured before buying, while the pressed button is still in the grid. If no button has this
    // index, the burst falls back to the middle of the hall.
    Vector2 at = index < static_cast<int>(shown.size()) ? screen_centre(shown[static_cast<size_t>(index)])
                                                       : screen_centre(this);
    String refusal = profile->buy(calling, index);
    // An empty string means the purchase went through; any other text is the reason shown to the
    // player, and neither flag is set.
    if (!refusal.empty()) {
        Sfx::play_ui(DENY, this, -6.0);
        _describe(boon, refusal);
        return;
    }
    // The profile has spent, marked, stashed and saved; its change rebuilds the hall at the end of this
    // frame, which reads the flags set here.
    Sfx::play_ui(UNLOCK, this, -3.0, 1.0 + 0.04 * index);
    if (_fx) _fx->purchase(at, Boons::color(boon));
    _flash_index = index;
    if (!profile->page_complete(calling)) {
        _show_flourish(fmt::format("{} added to the stash", Boons::title(boon)));
        return;
    }
    bool rose = profile->turn_page(calling);
    profile->page(calling);
    _page_turned = true;
    // The index belonged to the page just finished. The rebuild deals in the new page, where the
    // same index is a different offer.
    _flash_index = -1;
    int64_t prestige = profile->prestige(calling);
    _show_flourish(rose ? fmt::format("PRESTIGE {}", prestige)
                        : fmt::format("Next page: {}", profile->page_number(calling) + 1));
    // A prestige has its own celebration, which plays the PAGE cue itself. Returning here keeps
    // that cue from sounding twice and the page banner from covering the prestige.
    if (rose) {
        _celebrate_prestige(prestige);
        return;
    }
    Sfx::play_ui(PAGE, this, -2.0);
    if (_fx) _fx->banner("PAGE COMPLETE", PRESTIGE_GOLD, 40, 1.4, -40.0);
}

// Expects the level already reached. With TIER_EVERY at 5, levels 5 and 10 take the tier branch
// with its two cues, while 7 gets the plain prestige.
void CallingScreen::_celebrate_prestige(int64_t level) {
    Color tint = Items::prestige_tint(level);
    Vector2 crown = screen_centre(_crown);
    Sfx::play_ui(PAGE, this, -2.0);
    UiStyle::pulse(_card_frame, Color(1.3f, 1.15f, 0.8f), 1.06f);
    if (level % TIER_EVERY == 0) {
        Sfx::play_ui(UNLOCK, this, 2.0, 0.6);
        Sfx::play_ui(EQUIP, this, 0.0, 0.5);
        if (_fx) _fx->tier(crown, tint, level);
    } else {
        Sfx::play_ui(UNLOCK, this, 0.0, 0.8);
        if (_fx) _fx->prestige(crown, tint, level);
    }
}

// Shows the line at once, holds it for 1.6 s and fades it over 0.8 s. The old tween has to be
// killed, or its fade would pull the alpha down during the new text's hold.
void CallingScreen::_show_flourish(const String& text) {
    _flourish->set_text(text);
    _flourish->set_modulate(Color(1, 1, 1, 1));
    // A purchase close on the last one's heels starts the moment afresh.
    if (_flourish_fade) _flourish_fade->kill();
    _flourish_fade = _flourish->create_tween()->set_pause_mode(Tween::TWEEN_PAUSE_PROCESS);
    _flourish_fade->tween_interval(FLOURISH_HOLD);
    _flourish_fade->tween_property(_flourish, "modulate", Color(1, 1, 1, 0), FLOURISH_FADE);
}

// Gives the buttons in child order, bought ones included, so a position in the result equals the
// offer's index in the profile's page.
std::vector<Button*> CallingScreen::offer_buttons() const {
    std::vector<Button*> out;
    for (Node* child : _offers->get_children())
        if (auto* b = object_cast<Button>(child)) out.push_back(b);
    return out;
}
