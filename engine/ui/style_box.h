#pragma once

#include <array>
#include <memory>

#include "engine/core/color.h"
#include "engine/core/rect2.h"

class CanvasItem;

enum Side { SIDE_LEFT, SIDE_TOP, SIDE_RIGHT, SIDE_BOTTOM };
enum Corner { CORNER_TOP_LEFT, CORNER_TOP_RIGHT, CORNER_BOTTOM_RIGHT, CORNER_BOTTOM_LEFT };

// How a control's box is painted, and the margins its content keeps inside it.
class StyleBox {
public:
    virtual ~StyleBox() = default;
    virtual void draw(CanvasItem& item, Rect2 rect) const = 0;
    virtual std::shared_ptr<StyleBox> duplicate() const = 0;
    // The space content keeps from each side: the content margin when set (>= 0), else the box's own.
    float get_margin(Side side) const;
    float get_content_margin(Side side) const { return _content_margin[side]; }
    void set_content_margin(Side side, float margin) { _content_margin[side] = margin; }
    void set_content_margin_all(float margin) { _content_margin.fill(margin); }
    Vector2 get_minimum_size() const;
    // The rectangle left for content inside `rect`.
    Rect2 content_rect(Rect2 rect) const;

protected:
    virtual float _default_margin(Side) const { return 0.0f; }

private:
    std::array<float, 4> _content_margin{-1, -1, -1, -1};
};

// Draws nothing; only its content margins count.
class StyleBoxEmpty : public StyleBox {
public:
    void draw(CanvasItem&, Rect2) const override {}
    std::shared_ptr<StyleBox> duplicate() const override { return std::make_shared<StyleBoxEmpty>(*this); }
};

// A filled box with per-side borders, per-corner rounding and an optional drop shadow.
class StyleBoxFlat : public StyleBox {
public:
    Color bg_color{0.6f, 0.6f, 0.6f, 1.0f};
    bool draw_center = true;
    Color border_color{0.8f, 0.8f, 0.8f, 1.0f};
    std::array<int, 4> border_width{0, 0, 0, 0};   // by Side
    std::array<int, 4> corner_radius{0, 0, 0, 0};  // by Corner
    Color shadow_color{0, 0, 0, 0.6f};
    int shadow_size = 0;
    Vector2 shadow_offset;
    bool anti_aliasing = true;
    int corner_detail = 8;

    void set_border_width_all(int w) { border_width.fill(w); }
    void set_corner_radius_all(int r) { corner_radius.fill(r); }
    void draw(CanvasItem& item, Rect2 rect) const override;
    std::shared_ptr<StyleBox> duplicate() const override { return std::make_shared<StyleBoxFlat>(*this); }

protected:
    float _default_margin(Side side) const override { return static_cast<float>(border_width[side]); }
};
