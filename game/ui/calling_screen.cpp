/*
 * Shows one calling at a time: its portrait and name field, its record, its loadout and stash of
 * boons, the pass column, and the buttons that start or resume a run. The widgets are built once,
 * on first entering the tree; after that show_calling picks the calling and _refresh redraws it
 * from the Profile. Clicking a boon changes the Profile, whose changed signal queues a deferred
 * _refresh, so the Profile holds the state and the widgets are a view of it. Save and session
 * state is read separately, in refresh_save. The footer's choices leave as signals for the owner
 * to act on.
 */
#include "game/ui/calling_screen.h"

#include <fmt/format.h>

#include "engine/io/resource_loader.h"
#include "engine/render/atlas_texture.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "game/audio/sfx.h"
#include "game/fx/pass_fx.h"
#include "game/items/boons.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "game/network/session.h"
#include "game/services/profile.h"
#include "game/services/services.h"
#include "game/ui/ui_style.h"
#include "game/world/save_game.h"

QCLASS_IMPL(CallingScreen)

namespace {
const StringName CLICK{"click"};
}  // namespace

// Built on the first call rather than during static initialisation, because the keys are copied
// from PlayerClass. The rectangle is x, y, width and height of one scene in the sheet: Rect2(394,
// 10, 358, 432) spans x 394 to 752. The proportions differ a little between entries, which the
// portrait's covering stretch mode absorbs.
const std::map<StringName, CallingScreen::Card>& CallingScreen::CARDS() {
    static const std::map<StringName, Card> cards = {
        {PlayerClass::RANGER,
         {"assets/ranger-reskin/Art/Dark_Fantasy/Woodland_Ranger__Mood_Cards_8_Scenes_Dark_Fantasy_v1.png",
          Rect2(394, 10, 358, 432)}},
        {PlayerClass::ENGINEER,
         {"assets/engineer/Art/Dwarven_Hammer_Engineer__Mood_Cards_8_Scenes_v3.png",
          Rect2(782, 16, 358, 420)}},
        {PlayerClass::CLERIC,
         {"assets/cleric/Art/A_centered_full-body_chibi_pixel-art_young_golden__Mood_Cards_8_Scenes_v1.png",
          Rect2(12, 12, 362, 434)}},
        {PlayerClass::BERSERKER,
         {"assets/berzerker/Art/Battle_Axemaiden__Mood_Cards_8_Scenes_v2.png", Rect2(396, 52, 358, 446)}},
        {PlayerClass::WILD_KNIGHT,
         {"assets/paladin/Art/Female_Paladin__Mood_Cards_8_Scenes_v1.png", Rect2(14, 522, 358, 432)}},
        {PlayerClass::SWORD_SLINGER,
         {"assets/Orlisk/Art/Young_Swordswoman__Mood_Cards_8_Scenes_Dark_Fantasy_v1.png",
          Rect2(394, 8, 358, 432)}},
    };
    return cards;
}

// The rows appear in this order. Each key must match a name in record_value exactly, since a key
// with no match shows 0 rather than failing.
const std::array<CallingScreen::RecordRow, 8> CallingScreen::RECORD = {{
    {"games", "Expeditions"},
    {"wins", "Reached aubrel"},
    {"nights", "Nights survived"},
    {"best_night", "Most nights in one"},
    {"kills", "Creatures slain"},
    {"nightmares", "Nightmares defeated"},
    {"best_level", "Highest level"},
    {"earned", "Survival points earned"},
}};

// Sets up just the container itself. The widgets wait for _enter_tree, because finding the Profile
// takes a tree.
CallingScreen::CallingScreen() {
    set_name("CallingScreen");
    set_custom_minimum_size(Vector2(HALL_WIDTH, HALL_HEIGHT));
    add_theme_constant_override("separation", 10);
}

// Looked up afresh on each call and not kept, so callers test the result for null before using it.
Profile* CallingScreen::_profile() const {
    return Services::profile(get_tree());
}

