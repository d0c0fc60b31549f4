// The co-op lobby page on real sessions over the in-process transport: the address and port taken apart,
// which controls show and take input in each state of a session, direct hosting from the loopback address,
// a blank room code, and the member cards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/atlas_texture.h"
#include "engine/render/clipboard.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/spin_box.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/items/player_class.h"
#include "game/network/lobby_panel.h"
#include "game/network/online_lobby.h"
#include "game/network/session.h"
#include "game/services/profile.h"
#include "game/services/services.h"
#include "game/services/settings.h"
#include "game/ui/calling_screen.h"
#include "game/ui/ui_style.h"
#include "tests/game/network/coop_fixture.h"
#include "tests/support/resource_root.h"

namespace {

// These tests put a lobby page into a peer's scene tree and work it from both ends. Some operate
// the page's controls and read what reached the session, settings, profile or clipboard; others
// change the session or profile directly and read what the page shows. Controls are operated by
// emitting their signals by hand, so the page's own handlers run as they would for a user. Where
// two peers are involved, a change on one side reaches the other only as the peers run, so the
// tests wait with run_until before reading the far side.
class LobbyPanelTest : public CoopTest {
protected:
    // A peer without a world whose tree shows one lobby page.
    LobbyPanel* page_of(Peer& peer) {
        // The root holds the page as its child from here on, and nothing in the tests deletes it;
        // the returned pointer is only for reaching its controls.
        auto* page = new LobbyPanel();
        peer.tree->get_root()->add_child(page);
        return page;
    }
    // Picking from a list takes two steps here: select sets the choice, and the emitted signal
    // runs whatever the page has tied to a user's pick.
    void direct(LobbyPanel* page) {
        page->mode->select(LobbyPanel::DIRECT);
        page->mode->item_selected.emit(LobbyPanel::DIRECT);
    }
    // A transport that reaches nobody: joining fails at once, after the page has taken the choices.
    static Error unreachable(bool, const String&, int, std::shared_ptr<MultiplayerPeer>&) {
        // The out pointer stays unset, and the error's name is what the page is later expected to
        // quote in its status line.
        return ERR_CANT_CONNECT;
    }
};

// Collects the labels below a node, not the node itself, depth first and in child order. A label
// comes before those nested in it, so callers can compare the result with a card's lines by
// position.
std::vector<const Label*> labels_in(const Node* node) {
    std::vector<const Label*> found;
    for (const Node* child : node->get_children()) {
        if (const auto* label = dynamic_cast<const Label*>(child)) found.push_back(label);
        for (const Label* below : labels_in(child)) found.push_back(below);
    }
    return found;
}

// Unlike labels_in, this tests the starting node too, then searches each child's whole subtree
// before the next child. The first match wins, and null means the name is nowhere in the subtree,
// which one test relies on to show that a coin is absent.
const Node* find_named(const Node* node, const char* name) {
    if (node->get_name() == StringName(name)) return node;
    for (const Node* child : node->get_children())
        if (const Node* found = find_named(child, name)) return found;
    return nullptr;
}

}  // namespace

