// Building the lobby page and the player's actions on it: hosting, joining, copying the invite, the ready
// toggle, the begin and closing. What it shows is rebuilt in lobby_panel_refresh.cpp.

#include "game/network/lobby_panel.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/error.h"
#include "engine/core/text.h"
#include "engine/net/ip.h"
#include "engine/render/clipboard.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/spin_box.h"
#include "game/items/player_class.h"
#include "game/network/online_lobby.h"
#include "game/network/session.h"
#include "game/services/profile.h"
#include "game/services/services.h"
#include "game/services/settings.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(LobbyPanel)

namespace {

bool starts_with(const String& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The shared minimum width of 96 lines up the controls that follow these names from row to row.
Label* field_name(const char* text) {
    auto* label = UiStyle::label(text, 13, UiStyle::MUTED);
    label->set_custom_minimum_size(Vector2(96.0f, 0.0f));
    return label;
}

HBoxContainer* row(Control* parent) {
    auto* line = new HBoxContainer();
    line->add_theme_constant_override("separation", 8);
    parent->add_child(line);
    return line;
}

LineEdit* field(const char* placeholder, int length) {
    auto* edit = new LineEdit();
    edit->placeholder_text = placeholder;
    edit->set_max_length(length);
    edit->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    return edit;
}

}  // namespace

LobbyPanel::LobbyPanel() : local_addresses(&IP::get_local_addresses) {
    set_name("LobbyPanel");
    add_theme_constant_override("separation", 10);
}

// The three lookups go through the tree on each call and nothing is cached, so they are meant for
// when the panel is inside the tree. Callers check the result for null.
Session* LobbyPanel::_session() const {
    return Services::session(get_tree());
}

Profile* LobbyPanel::_profile() const {
    return Services::profile(get_tree());
}

Settings* LobbyPanel::_settings() const {
    return Services::settings(get_tree());
}

// The index goes straight into the difficulty table, so the caller must keep it in range. The
// points are formatted first, to one decimal: 1.5 reads "(1.5x survival points)".
String LobbyPanel::difficulty_text(int index) {
    const Profile::Difficulty& level = Profile::DIFFICULTIES[index];
    return Text::format("%s  (%sx survival points)", level.name, fmt::format("{:.1f}", level.points));
}

// Empty text, a lone sign or any other character gives -1, which split_address() takes as "no port
// here". A number is never refused: "80" becomes 1024, "70000" becomes 65535 and "-5" becomes
// 1024.
int64_t LobbyPanel::port_of(const String& text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at == text.size()) return -1;
    // Digits past the range only hold the value at its end, so a long number never overflows.
    int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return -1;
        // The value stops growing once it passes 65535, so it never exceeds 655359. For
        // "999999999" it stays at 99999 after five digits and is clamped to 65535, while the
        // remaining characters are still checked to be digits.
        if (value <= PORT_MAX) value = value * 10 + (text[at] - '0');
    }
    if (negative) return PORT_MIN;
    return std::clamp<int64_t>(value, PORT_MIN, PORT_MAX);
}

bool LobbyPanel::split_address(const String& text, String& host, String& port_text) {
    const size_t colon = text.find(':');
    // An IPv6 address holds more than one colon and stays whole.
    if (colon == String::npos || text.find(':', colon + 1) != String::npos) return false;
    const String tail = text.substr(colon + 1);
    if (port_of(tail) < 0) return false;
    host = text.substr(0, colon);
    port_text = tail;
    return true;
}

void LobbyPanel::_enter_tree() {
    VBoxContainer::_enter_tree();
    // The controls and connections are made on the first entry only. Without this check, entering
    // the tree again would add a second set of rows and handle each signal twice.
    if (_built) return;
    _build();
    if (Session* session = _session()) {
        session->changed.connect([this] { refresh(); }, this);
        session->failed.connect([this](const String& message) { _say(message); }, this);
    }
    if (Profile* profile = _profile()) profile->changed.connect([this] { _on_profile_changed(); }, this);
    // The signals only report later changes, so the first state has to be read here.
    refresh();
}

// Connects the action, adds the button to its parent and hands the same button back, so a caller
// can build it and store it in a member in one statement.
Button* LobbyPanel::_button(Control* parent, Button* made, std::function<void()> action) {
    made->pressed.connect(std::move(action), this);
    parent->add_child(made);
    return made;
}