// A node can enter the tree more than once. The _built test keeps a second entry from adding the
// widgets again and from connecting to the profile's changed signal twice. show_calling comes last
// because it fills widgets that _build creates.
void CallingScreen::_enter_tree() {
    VBoxContainer::_enter_tree();
    if (_built) return;
    _build();
    if (Profile* profile = _profile()) profile->changed.connect([this] { _queue_refresh(); }, this);
    _fx = PassFx::attach(this);
    show_calling(calling);
}

// Shared by the tabs and most footer buttons. The click cue plays before the action runs, so it is
// heard whatever the action goes on to do.
Button* CallingScreen::_plain(Control* parent, const String& text, std::function<void()> action) {
    Button* button = UiStyle::button(text, 15);
    button->set_custom_minimum_size(Vector2(FOOTER_BUTTON_WIDTH, 0));
    button->pressed.connect(
        [this, action = std::move(action)] {
            Sfx::play_ui(CLICK, this, -4.0);
            action();
        },
        this);
    parent->add_child(button);
    return button;
}

void CallingScreen::_build() {
    _built = true;
    auto* tabs = new HBoxContainer();
    tabs->set_name("Tabs");
    tabs->add_theme_constant_override("separation", 8);
    tabs->set_h_size_flags(SIZE_SHRINK_CENTER);
    add_child(tabs);
    for (const StringName& id : PlayerClass::ORDER) {
        String title = PlayerClass::title(id);
        // toupper is undefined for negative values, so the byte goes through unsigned char first.
        // It works byte by byte: in the default C locale plain ASCII letters change and the bytes
        // of multi-byte characters stay as they are.
        for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        _tabs[id] = _plain(tabs, title, [this, id] { show_calling(id); });
        // Replaces the footer width that _plain has just set.
        _tabs[id]->set_custom_minimum_size(Vector2(TAB_WIDTH, 0));
    }

    auto* body = new HBoxContainer();
    body->set_name("Body");
    body->set_custom_minimum_size(Vector2(0, BODY_HEIGHT));
    body->add_theme_constant_override("separation", 18);
    add_child(body);
    _build_card(body);
    _build_middle(body);
    auto* pass = new VBoxContainer();
    pass->set_name("Pass");
    pass->set_h_size_flags(SIZE_EXPAND_FILL);
    _build_pass(pass);
    body->add_child(pass);

    _build_footer();
}

void CallingScreen::_build_card(HBoxContainer* body) {
    auto* column = new VBoxContainer();
    column->set_name("Portrait");
    column->add_theme_constant_override("separation", 6);
    body->add_child(column);

    _card_frame = new PanelContainer();
    _card_frame->set_clip_contents(true);
    column->add_child(_card_frame);
    auto* picture = new Control();
    picture->set_custom_minimum_size(Vector2(CARD_WIDTH, CARD_HEIGHT));
    picture->set_clip_contents(true);
    _card_frame->add_child(picture);
    _portrait = new TextureRect();
    // Lets the portrait take its size from the frame. Otherwise the texture's own size could push
    // the card wider or taller when the calling changes.
    _portrait->set_expand_mode(TextureRect::EXPAND_IGNORE_SIZE);
    _portrait->stretch_mode = TextureRect::STRETCH_KEEP_ASPECT_COVERED;
    picture->add_child(_portrait);
    _portrait->set_anchors_and_offsets_preset(PRESET_FULL_RECT);
    // The band over the portrait's foot that carries its name.
    auto* band = new ColorRect(Color(0.0f, 0.0f, 0.0f, 0.62f));
    picture->add_child(band);
    band->set_anchors_and_offsets_preset(PRESET_BOTTOM_WIDE);
    // The preset pins the band to the bottom edge, so a top offset of -58 makes it 58 units high.
    band->set_offset(SIDE_TOP, -58);
    auto* band_text = new VBoxContainer();
    band_text->add_theme_constant_override("separation", 0);
    band->add_child(band_text);
    band_text->set_anchors_and_offsets_preset(PRESET_FULL_RECT, 6);
    _card_title = UiStyle::label("", 24);
    _prestige_line = UiStyle::label("", 13, UiStyle::MUTED);
    band_text->add_child(_card_title);
    band_text->add_child(_prestige_line);
    // Added after the portrait and band so that it draws over them. _refresh_card hides it while
    // prestige is 0.
    _crown = new PanelContainer();
    _crown->set_custom_minimum_size(Vector2(64, 64));
    picture->add_child(_crown);
    _crown->set_anchors_and_offsets_preset(PRESET_CENTER_TOP);
    _coin = UiStyle::icon(nullptr, 52);
    _crown->add_child(_coin);

    column->add_child(UiStyle::label("Name", 13, UiStyle::MUTED));
    _name = new LineEdit();
    _name->set_max_length(Profile::NAME_LIMIT);
    _name->placeholder_text = "Your name";
    _name->release_focus_on_submit = true;
    _name->text_changed.connect(
        [this](const String& text) {
            // Typing names the player at once, but only Enter or leaving the field saves it.
            if (Profile* profile = _profile()) profile->display_name = Profile::clean_name(text);
        },
        this);
    // Enter also releases the focus, so one press can reach _commit_name through both of these
    // connections.
    _name->text_submitted.connect([this](const String&) { _commit_name(); }, this);
    _name->focus_exited.connect([this] { _commit_name(); }, this);
    column->add_child(_name);
}

