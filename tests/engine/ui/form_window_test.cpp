/*
 * Draws a styled form in a window from a child process, saves it as a picture, and samples that
 * picture in the parent process. The two halves share nothing but the exit code and the picture
 * name, so colours and positions in draw_form must be kept in step with the pixels read by the
 * test. Child positions are relative to the panel, whose corner is at (20, 20), while the samples
 * use window coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/input/input_event_mouse_motion.h"
#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "engine/ui/slider.h"
#include "tests/support/canvas_window.h"
#include "tests/support/virtual_display.h"

namespace {

// Compares each colour channel on its own and leaves alpha out. The tolerance leaves room for
// rounding to bytes and small blending differences.
bool near(Color a, Color b, float tol = 0.08f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

template <class T>
T* put(Node* parent, T* c, Rect2 r) {
    parent->add_child(c);
    c->set_position(r.position);
    c->set_size(r.size);
    return c;
}

// A relative name, so the child and the parent must use the same working directory.
const char* SHOT = "form_window.png";

// Runs in a child process (see run_windowed_child): draws the form and saves the picture.
int draw_form() {
    CanvasWindow window;
    // The code from a failed open becomes the result of the child, which lets the test tell an
    // unavailable window from a failed drawing.
    if (int failed = window.open("quorvel form test", 480, 360)) return failed;
    DisplayServer& display = window.display;
    GLCanvasBackend& backend = window.backend;

    SceneTree tree;
    Viewport* vp = tree.get_root_viewport();
    vp->set_size(display.get_window_size());
    const Color bg(0.05f, 0.05f, 0.05f);
    vp->set_clear_color(bg);
    auto* layer = new CanvasLayer();
    tree.get_root()->add_child(layer);

    auto* panel = put(layer, new Panel(), Rect2(20, 20, 440, 320));
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = Color(0.2f, 0.3f, 0.8f);
    box->border_color = Color(1, 1, 1);
    box->set_border_width_all(4);
    box->set_corner_radius_all(24);
    panel->add_theme_stylebox_override("panel", box);

    auto* title = put(panel, new Label("Settings"), Rect2(24, 16, 200, 30));
    title->add_theme_font_size_override("font_size", 24);
    auto flat = [](Color c) {
        auto s = std::make_shared<StyleBoxFlat>();
        s->bg_color = c;
        return s;
    };
    auto* normal = put(panel, new Button("Normal"), Rect2(24, 60, 120, 40));
    auto* hovered = put(panel, new Button("Hover"), Rect2(160, 60, 120, 40));
    auto* disabled = put(panel, new Button("Off"), Rect2(296, 60, 120, 40));
    // All three buttons get the same set of boxes, so a difference in the picture can come only
    // from the state of each button.
    for (Button* b : {normal, hovered, disabled}) {
        b->add_theme_stylebox_override("normal", flat(Color(0.8f, 0.1f, 0.1f)));
        b->add_theme_stylebox_override("hover", flat(Color(0.1f, 0.8f, 0.1f)));
        b->add_theme_stylebox_override("disabled", flat(Color(0.4f, 0.4f, 0.4f)));
    }
    disabled->set_disabled(true);
    auto* slider = put(panel, new HSlider(), Rect2(24, 130, 214, 20));
    slider->set_value(100);
    slider->add_theme_stylebox_override("grabber_area", flat(Color(1, 0.9f, 0)));
    auto* edit = put(panel, new LineEdit(), Rect2(24, 180, 300, 36));
    edit->set_text("Wanderer");

    CanvasRenderer renderer(&tree);
    tree.advance(SceneTree::PHYSICS_STEP);
    auto motion = std::make_shared<InputEventMouseMotion>();
    // Panel offset plus button offset gives (240, 85), inside the "Hover" button, which covers x
    // 180 to 300 and y 80 to 120.
    motion->position = Vector2(20 + 160 + 60, 20 + 60 + 5);
    tree.push_input(motion);
    // Lets the tree process a frame after the pointer has moved and before the form is drawn.
    tree.advance(SceneTree::PHYSICS_STEP);
    renderer.render(backend);
    // Read before the swap, because the contents of the back buffer are not defined once it has
    // been swapped.
    std::shared_ptr<Image> shot = backend.read_pixels(480, 360);
    display.swap_buffers();
    // A picture that cannot be saved gives 3, which the test reports as a failed drawing process.
    return shot->save_png(SHOT) == OK ? 0 : 3;
}

}  // namespace

// A small form in a real window, read back: the rounded, bordered panel, buttons in their states, a
// slider and a text field.
TEST(ControlWindow, DrawsAFormWithStyledBoxes) {
    std::string why;
    // Removes a picture left by an earlier run, so it cannot be mistaken for this one.
    std::remove(SHOT);
    int code = run_windowed_child(draw_form, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image loaded;
    ASSERT_EQ(loaded.load_png(SHOT), OK);
    const Image* shot = &loaded;
    const Color bg(0.05f, 0.05f, 0.05f);
    EXPECT_TRUE(near(shot->get_pixel(240, 300), Color(0.2f, 0.3f, 0.8f)));  // panel centre
    EXPECT_TRUE(near(shot->get_pixel(240, 21), Color(1, 1, 1)));            // top border
    // The corner's arc has its centre at (44, 44) and radius 24. This pixel lies about 31 away, so
    // the background must show through.
    EXPECT_TRUE(near(shot->get_pixel(22, 22), bg));                         // outside the rounded corner
    // The button starts at 20 + 24 = 44 across and 20 + 60 = 80 down. Sampling five pixels inside
    // that corner reads its box.
    EXPECT_TRUE(near(shot->get_pixel(44 + 5, 80 + 5), Color(0.8f, 0.1f, 0.1f)));   // normal
    EXPECT_TRUE(near(shot->get_pixel(180 + 5, 80 + 5), Color(0.1f, 0.8f, 0.1f)));  // hovered
    EXPECT_TRUE(near(shot->get_pixel(316 + 5, 80 + 5), Color(0.4f, 0.4f, 0.4f)));  // disabled
    EXPECT_TRUE(near(shot->get_pixel(44 + 100, 150 + 10), Color(1, 0.9f, 0)));     // the slider's fill
    // Text drawn somewhere in the field: light letters on its dark box.
    int light = 0;
    // Scans the left part of the text field, which starts at (44, 200) and is 36 high. Counting
    // bright pixels avoids depending on exact glyph shapes.
    for (int y = 200; y < 236; ++y)
        for (int x = 44; x < 200; ++x)
            if (shot->get_pixel(x, y).get_luminance() > 0.6f) ++light;
    EXPECT_GT(light, 40);
}