void LobbyPanel::_build() {
    _built = true;
    HBoxContainer* top = row(this);
    auto* heading = new VBoxContainer();
    heading->set_h_size_flags(SIZE_EXPAND_FILL);
    heading->add_child(UiStyle::label("EXPEDITION WITH FRIENDS", 26, UiStyle::ACCENT));
    heading->add_child(UiStyle::label("Up to five players / one shared fire", 13, UiStyle::MUTED));
    top->add_child(heading);
    close_button = _button(top, UiStyle::icon_button(StringName("close"), "Close"), [this] { close(); });

    Profile* profile = _profile();
    HBoxContainer* name_row = row(this);
    name_row->add_child(field_name("Name"));
    nickname = field("Your name", NAME_LENGTH);
    nickname->set_text(profile ? profile->display_name : String(Profile::DEFAULT_NAME));
    name_row->add_child(nickname);

    HBoxContainer* calling_row = row(this);
    calling_row->add_child(field_name("Calling"));
    role = new OptionButton();
    // Entries follow the order of PlayerClass::ORDER, because _take_choices() uses the selected
    // index to look the calling up there again.
    for (const StringName& id : PlayerClass::ORDER) role->add_item(PlayerClass::title(id));
    role->select(0);
    role->set_h_size_flags(SIZE_EXPAND_FILL);
    calling_row->add_child(role);

    HBoxContainer* difficulty_row = row(this);
    difficulty_row->add_child(field_name("Difficulty"));
    difficulty = new OptionButton();
    for (int i = 0; i < 3; ++i) difficulty->add_item(difficulty_text(i));
    // A stored difficulty outside the three entries is pulled to the nearest one. The selection is
    // made before the handler below is connected, so showing the stored value does not write it
    // back to the profile.
    difficulty->select(profile ? std::clamp(profile->difficulty, 0, 2) : 0);
    difficulty->tooltip_text = "Difficulty of the expedition. Applies when you host.";
    difficulty->set_h_size_flags(SIZE_EXPAND_FILL);
    difficulty->item_selected.connect(
        [this](int index) {
            if (Profile* chosen = _profile()) chosen->set_difficulty(index);
        },
        this);
    difficulty_row->add_child(difficulty);

    _build_connection();
    _build_party();
}

void LobbyPanel::_build_connection() {
    HBoxContainer* mode_row = row(this);
    mode_row->add_child(field_name("Connection"));
    mode = new OptionButton();
    // The two entries must stay in the order of the Mode enum, since _mode() compares the selected
    // index with DIRECT.
    mode->add_item("Online — play with a room code");
    mode->add_item("Direct connection / LAN");
    mode->select(ONLINE);
    mode->set_h_size_flags(SIZE_EXPAND_FILL);
    // Switching the mode only changes which controls show and how the buttons read; refresh()
    // works that out from _mode().
    mode->item_selected.connect([this](int) { refresh(); }, this);
    mode_row->add_child(mode);

    // The room code, its banner or the address share one line with the copy button.
    HBoxContainer* where = row(this);
    room_code = field("Room code from your friend", CODE_LENGTH);
    room_code->text_submitted.connect(
        [this](const String&) {
            // Enter in the code field obeys the same lock as the join button, so it cannot start a
            // second join while a session or online room is already on. The button is created
            // further down, but it is read only when the text is submitted.
            if (!join_button->is_disabled()) join();
        },
        this);
    where->add_child(room_code);
    code_label = UiStyle::label("", 22, PRESTIGE_GOLD);
    code_label->set_h_size_flags(SIZE_EXPAND_FILL);
    where->add_child(code_label);
    Settings* settings = _settings();
    address = field("Host address (for example 192.168.1.20)", Settings::ADDRESS_LIMIT);
    // The last address that worked is offered again; without one, or without settings, the field
    // starts at the loopback address, which host() may swap for a network one.
    address->set_text(settings && !settings->last_address.empty() ? settings->last_address : LOOPBACK);
    where->add_child(address);
    copy_button = _button(where, UiStyle::icon_button(StringName("copy"), "Copy room code"), [this] { copy(); });

    port_row = row(this);
    port_row->add_child(field_name("UDP port"));
    port = new SpinBox();
    port->set_min(PORT_MIN);
    port->set_max(PORT_MAX);
    port->set_step(1);
    // A saved port below 1024, such as 0, counts as none and gives way to the session's default
    // port.
    port->set_value(settings && settings->last_port >= PORT_MIN ? static_cast<double>(settings->last_port)
                                                                 : static_cast<double>(Session::PORT));
    port->set_custom_minimum_size(Vector2(140.0f, 0.0f));
    port_row->add_child(port);

    HBoxContainer* actions = row(this);
    host_button = _button(actions, UiStyle::button("Host online game"), [this] { host(); });
    join_button = _button(actions, UiStyle::button("Join with room code"), [this] { join(); });
    host_button->set_h_size_flags(SIZE_EXPAND_FILL);
    join_button->set_h_size_flags(SIZE_EXPAND_FILL);
}

// The count, the roster and the status line start out empty. refresh() fills them and decides
// whether the ready and begin buttons show.
void LobbyPanel::_build_party() {
    roster_count = UiStyle::label("", 15, UiStyle::MUTED);
    add_child(roster_count);
    roster = new HBoxContainer();
    roster->set_name("Roster");
    roster->add_theme_constant_override("separation", 8);
    add_child(roster);
    ready_button = _button(this, UiStyle::button("READY TO BEGIN"), [this] { toggle_ready(); });
    start_button = _button(this, UiStyle::primary_button("BEGIN EXPEDITION"), [this] {
        if (Session* session = _session()) session->start();
    });
    status = UiStyle::label("", 14, UiStyle::MUTED);
    status->set_autowrap_mode(Label::AUTOWRAP_WORD);
    add_child(status);
}