void CallingScreen::_commit_name() {
    if (Profile* profile = _profile()) profile->set_display_name(_name->get_text());
}

void CallingScreen::_build_middle(HBoxContainer* body) {
    auto* column = new VBoxContainer();
    column->set_name("Middle");
    column->set_custom_minimum_size(Vector2(360, 0));
    column->add_theme_constant_override("separation", 8);
    body->add_child(column);

    column->add_child(UiStyle::label("RECORD", 17));
    auto* record_panel = new PanelContainer();
    record_panel->add_theme_stylebox_override("panel", UiStyle::panel());
    column->add_child(record_panel);
    // Left empty here, like the loadout and stash containers below. The _refresh_ methods fill
    // them and replace their contents on each redraw, so nothing permanent belongs inside them.
    _record = new GridContainer();
    _record->set_columns(2);
    record_panel->add_child(_record);

    column->add_child(UiStyle::label("NEXT EXPEDITION", 17));
    auto* note = UiStyle::label(
        fmt::format(
            "Choose up to {} perks or offerings to bring. They are used up when the expedition begins.",
            Boons::LOADOUT),
        13, UiStyle::MUTED);
    note->set_autowrap_mode(Label::AUTOWRAP_WORD);
    column->add_child(note);
    _loadout = new HBoxContainer();
    _loadout->add_theme_constant_override("separation", 8);
    column->add_child(_loadout);

    column->add_child(UiStyle::label("STASH", 17));
    _stash = new GridContainer();
    _stash->set_columns(5);
    column->add_child(_stash);
    auto* pager = new HBoxContainer();
    pager->add_theme_constant_override("separation", 10);
    column->add_child(pager);
    // The arrows turn the stash only: no cue, no rebuild of the rest.
    _previous = UiStyle::button("\u2039", 15);
    _previous->pressed.connect(
        [this] {
            // May step below the first page, just as the other arrow may step past the last.
            // _refresh_stash clamps the number before using it and then disables the arrow that
            // has nowhere to go.
            --_stash_page;
            if (Profile* p = _profile()) {
                _refresh_loadout(*p);
                _refresh_stash(*p);
            }
        },
        this);
    pager->add_child(_previous);
    _pager_text = UiStyle::label("", 13);
    pager->add_child(_pager_text);
    _next = UiStyle::button("\u203a", 15);
    _next->pressed.connect(
        [this] {
            ++_stash_page;
            if (Profile* p = _profile()) {
                _refresh_loadout(*p);
                _refresh_stash(*p);
            }
        },
        this);
    pager->add_child(_next);
    _stash_note = UiStyle::label("", 13, UiStyle::MUTED);
    _stash_note->set_autowrap_mode(Label::AUTOWRAP_WORD);
    column->add_child(_stash_note);
}

