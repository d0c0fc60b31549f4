#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/ui/box_container.h"

class Button;
class GridContainer;
class HBoxContainer;
class Label;
class LineEdit;
class PanelContainer;
class Profile;
class TextureRect;

// The calling hall: the page on which the player picks one of the six callings, sees its portrait,
// prestige and record, chooses what to bring from its stash, and leaves for a new run, a saved run or an
// online room. It never starts anything itself: it reads and writes the profile and emits signals, and
// everything it shows is rebuilt from the profile whenever the profile changes.
class CallingScreen : public VBoxContainer {
    QCLASS(CallingScreen, VBoxContainer)
public:
    struct Card {
        const char* sheet;
        Rect2 region;
    };
    // A calling's portrait: a region of its mood-card sheet. The lobby's member cards cut the same.
    static const std::map<StringName, Card>& CARDS();
    static constexpr float CARD_WIDTH = 286.0f;
    static constexpr float CARD_HEIGHT = 346.0f;
    static constexpr float HALL_WIDTH = 1220.0f;
    static constexpr float HALL_HEIGHT = 676.0f;
    static constexpr float BODY_HEIGHT = 548.0f;
    static constexpr int STASH_PAGE = 10;
    // Six tabs and the footer's buttons fit the hall's width.
    static constexpr float TAB_WIDTH = 150.0f;
    static constexpr float FOOTER_BUTTON_WIDTH = 170.0f;
    static constexpr Color PRESTIGE_GOLD{0.909f, 0.761f, 0.416f};
    struct RecordRow {
        const char* key;
        const char* label;
    };
    static const std::array<RecordRow, 8> RECORD;

    CallingScreen();

    // The shown calling, canonical once shown.
    StringName calling{"ranger"};

    Signal<> back;
    Signal<StringName> begin;
    Signal<> continue_run;
    Signal<> play_online;

    void show_calling(const StringName& id);
    void refresh_save();

    int get_stash_page() const { return _stash_page; }
    // How many rebuilds ran, for the rule that a frame's profile changes cost one.
    int get_refresh_count() const { return _refreshes; }
    LineEdit* get_name_field() const { return _name; }
    Button* get_tab(const StringName& id) const;
    Button* get_continue_button() const { return _continue; }
    Button* get_begin_button() const { return _begin_button; }
    Label* get_detail() const { return _detail; }
    Label* get_pager_text() const { return _pager_text; }
    Label* get_prestige_line() const { return _prestige_line; }
    Button* get_previous_page() const { return _previous; }
    Button* get_next_page() const { return _next; }
    Label* get_stash_note() const { return _stash_note; }
    // The boon buttons now shown: the loadout's filled slots, and the stash page's cells.
    std::vector<Button*> loadout_buttons() const;
    std::vector<Button*> stash_buttons() const;

    void _enter_tree() override;

private:
    void _build();
    void _build_card(HBoxContainer* body);
    void _build_middle(HBoxContainer* body);
    void _build_footer();
    Button* _plain(Control* parent, const String& text, std::function<void()> action);
    void _queue_refresh();
    void _refresh();
    void _refresh_card(Profile& profile);
    void _refresh_record(Profile& profile);
    void _refresh_loadout(Profile& profile);
    void _refresh_stash(Profile& profile);
    Button* _boon_button(const StringName& boon, float size, const String& badge);
    void _describe(const StringName& boon, const String& note);
    void _commit_name();
    Profile* _profile() const;

    int _stash_page = 0;
    bool _pending = false;
    bool _built = false;
    int _refreshes = 0;

    std::map<StringName, Button*> _tabs;
    TextureRect* _portrait = nullptr;
    PanelContainer* _card_frame = nullptr;
    Label* _card_title = nullptr;
    Label* _prestige_line = nullptr;
    PanelContainer* _crown = nullptr;
    TextureRect* _coin = nullptr;
    LineEdit* _name = nullptr;
    GridContainer* _record = nullptr;
    HBoxContainer* _loadout = nullptr;
    GridContainer* _stash = nullptr;
    Button* _previous = nullptr;
    Button* _next = nullptr;
    Label* _pager_text = nullptr;
    Label* _stash_note = nullptr;
    Label* _detail = nullptr;
    Button* _continue = nullptr;
    Button* _begin_button = nullptr;
};
