// What the lobby page shows, read again from the session, its online client and the profile on every
// refresh: which controls show and take input, the room code, the ready and begin buttons, and one
// portrait card per member of the roster.

#include <fmt/format.h>

#include "engine/core/text.h"
#include "engine/io/resource_loader.h"
#include "engine/render/atlas_texture.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/spin_box.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "game/network/lobby_panel.h"
#include "game/network/online_lobby.h"
#include "game/network/session.h"
#include "game/ui/calling_screen.h"
#include "game/ui/ui_style.h"

namespace {

// Keys of a member's record in the session's roster. They must match the keys the session writes,
// or the cards fall back to their defaults.
const Variant NAME("name");
const Variant ROLE("role");
const Variant READY("ready");
const Variant PRESTIGE("prestige");
const String READY_TEXT{"READY TO BEGIN"};
const String WAITING_TEXT{"READY  /  WAITING FOR THE HOST  (CANCEL)"};
// A room code of twice this length is shown in two halves: "ABCDEFGHIJ" reads "ABCDE-FGHIJ".
constexpr size_t CODE_HALF = 5;
constexpr float BAND_HEIGHT = 50.0f;
constexpr float COIN_SIZE = 20.0f;

// A peer missing from the roster, an entry that is no dictionary and a record without the flag all
// count as not ready.
bool ready_of(const Dictionary& roster, int64_t peer) {
    const Variant* member = roster.find(Variant(peer));
    const Dictionary* record = member ? member->get_if<Dictionary>() : nullptr;
    return record && record->get(READY, false).to_bool();
}

// A card is only 100 wide, so a long name is cut with an ellipsis instead of widening the card or
// running over its edge.
Label* band_line(const String& text, int size, Color color) {
    Label* line = UiStyle::label(text, size, color);
    line->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    line->set_clip_text(true);
    line->set_text_overrun_behavior(Label::OVERRUN_TRIM_ELLIPSIS);
    return line;
}

}  // namespace

// Safe to call at any time and as often as needed: it does nothing before the controls exist, and
// it copes with a missing session or online client by showing their empty state.
void LobbyPanel::refresh() {
    if (!_built) return;
    Session* session = _session();
    const OnlineLobby* online = session ? session->online : nullptr;
    const bool locked = _locked();
    const bool in_room = _mode() == ONLINE;
    const bool client = session && session->is_client();
    const bool active = session && session->active;
    const String code = online ? online->code : String();

    host_button->set_disabled(locked);
    join_button->set_disabled(locked);
    host_button->set_text(in_room ? "Host online game" : "Host LAN game");
    join_button->set_text(in_room ? "Join with room code" : "Join address");

    mode->set_disabled(locked);
    role->set_disabled(locked);
    difficulty->set_disabled(locked);
    for (LineEdit* edit : {nickname, address, room_code}) edit->set_editable(!locked);
    port->set_editable(!locked);

    // A live code always takes over the field. The last room is offered only while the page is
    // unlocked and the field is empty, so it never replaces what the player has typed.
    if (in_room && !code.empty())
        room_code->set_text(code);
    else if (in_room && !locked && room_code->get_text().empty() && session)
        room_code->set_text(session->last_room);

    // Whoever is not a client sees the code as a large banner in place of the input field. A
    // client keeps the field, which is locked but shows the code it joined with.
    const bool banner = in_room && !code.empty() && !client;
    code_label->set_visible(banner);
    code_label->set_text(code.size() == 2 * CODE_HALF
                             ? Text::format("ROOM CODE  %s-%s", code.substr(0, CODE_HALF), code.substr(CODE_HALF))
                             : String());
    room_code->set_visible(in_room && !banner);
    address->set_visible(!in_room);
    port_row->set_visible(!in_room);

    copy_button->tooltip_text = in_room ? "Copy room code" : "Copy invite address";
    // In direct mode there is always an address to copy; online the button waits until a code
    // exists.
    copy_button->set_visible(!in_room || !code.empty());
    copy_button->set_disabled(false);

    const bool own_ready = session && ready_of(session->roster, session->local_peer());
    // The session can be used without a check here because client is true only when there is one.
    // A guest gets the button once the roster holds someone; a host never does.
    ready_button->set_visible(client && !session->roster.empty());
    ready_button->set_disabled(online && online->busy);
    ready_button->set_text(own_ready ? WAITING_TEXT : READY_TEXT);
    // The waiting text is much longer than the ready text, so it is set at size 13 instead of 17.
    ready_button->add_theme_font_size_override("font_size", UiStyle::text_size(own_ready ? 13 : 17));

    // Only the host of an active session sees the begin button, and can_start() decides whether it
    // may be pressed.
    start_button->set_visible(active && !client);
    start_button->set_disabled(!(session && session->can_start()));

    roster_count->set_visible(active);
    roster->set_visible(active);
    roster_count->set_text(
        Text::format("%d / %d players", session ? session->roster.size() : int64_t(0), Session::LIMIT));

    // The loop walks a copy, because remove_child() changes the list of children. Each old card
    // leaves the roster at once and is freed later, so old and new cards never stand side by side.
    for (Node* card : std::vector<Node*>(roster->get_children().begin(), roster->get_children().end())) {
        roster->remove_child(card);
        card->queue_free();
    }
    // Cards follow the order of the roster; an entry that is no dictionary gets none, though the
    // count above still includes it.
    if (session)
        for (int64_t i = 0; i < session->roster.size(); ++i)
            if (const Dictionary* member = session->roster.value_at(i).get_if<Dictionary>())
                roster->add_child(_member_card(session->roster.key_at(i).to_int(), *member));

    // This replaces any message _say() left, so a text that must outlast a refresh belongs in the
    // session's status.
    status->set_text(session ? session->status : String());
}