// Back, Continue and Play online share _plain's click cue. The begin button is made by hand
// because it has a different style and plays its own cue. It reads calling when pressed, so it
// sends the calling on show at that moment.
void CallingScreen::_build_footer() {
    auto* footer = new HBoxContainer();
    footer->set_name("Footer");
    footer->add_theme_constant_override("separation", 10);
    add_child(footer);
    _plain(footer, "Back", [this] { back.emit(); });
    auto* spacer = new Control();
    spacer->set_h_size_flags(SIZE_EXPAND_FILL);
    footer->add_child(spacer);
    _continue = _plain(footer, "Continue", [this] { continue_run.emit(); });
    _plain(footer, "Play online", [this] { play_online.emit(); });
    _begin_button = UiStyle::primary_button("BEGIN EXPEDITION");
    _begin_button->pressed.connect(
        [this] {
            Sfx::play_ui(StringName("unlock"), this, -4.0, 0.9);
            begin.emit(calling);
        },
        this);
    footer->add_child(_begin_button);
}

// Matches the id as given, without the canonical step that show_calling applies, and returns null
// for an id that has no tab.
Button* CallingScreen::get_tab(const StringName& id) const {
    auto it = _tabs.find(id);
    return it == _tabs.end() ? nullptr : it->second;
}

// The id is made canonical first, because the card lookup, the tab highlight and the match against
// the save all compare with calling. A calling with no entry in CARDS keeps the previous portrait,
// while a sheet that loads as null clears it.
void CallingScreen::show_calling(const StringName& id) {
    calling = PlayerClass::canonical(id);
    auto card = CARDS().find(calling);
    if (card != CARDS().end() && _portrait) {
        std::shared_ptr<Texture2D> sheet = ResourceLoader::load<Texture2D>(card->second.sheet);
        _portrait->set_texture(sheet ? std::make_shared<AtlasTexture>(sheet, card->second.region) : nullptr);
    }
    Profile* profile = _profile();
    // Overwrites the field with the profile's name. Typing already stores the cleaned text there,
    // so a name not yet committed survives a change of tab.
    if (profile && _name) _name->set_text(profile->display_name);
    if (profile) profile->page(calling);
    _refresh();
    refresh_save();
}

// Offers Continue when no session is active and the save's role is the calling on show, so
// switching tabs can show or hide the button. _refresh does not call this, so whoever changes the
// save or session while the screen is up has to call it.
void CallingScreen::refresh_save() {
    if (!_built) return;
    const Session* session = Services::session(get_tree());
    bool active = session && session->active;
    bool offered = false;
    if (!active && SaveGame::has_save()) {
        Dictionary summary = SaveGame::summary();
        offered = PlayerClass::canonical(summary.get("role").to_string_name()) == calling;
        // The aubrel flag wins over the night number. With it set the button reads "Continue
        // (Aubrel)"; without it, night 7 gives "Continue (Night 7)", and a summary with no night
        // counts as night 1.
        String when = summary.get("aubrel", false).to_bool()
                          ? String("Aubrel")
                          : fmt::format("Night {}", summary.get("night", 1).to_int());
        _continue->set_text(fmt::format("Continue ({})", when));
    }
    _continue->set_visible(offered);
    _begin_button->set_disabled(active);
}

// Folds a burst of profile changes into one redraw: the first sets _pending and the rest return at
// once. Deferring also matters when the change comes from a boon button's own press, since
// _refresh removes that button from the tree. The ObjectRef is checked at call time in case the
// screen has gone by then.
void CallingScreen::_queue_refresh() {
    if (_pending) return;
    _pending = true;
    ObjectRef<CallingScreen> self(this);
    call_deferred([self] {
        if (CallingScreen* hall = self.get()) hall->_refresh();
    });
}