// Joining is used as the trigger because it makes the page split the typed text. The transport
// then refuses, so no session becomes active and the same page can serve every case.
TEST_F(LobbyPanelTest, AnAddressCarryingItsPortIsTakenApartOnlyAtOneColonBeforeAWholeNumber) {
    Peer& peer = add_peer("Wren", StringName("ranger"), false);
    peer.session->transport_factory = &LobbyPanelTest::unreachable;
    LobbyPanel* page = page_of(peer);
    direct(page);
    // The text typed into the address field, then what the address and port fields must hold after
    // the attempt.
    struct Case {
        const char* typed;
        const char* address;
        int port;
    };
    // Numbers outside the range are pulled to its ends: 80 becomes 1024 and 70000 becomes 65535,
    // as does a number too long for any integer type. Text after the colon that is no number, or
    // more than one colon as in fe80::1:25000, leaves the address whole and the port as it was.
    const Case cases[] = {
        {"192.168.1.20:25000", "192.168.1.20", 25000},
        {"10.0.0.2:80", "10.0.0.2", 1024},
        {"10.0.0.2:70000", "10.0.0.2", 65535},
        {"  10.0.0.3:+2000 ", "10.0.0.3", 2000},
        {"host:abc", "host:abc", 24567},
        {"fe80::1:25000", "fe80::1:25000", 24567},
        {"10.0.0.2:123456789012345678901234567890", "10.0.0.2", 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Without this reset a port from the case before would linger: the fourth case leaves
        // 2000, while "host:abc" expects the untouched default of 24567.
        page->port->set_value(Session::PORT);
        page->address->set_text(c.typed);
        page->join();
        EXPECT_EQ(page->address->get_text(), c.address);
        EXPECT_EQ(page->port->get_value(), c.port);
        EXPECT_EQ(page->status->get_text(), "Could not connect (ERR_CANT_CONNECT).");
        EXPECT_FALSE(peer.session->active);
    }
    // A signed number still counts as a number, so -7 is raised to the minimum. Text without a
    // digit gives -1, which cannot be mistaken for a port because it lies below the range.
    EXPECT_EQ(LobbyPanel::port_of("-7"), LobbyPanel::PORT_MIN);
    EXPECT_EQ(LobbyPanel::port_of(""), -1);
    EXPECT_EQ(LobbyPanel::port_of("+"), -1);
}

// The steps build on one another: each expects the session state left by the step before, so they
// cannot be reordered or run alone.
TEST_F(LobbyPanelTest, EachStateOfTheSessionShowsAndLocksItsOwnControls) {
    Peer& host = add_peer("Wren", StringName("ranger"), false);
    Peer& guest = add_peer("Ash", StringName("cleric"), false);
    LobbyPanel* hosting = page_of(host);
    LobbyPanel* joining = page_of(guest);
    // The expectations below fill these fields by position, so changing their order changes the
    // meaning of every row.
    struct Shown {
        bool host_on, join_on, ready_shown, ready_on, begin_shown, banner, code_field, locked;
    };
    // The buttons report being disabled, so their values are negated to read as "can be pressed".
    // The nickname field alone stands for the lock here, and the other fields are compared with it
    // afterwards.
    auto shown = [](LobbyPanel* p) {
        return Shown{!p->host_button->is_disabled(), !p->join_button->is_disabled(),
                     p->ready_button->is_visible(),  !p->ready_button->is_disabled(),
                     p->start_button->is_visible(),  p->code_label->is_visible(),
                     p->room_code->is_visible(),     !p->nickname->is_editable()};
    };
    auto expect = [&](const char* what, LobbyPanel* p, Shown want) {
        SCOPED_TRACE(what);
        const Shown got = shown(p);
        EXPECT_EQ(got.host_on, want.host_on);
        EXPECT_EQ(got.join_on, want.join_on);
        EXPECT_EQ(got.ready_shown, want.ready_shown);
        EXPECT_EQ(got.ready_on, want.ready_on);
        EXPECT_EQ(got.begin_shown, want.begin_shown);
        EXPECT_EQ(got.banner, want.banner);
        EXPECT_EQ(got.code_field, want.code_field);
        EXPECT_EQ(got.locked, want.locked);
        // Every field and list locks together.
        for (bool editable : {p->address->is_editable(), p->room_code->is_editable(), p->port->is_editable()})
            EXPECT_EQ(editable, !want.locked);
        for (const OptionButton* list : {p->mode, p->role, p->difficulty}) EXPECT_EQ(list->is_disabled(), want.locked);
        // The roster appears in exactly the states that lock the fields, so one flag covers both.
        EXPECT_EQ(p->roster->is_visible(), want.locked);
    };

    // The ready button counts as enabled although it is hidden; the two are separate flags. The
    // room code field shows because the page starts in online mode.
    expect("solo", hosting, {true, true, false, true, false, false, true, false});
    EXPECT_EQ(hosting->host_button->get_text(), "Host online game");
    // Only the host's page is switched to direct mode. The guest's stays online, which is why its
    // rows below keep the room code field while the host's lose it.
    direct(hosting);
    EXPECT_EQ(hosting->host_button->get_text(), "Host LAN game");
    EXPECT_EQ(hosting->join_button->get_text(), "Join address");
    EXPECT_FALSE(hosting->room_code->is_visible());
    EXPECT_TRUE(hosting->address->is_visible());
    EXPECT_TRUE(hosting->port_row->is_visible());

    // The session is started without the page's button, so the page has to pick up the change from
    // the session. The status line quotes the port given here, 0.
    ASSERT_EQ(host.session->host(0), OK);
    expect("a hosting lobby", hosting, {false, false, false, true, true, false, false, true});
    EXPECT_FALSE(hosting->start_button->is_disabled()) << "the host alone is ready";
    EXPECT_EQ(hosting->roster_count->get_text(), "1 / 5 players");
    EXPECT_EQ(hosting->status->get_text(), "Lobby open on UDP port 0");

    // This state lasts only until the roster arrives, so it is checked before the peers run again.
    // The controls are already locked, but there is no ready button yet.
    ASSERT_EQ(guest.session->join(LOBBY), OK);
    expect("a client before its roster", joining, {false, false, false, true, false, false, true, true});
    ASSERT_TRUE(run_until([&] { return !guest.session->roster.empty(); }));
    expect("a client with its roster", joining, {false, false, true, true, false, false, true, true});
    EXPECT_EQ(joining->ready_button->get_text(), "READY TO BEGIN");
    // The start button was enabled while the host was alone; the arrival of an unready guest is
    // what disables it.
    EXPECT_TRUE(hosting->start_button->is_disabled()) << "a guest is not ready";
    // The press happens on the guest's page but is judged by the host's start button, so the ready
    // state has to cross the network in between.
    joining->ready_button->pressed.emit();
    ASSERT_TRUE(run_until([&] { return !hosting->start_button->is_disabled(); }));
    EXPECT_EQ(joining->ready_button->get_text(), "READY  /  WAITING FOR THE HOST  (CANCEL)");
    EXPECT_EQ(hosting->roster->get_child_count(), 2);

    // The online client's state as a room under way leaves it: a request in flight, then a room whose
    // session has started on the guest.
    guest.session->online->busy = true;
    // The online fields were written directly, which tells nobody, so the signal is emitted by
    // hand to make the page read them. Being busy disables the ready button and leaves the rest as
    // it was.
    guest.session->changed.emit();
    expect("the online client busy", joining, {false, false, true, false, false, false, true, true});
    guest.session->online->busy = false;
    guest.session->online->code = "ABCDE12345";
    guest.session->changed.emit();
    expect("a guest whose online session started", joining, {false, false, true, true, false, false, true, true});
    // The guest's page puts the room's code into its field, but the banner with the code is left
    // to the host.
    EXPECT_EQ(joining->room_code->get_text(), "ABCDE12345");
    // No item signal follows this selection; the session's signal two lines on brings the page up
    // to date. For a host with a code, the banner takes the place of the code field and splits the
    // ten characters five and five.
    hosting->mode->select(LobbyPanel::ONLINE);
    host.session->online->code = "ABCDE12345";
    host.session->changed.emit();
    expect("the host of a room", hosting, {false, false, false, true, true, true, false, true});
    EXPECT_EQ(hosting->code_label->get_text(), "ROOM CODE  ABCDE-12345");
    // The codes were set by hand and no room was ever opened, so both are cleared before the peers
    // are torn down.
    guest.session->online->code.clear();
    host.session->online->code.clear();
}

TEST_F(LobbyPanelTest, HostingDirectlyFromTheLoopbackShowsAndCopiesAnAddressFriendsCanReach) {
    Peer& peer = add_peer("Wren", StringName("ranger"), false);
    LobbyPanel* page = page_of(peer);
    page->local_addresses = [] { return std::vector<String>{"127.0.0.1", "10.0.0.5"}; };
    EXPECT_EQ(page->address->get_text(), "127.0.0.1");
    EXPECT_EQ(page->port->get_value(), Session::PORT);

    // A blank room code in online mode only says so; Enter in the field presses the join button.
    page->room_code->set_text("   ");
    page->room_code->text_submitted.emit("   ");
    EXPECT_EQ(page->status->get_text(), LobbyPanel::ENTER_CODE);
    EXPECT_FALSE(peer.session->active);
    EXPECT_FALSE(peer.session->online->enabled);

    direct(page);
    page->nickname->set_text("  Wren of the Ridge  ");
    // No signal is emitted for this choice, so the page must read the list when the host button is
    // pressed. Index 2 has to give the third entry of the calling order.
    page->role->select(2);
    page->host_button->pressed.emit();
    ASSERT_TRUE(peer.session->active);
    EXPECT_EQ(page->address->get_text(), "10.0.0.5");
    EXPECT_EQ(peer.session->display_name, "Wren of the Ridge");
    EXPECT_EQ(peer.session->calling, PlayerClass::ORDER[2]);
    Settings* settings = Services::settings(peer.tree.get());
    EXPECT_EQ(settings->last_address, "10.0.0.5");
    EXPECT_EQ(settings->last_port, Session::PORT);
    page->copy_button->pressed.emit();
    EXPECT_EQ(Clipboard::get_text(), "10.0.0.5:24567");
    EXPECT_EQ(page->status->get_text(), LobbyPanel::ADDRESS_COPIED);
    // With the join button disabled, Enter does nothing.
    page->room_code->text_submitted.emit("ABCDE12345");
    EXPECT_EQ(page->status->get_text(), LobbyPanel::ADDRESS_COPIED);

    // The close button ends the lobby before the page says it is done.
    bool back = false;
    page->back.connect([&] { back = true; });
    page->close_button->pressed.emit();
    EXPECT_TRUE(back);
    EXPECT_FALSE(peer.session->active);
}

TEST_F(LobbyPanelTest, TheProfileAndTheDifficultyListFollowEachOther) {
    Peer& peer = add_peer("Wren", StringName("ranger"), false);
    LobbyPanel* page = page_of(peer);
    Profile* profile = Services::profile(peer.tree.get());
    ASSERT_EQ(page->difficulty->get_item_count(), 3);
    EXPECT_EQ(page->difficulty->get_item_text(0), "Disturbed  (1.0x survival points)");
    EXPECT_EQ(page->difficulty->get_item_text(1), "Corrupted  (1.5x survival points)");
    EXPECT_EQ(page->difficulty->get_item_text(2), "Forsaken  (2.0x survival points)");
    page->difficulty->select(2);
    page->difficulty->item_selected.emit(2);
    EXPECT_EQ(profile->difficulty, 2);
    // Now the other direction: the profile changes first and the list has to follow, moving from
    // index 2 to 1.
    profile->set_difficulty(1);
    EXPECT_EQ(page->difficulty->get_selected(), 1);
    profile->set_display_name("Marrow");
    EXPECT_EQ(page->nickname->get_text(), "Marrow");
    // A name being typed is not overwritten.
    page->nickname->grab_focus();
    page->nickname->set_text("Mar");
    profile->set_display_name("Someone else");
    EXPECT_EQ(page->nickname->get_text(), "Mar");
}

TEST_F(LobbyPanelTest, MemberCardsShowTheCanonicalCallingTheStandingAndThePrestige) {
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    // The host carries the legacy id on purpose, so its card shows whether the id is turned into
    // the current calling.
    Peer& host = add_peer("Wren", StringName("orlisk"), false);
    Peer& guest = add_peer("Ash", StringName("cleric"), false);
    // Exactly three prestiges' worth of pages, set before the guest joins, so the coin on its card
    // must read 3.
    Services::profile(guest.tree.get())->calling(StringName("cleric")).pages = 3 * Profile::PAGES_PER_PRESTIGE;
    LobbyPanel* page = page_of(host);
    ASSERT_EQ(host.session->host(0), OK);
    ASSERT_EQ(guest.session->join(LOBBY), OK);
    ASSERT_TRUE(run_until([&] { return host.session->roster.size() == 2; }));
    ASSERT_EQ(page->roster->get_child_count(), 2);

    const auto* host_card = object_cast<PanelContainer>(page->roster->get_child(0));
    const auto* guest_card = object_cast<PanelContainer>(page->roster->get_child(1));
    ASSERT_TRUE(host_card && guest_card);
    EXPECT_EQ(host_card->get_custom_minimum_size(), LobbyPanel::CARD_SIZE);
    // A card whose box is not a flat one gives a default colour, so the comparison decides the
    // outcome instead of a null pointer.
    auto edge = [](const PanelContainer* card) {
        auto box = std::dynamic_pointer_cast<StyleBoxFlat>(card->get_theme_stylebox("panel"));
        return box ? box->border_color : Color();
    };
    // The gold edge marks the host here, whose own prestige is 0; the guest with prestige 3 gets
    // the faint text colour.
    EXPECT_EQ(edge(host_card), LobbyPanel::PRESTIGE_GOLD);
    EXPECT_EQ(edge(guest_card), UiStyle::TEXT.with_alpha(0.3f)) << "the guest is preparing";

    // The legacy id shows the sword slinger's portrait and title.
    const auto* portrait = dynamic_cast<const TextureRect*>(find_named(host_card, "Portrait"));
    ASSERT_NE(portrait, nullptr);
    auto atlas = std::dynamic_pointer_cast<AtlasTexture>(portrait->get_texture());
    ASSERT_NE(atlas, nullptr);
    const CallingScreen::Card& slinger = CallingScreen::CARDS().at(PlayerClass::SWORD_SLINGER);
    EXPECT_EQ(atlas->get_region(), slinger.region);
    EXPECT_EQ(atlas->get_atlas()->get_path(), slinger.sheet);
    std::vector<String> lines;
    for (const Label* label : labels_in(host_card)) lines.push_back(label->get_text());
    // Comparing the whole list fixes the order of name, title and standing, and also rules out any
    // further label on the card.
    EXPECT_EQ(lines, (std::vector<String>{"Wren", PlayerClass::title(PlayerClass::SWORD_SLINGER), "Host"}));
    EXPECT_EQ(find_named(host_card, "Prestige"), nullptr) << "prestige 0 shows no coin";

    const Node* coin = find_named(guest_card, "Prestige");
    ASSERT_NE(coin, nullptr);
    std::vector<const Label*> number = labels_in(coin);
    ASSERT_EQ(number.size(), 1u);
    EXPECT_EQ(number[0]->get_text(), "3");
    std::vector<String> guest_lines;
    // The coin's number is a label inside this card too, so the lines are checked by position and
    // not as a whole list.
    for (const Label* label : labels_in(guest_card)) guest_lines.push_back(label->get_text());
    EXPECT_EQ(guest_lines[0], "Ash");
    EXPECT_EQ(guest_lines[2], "Preparing");
}