void LobbyPanel::toggle_ready() {
    Session* session = _session();
    // Flips the flag held in the roster, not one kept by the panel. The button's text follows when
    // the session next reports a change and refresh() runs.
    if (session) session->set_ready(!ready_of(session->roster, session->local_peer()));
}

// Builds one card without a parent; refresh() adds it to the roster. Missing fields fall back to
// an empty name, not ready and no prestige.
Control* LobbyPanel::_member_card(int64_t peer, const Dictionary& member) const {
    const bool host = peer == Session::HOST_PEER;
    const bool ready = member.get(READY, false).to_bool();
    // Being host comes before being ready: the host's edge is gold whatever its flag says, a ready
    // guest's is the "good" colour and any other's is faint. The last line of the band picks its
    // word in the same order and uses the same colour.
    const Color edge = host ? PRESTIGE_GOLD : ready ? UiStyle::GOOD : UiStyle::TEXT.with_alpha(0.3f);
    const StringName calling = PlayerClass::canonical(member.get(ROLE, StringName()).to_string_name());

    auto* card = new PanelContainer();
    card->set_name("MemberCard");
    card->set_custom_minimum_size(CARD_SIZE);
    card->set_clip_contents(true);
    std::shared_ptr<StyleBoxFlat> frame = UiStyle::panel(Color(0.03f, 0.03f, 0.04f, 0.95f), edge, 4);
    frame->set_border_width_all(2);
    frame->set_content_margin_all(2);
    card->add_theme_stylebox_override("panel", frame);

    // The panel container lays out its direct child, so a plain control goes in between; the
    // portrait, the band and the coin can then overlap inside it, each placed by its own anchors.
    auto* picture = new Control();
    picture->set_clip_contents(true);
    picture->set_mouse_filter(MOUSE_FILTER_IGNORE);
    card->add_child(picture);
    const auto& cards = CallingScreen::CARDS();
    // A calling without a card entry, or a sheet that fails to load, leaves the picture bare; the
    // name, calling and state are still shown.
    if (auto entry = cards.find(calling); entry != cards.end()) {
        if (auto sheet = ResourceLoader::load<Texture2D>(entry->second.sheet)) {
            auto* portrait = new TextureRect();
            portrait->set_name("Portrait");
            portrait->set_expand_mode(TextureRect::EXPAND_IGNORE_SIZE);
            portrait->stretch_mode = TextureRect::STRETCH_KEEP_ASPECT_COVERED;
            portrait->set_texture(std::make_shared<AtlasTexture>(sheet, entry->second.region));
            portrait->set_mouse_filter(MOUSE_FILTER_IGNORE);
            picture->add_child(portrait);
            portrait->set_anchors_and_offsets_preset(PRESET_FULL_RECT);
        }
    }

    auto* band = new ColorRect(Color(0.0f, 0.0f, 0.0f, 0.7f));
    band->set_mouse_filter(MOUSE_FILTER_IGNORE);
    picture->add_child(band);
    band->set_anchors_and_offsets_preset(PRESET_BOTTOM_WIDE);
    // The band is anchored to the bottom edge, so a top offset of -50 makes it cover the lowest 50
    // units of the picture.
    band->set_offset(SIDE_TOP, -BAND_HEIGHT);
    auto* lines = new VBoxContainer();
    lines->add_theme_constant_override("separation", 0);
    band->add_child(lines);
    lines->set_anchors_and_offsets_preset(PRESET_FULL_RECT, 3);
    lines->add_child(band_line(member.get(NAME, String()).to_string(), 13, UiStyle::TEXT));
    lines->add_child(band_line(PlayerClass::title(calling), 11, UiStyle::MUTED));
    lines->add_child(band_line(host ? "Host" : ready ? "Ready" : "Preparing", 11, edge));

    // The value comes from a member's record, so it passes through clean_prestige() before it
    // picks an icon or is printed. At 0 no coin row is made at all.
    const int64_t prestige = Session::clean_prestige(member.get(PRESTIGE, int64_t(0)));
    if (prestige > 0) {
        auto* coin_row = new HBoxContainer();
        coin_row->set_name("Prestige");
        coin_row->add_theme_constant_override("separation", 2);
        coin_row->set_mouse_filter(MOUSE_FILTER_IGNORE);
        picture->add_child(coin_row);
        coin_row->set_anchors_and_offsets_preset(PRESET_TOP_LEFT, 3);
        coin_row->add_child(UiStyle::icon(ResourceLoader::load<Texture2D>(Items::prestige_icon(prestige)), COIN_SIZE));
        coin_row->add_child(UiStyle::label(fmt::format("{}", prestige), 13, PRESTIGE_GOLD));
    }
    return card;
}