void CallingScreen::_refresh() {
    // Cleared before the early return. If it stayed set after a skipped redraw, _queue_refresh
    // would ignore later changes.
    _pending = false;
    Profile* profile = _profile();
    if (!is_inside_tree() || !_built || !profile) return;
    ++_refreshes;
    for (const auto& [id, tab] : _tabs)
        tab->set_modulate(id == calling ? Color(1, 1, 1) : Color(0.75f, 0.75f, 0.75f));
    _refresh_card(*profile);
    _refresh_difficulty(*profile);
    _refresh_record(*profile);
    _refresh_loadout(*profile);
    _refresh_stash(*profile);
    _refresh_pass(*profile);
}

void CallingScreen::_refresh_card(Profile& profile) {
    int64_t prestige = profile.prestige(calling);
    String title = PlayerClass::title(calling);
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    _card_title->set_text(title);
    _prestige_line->set_text(fmt::format("{}  /  PRESTIGE {}", profile.display_name, prestige));
    Color tint = prestige > 0 ? Items::prestige_tint(prestige) : UiStyle::ACCENT.with_alpha(0.45f);
    auto frame = UiStyle::panel(Color(0.02f, 0.02f, 0.03f, 1.0f), tint, 6);
    frame->set_border_width_all(2);
    frame->set_content_margin_all(0);
    if (prestige > 0) {
        frame->shadow_color = tint.with_alpha(0.35f);
        // The glow grows with prestige up to a cap: prestige 1 gives 7, and 20 or more gives 26.
        // Taking the minimum in 64 bits before the cast keeps a huge prestige from being cut down
        // to a wrong int.
        frame->shadow_size = 6 + static_cast<int>(std::min<int64_t>(prestige, 20));
    } else {
        frame->shadow_size = 0;
    }
    _card_frame->add_theme_stylebox_override("panel", frame);
    _crown->set_visible(prestige > 0);
    // At prestige 0 the crown keeps its old ring and coin, which is harmless because it was hidden
    // just above.
    if (prestige > 0) {
        auto ring = UiStyle::panel(Color(0.05f, 0.04f, 0.03f, 0.95f), Items::prestige_tint(prestige), 32);
        ring->set_border_width_all(2);
        ring->shadow_color = tint.with_alpha(0.5f);
        ring->shadow_size = 6;
        _crown->add_theme_stylebox_override("panel", ring);
        _coin->set_texture(ResourceLoader::load<Texture2D>(Items::prestige_icon(prestige)));
    }
}

namespace {

int64_t record_value(const Profile::Record& r, const char* key) {
    const std::pair<const char*, int64_t> values[] = {
        {"games", r.games},           {"wins", r.wins},     {"nights", r.nights},
        {"best_night", r.best_night}, {"kills", r.kills},   {"nightmares", r.nightmares},
        {"best_level", r.best_level}, {"earned", r.earned},
    };
    for (const auto& [name, value] : values)
        if (std::string_view(name) == key) return value;
    return 0;
}

// A faint square that keeps a place in the loadout or the stash.
Control* empty_cell(float size, const String& text) {
    auto* cell = new PanelContainer();
    cell->set_custom_minimum_size(Vector2(size, size));
    cell->add_theme_stylebox_override("panel",
                                      UiStyle::panel(Color(1, 1, 1, 0.03f), Color(1, 1, 1, 0.08f), 4));
    if (!text.empty()) {
        Label* label = UiStyle::label(text, 11, UiStyle::MUTED);
        label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
        label->set_vertical_alignment(VERTICAL_ALIGNMENT_CENTER);
        cell->add_child(label);
    }
    return cell;
}

}  // namespace

// Empties a container before it is refilled. remove_child takes effect at once, so old and new
// cells never share the container, while queue_free puts off the deletion so that a button still
// handling its own signal is not destroyed under it.
void CallingScreen::_clear(Node* node) {
    // A copy: removing a child changes the list being walked.
    const std::vector<Node*> children = node->get_children();
    for (Node* child : children) {
        node->remove_child(child);
        child->queue_free();
    }
}

