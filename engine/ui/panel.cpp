/*
 * Fills the control's whole rectangle with the theme's "panel" style box.
 */
#include "engine/ui/panel.h"

QCLASS_IMPL(Panel)

void Panel::_draw() {
    get_theme_stylebox("panel")->draw(*this, Rect2(Vector2(), get_size()));
}
