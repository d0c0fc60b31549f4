#pragma once

#include <array>
#include <memory>

#include "engine/core/color.h"
#include "engine/core/string_name.h"
#include "engine/render/font.h"
#include "engine/render/texture2d.h"
#include "engine/ui/style_box.h"

class Button;
class Control;
class Label;
class Node;
class PanelContainer;
class TextureRect;

// The look of the interface decided in one place: the palette, the two weights of the typeface, the rule
// that scales every font size, and the makers of labels, icons, key caps, panels and buttons in that look.
// Screens, widgets and world-space texts all build through it, so the game reads as one piece.
class UiStyle {
public:
    UiStyle() = delete;

    static constexpr Color TEXT{0.91f, 0.9f, 0.81f};
    static constexpr Color MUTED{0.6f, 0.66f, 0.65f};
    static constexpr Color ACCENT{0.86f, 0.64f, 0.36f};
    static constexpr Color DANGER{1.0f, 0.46f, 0.4f};
    static constexpr Color GOOD{0.72f, 0.92f, 0.66f};
    static constexpr Color PANEL{0.035f, 0.045f, 0.055f, 0.78f};

    static constexpr const char* BODY_FONT_PATH = "assets/fonts/Lato-Regular.ttf";
    static constexpr const char* HEADING_FONT_PATH = "assets/fonts/Lato-Bold.ttf";
    // The regular and the bold weight; the resource loader keeps one of each for everyone.
    static std::shared_ptr<Font> BODY_FONT();
    static std::shared_ptr<Font> HEADING_FONT();
    // The serif face of letters and map titles: the first of these families that the system really
    // holds (fontconfig's stand-in for a missing family does not count).
    static constexpr std::array<const char*, 3> SERIF_FAMILIES{"Georgia", "Noto Serif", "DejaVu Serif"};
    // The file of that face; empty when none of the families is installed.
    static String serif_file();
    // That face, else the body font. Looked up once per run.
    static std::shared_ptr<Font> SERIF_FONT();

    static constexpr double TEXT_SCALE = 0.85;
    static constexpr int MIN_TEXT = 9;
    // The pixel size of a design size: scaled by TEXT_SCALE to the nearest whole number, never below
    // MIN_TEXT.
    static int text_size(int design_size);

    // A flat box: fill, 1-pixel border, rounded corners, 10-pixel content margins, a soft dark shadow.
    static std::shared_ptr<StyleBoxFlat> panel(Color fill = PANEL, Color border = ACCENT.with_alpha(0.28f),
                                               int radius = 6);
    // Text in the heading weight from design size 17 up, else the body weight, with a 1-pixel shadow.
    static Label* label(const String& text, int design_size, Color color = TEXT);
    // A square picture of `size`, its aspect kept and centred.
    static TextureRect* icon(std::shared_ptr<Texture2D> texture, float size);
    // A small badge shaped like a keyboard key, holding the text.
    static PanelContainer* key_cap(const String& text);
    // Faint when idle, framed in amber when hovered, focused or pressed.
    static Button* button(const String& text, int design_size = 17);
    // The call to action: a filled amber block with dark text that breathes while it is shown.
    static Button* primary_button(const String& text, int design_size = 20);
    // A 36-pixel square button showing a drawn glyph ("close", else the copy glyph) and a tooltip.
    static Button* icon_button(const StringName& glyph, const String& tooltip);

    // Overlays that exclude one another: the one opening closes its siblings of these names.
    static void close_other_overlays(Node* opening);
    // Draws the eye to a control: it jumps to `amount` times its size and to `tint`, then settles back.
    static void pulse(Control* control, Color tint, float amount = 1.14f);
};