void CallingScreen::_refresh_record(Profile& profile) {
    _clear(_record);
    const Profile::Record& record = profile.calling(calling);
    // The grid has two columns, so each pass must add exactly two children, name then value, or
    // the following rows shift sideways.
    for (const RecordRow& row : RECORD) {
        Label* name = UiStyle::label(row.label, 13, UiStyle::MUTED);
        name->set_h_size_flags(SIZE_EXPAND_FILL);
        _record->add_child(name);
        Label* value = UiStyle::label(fmt::format("{}", record_value(record, row.key)), 13);
        value->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_RIGHT);
        _record->add_child(value);
    }
}

// Makes the clickable cell used by both loadout and stash; the caller connects its signals. An
// empty badge adds no tag. Hover, focus and pressed share one style box, so a change to it shows
// in all three states.
Button* CallingScreen::_boon_button(const StringName& boon, float size, const String& badge) {
    auto* button = new Button();
    button->set_custom_minimum_size(Vector2(size, size));
    button->set_default_cursor_shape(CURSOR_POINTING_HAND);
    Color rarity = Boons::color(boon);
    auto idle = UiStyle::panel(rarity.with_alpha(0.1f), rarity.with_alpha(0.7f), 4);
    auto lit = UiStyle::panel(rarity.with_alpha(0.1f), Color(1.0f, 0.94f, 0.8f), 4);
    button->add_theme_stylebox_override("normal", idle);
    for (const char* state : {"hover", "focus", "pressed"}) button->add_theme_stylebox_override(state, lit);
    // The 10 taken off matches the inset of 5 on each side set below: a 72 cell holds a 62 icon.
    TextureRect* icon = UiStyle::icon(ResourceLoader::load<Texture2D>(Boons::icon(boon)), size - 10.0f);
    // The icon covers most of the button, so it must ignore the mouse for hovers and clicks to
    // reach the button. The badge does the same.
    icon->set_mouse_filter(MOUSE_FILTER_IGNORE);
    button->add_child(icon);
    icon->set_anchors_and_offsets_preset(PRESET_FULL_RECT, 5);
    if (!badge.empty()) {
        Label* tag = UiStyle::label(badge, 11);
        tag->set_mouse_filter(MOUSE_FILTER_IGNORE);
        button->add_child(tag);
        tag->set_anchors_and_offsets_preset(PRESET_BOTTOM_RIGHT, 2);
    }
    return button;
}

// Writes to _detail without testing it, so that label has to exist before a cell can be hovered or
// refused. A boon with no row in Boons::DATA is shown without its effect text.
void CallingScreen::_describe(const StringName& boon, const String& note) {
    const Boons::BoonRecord* row = Boons::DATA.find(boon);
    _detail->set_text(fmt::format("{}  ({})  {}  {}", Boons::title(boon), Boons::kind_text(boon),
                                  row ? row->text : String(), note));
}

void CallingScreen::_refresh_loadout(Profile& profile) {
    _clear(_loadout);
    std::vector<StringName> loadout = profile.loadout(calling);
    // Always makes LOADOUT cells, with boons first and EMPTY squares after. With one boon
    // equipped, slot 0 is a button and the rest are placeholders.
    for (int i = 0; i < Boons::LOADOUT; ++i) {
        if (i >= static_cast<int>(loadout.size())) {
            _loadout->add_child(empty_cell(72, "EMPTY"));
            continue;
        }
        StringName boon = loadout[static_cast<size_t>(i)];
        const Boons::BoonRecord* row = Boons::DATA.find(boon);
        Button* slot = _boon_button(boon, 72, String());
        slot->set_meta(StringName("boon"), boon);
        slot->tooltip_text = fmt::format("{}\n{}\nClick to leave it in the stash.", Boons::title(boon),
                                         row ? row->text : String());
        slot->pressed.connect(
            [this, i] {
                Sfx::play_ui(CLICK, this, -6.0, 0.9);
                // The index is the boon's position in the loadout as it stood when this row was
                // built, so the row must be rebuilt after the loadout changes. The calling is read
                // at click time.
                if (Profile* p = _profile()) p->unequip(calling, i);
            },
            this);
        slot->mouse_entered.connect(
            [this, boon] { _describe(boon, "Bringing it. Click to leave it in the stash."); }, slot);
        _loadout->add_child(slot);
    }
}

