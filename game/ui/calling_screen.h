#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/color.h"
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
class PassFx;
class Profile;
class TextureRect;
class Tween;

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
    // The survival pass: each difficulty's tint, an offer's size, and how often a prestige is a tier.
    static const std::array<Color, 3> DIFFICULTY_TINTS;
    static constexpr Vector2 NODE_SIZE{132.0f, 92.0f};
    static constexpr int64_t TIER_EVERY = 5;
    static constexpr double FLOURISH_HOLD = 1.6;
    static constexpr double FLOURISH_FADE = 0.8;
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
    // The survival pass's lines, its difficulty buttons, page pips and offers, and its celebration layer.
    Label* get_points_label() const { return _points; }
    Label* get_page_heading() const { return _page_heading; }
    Label* get_difficulty_note() const { return _difficulty_note; }
    Label* get_flourish() const { return _flourish; }
    const std::array<Button*, 3>& get_difficulty_buttons() const { return _difficulty_buttons; }
    HBoxContainer* get_pips() const { return _pips; }
    std::vector<Button*> offer_buttons() const;
    PassFx* get_fx() const { return _fx; }
    // The plural rules of the pass's counts: "1 POINT", "3 POINTS"; "1 PT", "3 PTS".
    static String points_text(int64_t points);
    static String price_text(int64_t cost);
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
    // Removes and frees every child of `node`.
    static void _clear(Node* node);
    void _commit_name();
    // The survival pass (calling_screen_pass.cpp).
    void _build_pass(VBoxContainer* column);
    void _refresh_difficulty(Profile& profile);
    void _refresh_pass(Profile& profile);
    Button* _offer(const StringName& boon, int64_t cost, bool bought, bool affordable);
    void _buy(int index);
    void _celebrate_prestige(int64_t level);
    void _show_flourish(const String& text);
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

    Label* _points = nullptr;
    std::array<Button*, 3> _difficulty_buttons{};
    Label* _difficulty_note = nullptr;
    Label* _page_heading = nullptr;
    HBoxContainer* _pips = nullptr;
    GridContainer* _offers = nullptr;
    Label* _flourish = nullptr;
    PassFx* _fx = nullptr;
    std::shared_ptr<Tween> _flourish_fade;
    // Set by a purchase, read and cleared by the next rebuild of the pass.
    int _flash_index = -1;
    bool _page_turned = false;
};
