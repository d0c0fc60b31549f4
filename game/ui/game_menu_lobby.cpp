// The lobby dialog of the menu layer: one lobby page over the calling hall, behind a shade that takes
// every pointer event, for hosting or joining a co-op expedition from the title.

#include <algorithm>

#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "game/audio/sfx.h"
#include "game/items/player_class.h"
#include "game/network/lobby_panel.h"
#include "game/network/online_lobby.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/ui/calling_screen.h"
#include "game/ui/game_menu.h"
#include "game/ui/ui_style.h"

namespace {
const StringName CLICK{"click"};
constexpr Color LOBBY_FILL{0.03f, 0.035f, 0.045f, 0.97f};
}  // namespace

// Nests the dialog from the outside in: root, shade, centring container, panel, scroll area,
// margin, page. The margin takes LobbyPanel's place as the scroll area's child, so the page
// scrolls together with the space around it.
void GameMenu::_build_lobby() {
    _lobby = new Control();
    _lobby->set_name("LobbyDialog");
    // Nothing under the dialog, the hall included, takes a click or a touch while it shows.
    _lobby->set_mouse_filter(Control::MOUSE_FILTER_STOP);
    add_child(_lobby);
    _lobby->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    auto* shade = new ColorRect(Color(0, 0, 0, LOBBY_SHADE_ALPHA));
    shade->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _lobby->add_child(shade);
    shade->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    auto* centre = new CenterContainer();
    // The centring container covers the whole dialog too, so it lets the pointer fall through to
    // the root, which stops it.
    centre->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _lobby->add_child(centre);
    centre->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);

    _lobby_panel = new PanelContainer();
    _lobby_panel->add_theme_stylebox_override("panel", UiStyle::panel(LOBBY_FILL, UiStyle::ACCENT.with_alpha(0.6f)));
    centre->add_child(_lobby_panel);
    _lobby_area = new ScrollContainer();
    _lobby_area->set_name("LobbyArea");
    // With sideways scrolling off, a narrow window squeezes the page to the area's width, and only
    // its height scrolls.
    _lobby_area->set_horizontal_scroll_mode(ScrollContainer::SCROLL_MODE_DISABLED);
    // This is the wanted size; _fit_lobby cuts it down when the window is smaller.
    _lobby_area->set_custom_minimum_size(LOBBY_AREA);
    _lobby_panel->add_child(_lobby_area);
    auto* margin = new MarginContainer();
    margin->set_margin_all(LOBBY_MARGIN);
    margin->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    _lobby_area->add_child(margin);
    _lobby_page = new LobbyPanel();
    _lobby_page->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    _lobby_page->back.connect([this] { _close_online(); }, this);
    margin->add_child(_lobby_page);
    _lobby->hide();
}

// The null check lets this be asked before _build_lobby has run.
bool GameMenu::_lobby_open() const {
    return _lobby && _lobby->is_visible();
}

void GameMenu::_open_online() {
    Sfx::play_ui(CLICK, this, -4.0);
    const auto& order = PlayerClass::ORDER;
    const auto found = std::find(order.begin(), order.end(), _hall->calling);
    // The list index is the calling's place in ORDER, so the role list must keep that order: the
    // third calling selects 2. A calling that is not in ORDER selects the first entry.
    _lobby_page->role->select(found == order.end() ? 0 : static_cast<int>(found - order.begin()));
    // Shown before fitting, because _fit_lobby returns at once while the dialog is hidden.
    _lobby->show();
    _fit_lobby();
}

void GameMenu::_close_online() {
    // A session can have its online part enabled before it is active, so either state is enough to
    // disconnect on the way out.
    if (Session* session = Services::session(get_tree());
        session && (session->active || (session->online && session->online->enabled)))
        session->disconnect_session();
    _lobby->hide();
    _hall->refresh_save();
}

void GameMenu::_fit_lobby() {
    if (!_lobby_open()) return;
    // The panel's own border and margins around the area, then a little room to the window's edge.
    const Vector2 chrome = _lobby_panel->get_combined_minimum_size() - _lobby_area->get_combined_minimum_size();
    // For instance, a dialog 900 wide with 40 of chrome and an edge of 20 leaves 900 - 40 - 40 =
    // 820.
    const Vector2 room = _lobby->get_size() - chrome - Vector2(LOBBY_EDGE, LOBBY_EDGE) * 2.0f;
    // With no room left, as before the first layout, the last size is kept.
    if (room.x <= 0 || room.y <= 0) return;
    // Measured from LOBBY_AREA and not from the current size, so the area grows back when the
    // window does.
    const Vector2 area(std::min(LOBBY_AREA.x, room.x), std::min(LOBBY_AREA.y, room.y));
    if (area != _lobby_area->get_custom_minimum_size()) _lobby_area->set_custom_minimum_size(area);
}