void CallingScreen::_refresh_stash(Profile& profile) {
    _clear(_stash);
    std::vector<std::pair<StringName, int64_t>> owned;
    for (const Profile::StashEntry& entry : profile.calling(calling).stash) {
        int64_t spare = profile.spare(calling, entry.boon);
        // Boons with no spare copy are dropped before paging, so they take up neither a cell nor a
        // page.
        if (spare > 0) owned.emplace_back(entry.boon, spare);
    }
    // Rounds up, so a part-filled page counts. If STASH_PAGE were 10, 11 boons would give (11 + 9)
    // / 10 = 2 pages. An empty stash gives 0, raised to 1 so that the clamp below has a valid
    // range and the pager reads "1 / 1".
    int pages = std::max(1, static_cast<int>((owned.size() + STASH_PAGE - 1) / STASH_PAGE));
    // The kept page can be out of range after an arrow press, after the last boon on a page is
    // equipped, or after switching to a calling with fewer boons.
    _stash_page = std::clamp(_stash_page, 0, pages - 1);
    _pager_text->set_text(fmt::format("{} / {}", _stash_page + 1, pages));
    _previous->set_disabled(_stash_page == 0);
    _next->set_disabled(_stash_page == pages - 1);
    size_t from = static_cast<size_t>(_stash_page) * STASH_PAGE;
    int shown = 0;
    for (size_t i = from; i < owned.size() && shown < STASH_PAGE; ++i, ++shown) {
        StringName boon = owned[i].first;
        const Boons::BoonRecord* row = Boons::DATA.find(boon);
        Button* cell = _boon_button(boon, 44, fmt::format("x{}", owned[i].second));
        cell->set_meta(StringName("boon"), boon);
        cell->tooltip_text = fmt::format("{}\n{}", Boons::title(boon), row ? row->text : String());
        cell->pressed.connect(
            [this, boon] {
                Profile* p = _profile();
                if (!p) return;
                // Success needs no redraw here, because the profile's changed signal is what
                // brings one. A refusal leaves the cells as they are and explains itself through
                // the cue and the detail text.
                if (p->equip(calling, boon)) {
                    Sfx::play_ui(StringName("equip"), this, -6.0);
                } else {
                    Sfx::play_ui(StringName("deny"), this, -6.0);
                    _describe(boon, fmt::format("You can bring only {}. Click one above to leave it behind.",
                                                Boons::LOADOUT));
                }
            },
            this);
        cell->mouse_entered.connect(
            [this, boon] { _describe(boon, "In the stash. Click to bring it on the next expedition."); },
            cell);
        _stash->add_child(cell);
    }
    // Carries on from the count above, padding the page to STASH_PAGE cells so that the grid keeps
    // its size from page to page.
    for (; shown < STASH_PAGE; ++shown) _stash->add_child(empty_cell(44, String()));
    // After the clamp, a page's first index lies past the end just when owned is empty, so the
    // note stands for a stash with nothing spare, not for an empty page.
    bool any = from < owned.size();
    _stash_note->set_text(any ? String()
                              : "Nothing in the stash yet. Buy perks and offerings from the survival pass.");
}

// The EMPTY squares are panels, so the cast skips them. Boons fill the row from the front, so a
// button's position here is also its loadout index. The pointers last until the next refresh,
// which frees these buttons.
std::vector<Button*> CallingScreen::loadout_buttons() const {
    std::vector<Button*> out;
    for (Node* child : _loadout->get_children())
        if (auto* b = object_cast<Button>(child)) out.push_back(b);
    return out;
}

// Covers just the page on show, and the same lifetime applies: turning the page replaces these
// buttons too.
std::vector<Button*> CallingScreen::stash_buttons() const {
    std::vector<Button*> out;
    for (Node* child : _stash->get_children())
        if (auto* b = object_cast<Button>(child)) out.push_back(b);
    return out;
}
