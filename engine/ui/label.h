#pragma once

#include <vector>

#include "engine/ui/control.h"

enum VerticalAlignment { VERTICAL_ALIGNMENT_TOP, VERTICAL_ALIGNMENT_CENTER, VERTICAL_ALIGNMENT_BOTTOM };

// Text in the theme's font, colour, outline and shadow: aligned in its box, wrapped at words when asked,
// or cut with an ellipsis.
class Label : public Control {
    QCLASS(Label, Control)
public:
    enum AutowrapMode { AUTOWRAP_OFF, AUTOWRAP_WORD, AUTOWRAP_ARBITRARY };
    enum OverrunBehavior { OVERRUN_NO_TRIMMING, OVERRUN_TRIM_ELLIPSIS };

    Label();
    explicit Label(const String& text);

    const String& get_text() const { return _text; }
    void set_text(const String& text);
    HorizontalAlignment get_horizontal_alignment() const { return _h_align; }
    void set_horizontal_alignment(HorizontalAlignment a);
    VerticalAlignment get_vertical_alignment() const { return _v_align; }
    void set_vertical_alignment(VerticalAlignment a);
    AutowrapMode get_autowrap_mode() const { return _autowrap; }
    void set_autowrap_mode(AutowrapMode mode);
    bool is_clipping_text() const { return _clip_text; }
    void set_clip_text(bool clip);
    void set_text_overrun_behavior(OverrunBehavior b);
    bool is_uppercase() const { return _uppercase; }
    void set_uppercase(bool upper);

    // The lines as they are drawn at the current width (after wrapping and trimming).
    std::vector<String> get_lines() const;
    int get_line_count() const { return static_cast<int>(get_lines().size()); }
    float get_line_height() const;

    Vector2 get_minimum_size() const override;
    void _draw() override;

    static void _bind(ClassInfo& info);

protected:
    void _resized() override;

private:
    String _shown_text() const;
    std::vector<String> _wrap(float width) const;
    Vector2 _measure_minimum(float wrap_width) const;

    String _text;
    HorizontalAlignment _h_align = HORIZONTAL_ALIGNMENT_LEFT;
    VerticalAlignment _v_align = VERTICAL_ALIGNMENT_TOP;
    AutowrapMode _autowrap = AUTOWRAP_OFF;
    OverrunBehavior _overrun = OVERRUN_NO_TRIMMING;
    bool _clip_text = false;
    bool _uppercase = false;
    // The minimum last found, for as long as nothing it was found from changes: a layout asks it of a
    // label once for every container above it.
    mutable Vector2 _min;
    mutable float _min_width = 0.0f;
    mutable uint64_t _min_revision = 0;
    mutable bool _min_known = false;
};
