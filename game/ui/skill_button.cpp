/*
 * Builds a new tooltip panel with a single wrapping label on each call and hands it to the caller.
 */
#include "game/ui/skill_button.h"

#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(SkillButton)

Control* SkillButton::_make_custom_tooltip(const String& text) const {
    auto box = UiStyle::panel(TOOLTIP_FILL, UiStyle::ACCENT.with_alpha(0.48f), 4);
    box->shadow_size = 4;
    box->set_content_margin_all(7);
    auto* panel = new PanelContainer();
    panel->add_theme_stylebox_override("panel", box);
    panel->set_custom_minimum_size(Vector2(TOOLTIP_WIDTH, 0));
    Label* words = UiStyle::label(text, 10, UiStyle::TEXT);
    words->set_autowrap_mode(Label::AUTOWRAP_WORD);
    // The 184 wide panel less a margin of 7 on both sides leaves 170, so 168 of text does not push
    // it wider.
    words->set_custom_minimum_size(Vector2(TOOLTIP_TEXT_WIDTH, 0));
    panel->add_child(words);
    return panel;
}
