#pragma once

#include <memory>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/scene/canvas_layer.h"

class Button;
class Control;
class JournalPaper;
class Label;
class ScrollContainer;
class Tween;

// The overlay in which a player reads what the quest hands over: one letter at a time on a sheet of old
// paper in the lower left of the screen, with its title, a scrolling body and its signature. It never
// pauses the game, closes the other overlays as it opens and is put away by its button, a key, or another
// overlay or build mode opening. The world root makes one, named "LetterPanel".
class LetterPanel : public CanvasLayer {
    QCLASS(LetterPanel, CanvasLayer)
public:
    static constexpr int LAYER = 23;
    static constexpr Vector2 PAGE_SIZE{320.0f, 340.0f};
    static constexpr float MARGIN = 44.0f;
    // The floor line lies this far above the screen's foot; the sheet stands on it.
    static constexpr float FLOOR = 70.0f;
    static constexpr float HEADROOM = 12.0f;
    static inline const String HINT{"F / ESC   PUT AWAY      WHEEL   SCROLL"};
    static inline const String CLOSE_TEXT{"CLOSE  \u00d7"};

    LetterPanel();

    Signal<> closed;

    bool is_open = false;

    // Opens the reader with this letter, in place of any letter already open.
    void show_text(const String& title, const String& body, const String& signature = String());
    // Puts it away; nothing when it is not open.
    void close();

    // The folio line above a letter with this signature.
    static String folio_for(const String& signature);
    // The sheet's rectangle on a screen of `screen`.
    static Rect2 sheet_rect(Vector2 screen);

    JournalPaper* get_sheet() const { return _sheet; }
    Control* get_root() const { return _root; }
    Label* get_folio() const { return _folio; }
    Label* get_title() const { return _title; }
    Label* get_body() const { return _body; }
    Label* get_signature() const { return _signature; }
    Button* get_close_button() const { return _close; }
    ScrollContainer* get_scroll() const { return _scroll; }

    void _enter_tree() override;
    void _input(const InputEventRef& event) override;

    static void _bind(ClassInfo& info);

private:
    void _build();
    void _layout();

    Control* _root = nullptr;
    JournalPaper* _sheet = nullptr;
    Label* _folio = nullptr;
    Button* _close = nullptr;
    Label* _title = nullptr;
    ScrollContainer* _scroll = nullptr;
    Label* _body = nullptr;
    Label* _signature = nullptr;
    std::shared_ptr<Tween> _transition;
};