LobbyPanel::Mode LobbyPanel::_mode() const {
    // Anything but a selected DIRECT counts as ONLINE, including the time before the mode control
    // exists.
    return mode && mode->get_selected() == DIRECT ? DIRECT : ONLINE;
}

// Either condition locks the page by itself: an online client may be enabled while the session is
// not yet active, and the choices must not change then either.
bool LobbyPanel::_locked() const {
    const Session* session = _session();
    return session && (session->active || (session->online && session->online->enabled));
}

// The text lasts until the next refresh(), which writes the session's own status over it.
void LobbyPanel::_say(const String& text) {
    if (status) status->set_text(text);
}

void LobbyPanel::_on_profile_changed() {
    Profile* profile = _profile();
    if (!profile || !_built) return;
    difficulty->select(std::clamp(profile->difficulty, 0, 2));
    // The name is left alone while the player is typing it, and while the page is locked, so a
    // profile change from elsewhere does not replace the text under the cursor.
    if (!nickname->has_focus() && !_locked()) nickname->set_text(profile->display_name);
}

void LobbyPanel::_take_choices() {
    Session* session = _session();
    if (Profile* profile = _profile()) {
        profile->set_display_name(nickname->get_text());
        // The name is read back from the profile rather than from the field, so the session uses
        // exactly what the profile kept.
        if (session) session->display_name = profile->display_name;
    }
    // A selection of -1 would be out of range as an index; the clamp turns it into the first
    // calling.
    const int chosen = std::clamp(role->get_selected(), 0, static_cast<int>(PlayerClass::ORDER.size()) - 1);
    if (session) session->calling = PlayerClass::ORDER[static_cast<size_t>(chosen)];
    String host, port_text;
    if (split_address(Text::trim(address->get_text()), host, port_text)) {
        port->set_value(static_cast<double>(port_of(port_text)));
        address->set_text(host);
    }
}

void LobbyPanel::host() {
    // This must run before the address and port are read below, since it may rewrite both fields.
    _take_choices();
    Session* session = _session();
    if (!session) return;
    if (_mode() == ONLINE) {
        // Opening without a code hosts a room, while join() passes one. No error comes back here,
        // and neither the address nor the port is saved in this mode.
        if (session->online) session->online->open();
        return;
    }
    // Only an untouched loopback address is replaced, by the first own address starting with
    // "192.168." or "10."; if none does, it stays. An empty local_addresses function skips the
    // search.
    if (Text::trim(address->get_text()) == LOOPBACK && local_addresses) {
        // Friends on the network cannot reach the loopback address; show and copy one they can.
        for (const String& own : local_addresses())
            if (starts_with(own, "192.168.") || starts_with(own, "10.")) {
                address->set_text(own);
                break;
            }
    }
    const Error error = session->host(static_cast<int>(port->get_value()), "*");
    // A failure is shown and leaves the saved address and port as they were.
    if (error != OK) {
        _say(Text::format("Could not open that port (%s).", error_name(error)));
        return;
    }
    _remember();
}

void LobbyPanel::join() {
    _take_choices();
    Session* session = _session();
    if (!session) return;
    if (_mode() == ONLINE) {
        // A code of nothing but spaces counts as empty too, and the player is asked for one
        // instead of a room being opened without it.
        if (Text::trim(room_code->get_text()).empty()) {
            _say(ENTER_CODE);
            return;
        }
        if (session->online) session->online->open(room_code->get_text());
        return;
    }
    const Error error = session->join(Text::trim(address->get_text()), static_cast<int>(port->get_value()));
    if (error != OK) {
        _say(Text::format("Could not connect (%s).", error_name(error)));
        return;
    }
    _remember();
}

// Reached only after a direct host or join returned OK. For a host it saves the network address
// that replaced the loopback one, as that is what the field now holds.
void LobbyPanel::_remember() {
    Settings* settings = _settings();
    if (!settings) return;
    settings->last_address = Text::trim(address->get_text());
    settings->last_port = static_cast<int64_t>(port->get_value());
    settings->save();
}

void LobbyPanel::copy() {
    if (_mode() == ONLINE) {
        const Session* session = _session();
        // Until there is a code the clipboard keeps its content and no message is shown.
        if (!session || !session->online || session->online->code.empty()) return;
        Clipboard::set_text(session->online->code);
        _say(CODE_COPIED);
        return;
    }
    Clipboard::set_text(
        fmt::format("{}:{}", Text::trim(address->get_text()), static_cast<int64_t>(port->get_value())));
    _say(ADDRESS_COPIED);
}

void LobbyPanel::close() {
    Session* session = _session();
    // The session is ended before back is emitted, so whoever listens finds it already told to
    // disconnect. An online room that is enabled without an active session has to be ended as
    // well.
    if (session && (session->active || (session->online && session->online->enabled)))
        session->disconnect_session();
    back.emit();
}
