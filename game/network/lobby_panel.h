#pragma once

#include <functional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/ui/box_container.h"

class Button;
class HBoxContainer;
class Label;
class LineEdit;
class OptionButton;
class Profile;
class Session;
class Settings;
class SpinBox;

// The co-op lobby page: an online room found by its code or a direct address and UDP port, the player's
// name, calling and difficulty, hosting, joining, the ready toggle, the host's begin and the gathered
// party as portrait cards. It keeps no session state of its own: everything it shows is read again from
// the session, its online client, the profile and the settings, and every action is handed to them.
class LobbyPanel : public VBoxContainer {
    QCLASS(LobbyPanel, VBoxContainer)
public:
    static constexpr Vector2 CARD_SIZE{100.0f, 150.0f};
    static constexpr Color PRESTIGE_GOLD = Color::hex_rgb(0xe8c26a);
    static constexpr int NAME_LENGTH = 24;
    static constexpr int CODE_LENGTH = 16;
    static constexpr int PORT_MIN = 1024;
    static constexpr int PORT_MAX = 65535;
    enum Mode { ONLINE, DIRECT };

    static inline const String ENTER_CODE{"Enter the room code your friend shared."};
    static inline const String CODE_COPIED{"Room code copied. Send it to your friends."};
    static inline const String ADDRESS_COPIED{"Address copied."};
    static inline const String LOOPBACK{"127.0.0.1"};

    LobbyPanel();

    // The player closed the page, after any session or online room was ended.
    Signal<> back;

    // The machine's own addresses, asked when hosting directly from the loopback address.
    std::function<std::vector<String>()> local_addresses;

    // Controls kept for refreshing.
    LineEdit* nickname = nullptr;
    OptionButton* role = nullptr;
    OptionButton* difficulty = nullptr;
    OptionButton* mode = nullptr;
    LineEdit* room_code = nullptr;
    Label* code_label = nullptr;
    LineEdit* address = nullptr;
    Button* copy_button = nullptr;
    SpinBox* port = nullptr;
    HBoxContainer* port_row = nullptr;
    Button* host_button = nullptr;
    Button* join_button = nullptr;
    Label* roster_count = nullptr;
    HBoxContainer* roster = nullptr;
    Button* ready_button = nullptr;
    Button* start_button = nullptr;
    Label* status = nullptr;
    Button* close_button = nullptr;

    // The port box's value for a typed port: a whole number (an optional sign, then digits) held within
    // PORT_MIN to PORT_MAX however long it is; -1 when the text is no whole number.
    static int64_t port_of(const String& text);
    // An address typed with its port ("192.168.1.20:25000") taken apart: true when the text splits at ":"
    // into exactly two parts and the second is a whole number.
    static bool split_address(const String& text, String& host, String& port_text);
    // The text of one difficulty entry: "%s  (%sx survival points)".
    static String difficulty_text(int index);

    void host();
    void join();
    void copy();
    void toggle_ready();
    void close();
    void refresh();

    void _enter_tree() override;

private:
    void _build();
    void _build_connection();
    void _build_party();
    Button* _button(Control* parent, Button* made, std::function<void()> action);
    // The first step of hosting and of joining: the name, the calling and an address carrying its port.
    void _take_choices();
    bool _locked() const;
    Mode _mode() const;
    void _say(const String& text);
    // Remembers the address and the port after a good host or join.
    void _remember();
    void _on_profile_changed();
    Control* _member_card(int64_t peer, const Dictionary& member) const;
    Session* _session() const;
    Profile* _profile() const;
    Settings* _settings() const;

    bool _built = false;
};
