/*
 * Draws the marks of a paper sheet over the panel's own style. Their places follow from the size
 * alone, so a redraw at the same size gives the same sheet, and _resized asks for a new drawing
 * when the size changes.
 */
#include "game/ui/journal_paper.h"

#include <algorithm>
#include <cmath>
#include <vector>

QCLASS_IMPL(JournalPaper)

namespace {

constexpr Color MARGIN_RULE{0x97 / 255.0f, 0x4c / 255.0f, 0x3a / 255.0f, 0.17f};
constexpr Color CORNER{0xbb / 255.0f, 0xa7 / 255.0f, 0x7f / 255.0f, 0.65f};
constexpr Color FOLD{1.0f, 0xf2 / 255.0f, 0xcf / 255.0f, 0.13f};

// A remainder that is never negative, so a mark stays on the sheet whatever the numbers.
double wrapped(double value, double span) {
    if (!(span > 0.0)) return 0.0;
    const double r = std::fmod(value, span);
    // fmod keeps the sign of the value: -3 over a span of 10 leaves -3, which becomes 7.
    return r < 0.0 ? r + span : r;
}

}  // namespace

JournalPaper::JournalPaper() {
    set_name("Paper");
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

std::vector<std::pair<Vector2, Vector2>> JournalPaper::fibres(Vector2 size) {
    std::vector<std::pair<Vector2, Vector2>> out;
    const double w = size.x, h = size.y;
    for (int i = 0; i < FIBRES; ++i) {
        const auto y = static_cast<float>(wrapped(i * 47.13 + 11.0, h));
        const auto x = static_cast<float>(wrapped(i * 131.7 + 8.0, w));
        // On a 320 by 340 sheet, fibre 10 starts at x 1325 - 4 * 320 = 45 and ends at 58; near the
        // right edge the end is held 4 short of it.
        out.emplace_back(Vector2(x, y), Vector2(std::min(x + 13.0f, size.x - 4.0f), y));
    }
    return out;
}

void JournalPaper::_draw() {
    PanelContainer::_draw();
    const Vector2 size = get_size();
    const float w = size.x, h = size.y;
    if (w <= 0.0f || h <= 0.0f) return;
    for (const auto& [from, to] : fibres(size)) draw_line(from, to, INK.with_alpha(FIBRE_ALPHA), 1.0f);
    draw_rect(Rect2(10.0f, 10.0f, w - 20.0f, h - 20.0f), INK, false, 1.0f);
    draw_line(Vector2(31.0f, 20.0f), Vector2(31.0f, h - 20.0f), MARGIN_RULE, 1.0f);
    draw_colored_polygon({Vector2(w - 24.0f, 0.0f), Vector2(w, 24.0f), Vector2(w - 24.0f, 24.0f)}, CORNER);
    draw_line(Vector2(0.51f * w, 20.0f), Vector2(0.5f * w, h - 20.0f), FOLD, 1.0f);
}

void JournalPaper::_resized() {
    PanelContainer::_resized();
    queue_redraw();
}
