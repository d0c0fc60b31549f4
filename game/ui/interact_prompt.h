#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/ui/panel_container.h"

class Label;
class Tween;

// A key cap and a line of text floating above what the local player can use, in screen pixels. It fades
// in when the player's focus settles on something, follows it every frame, picks up a changed line
// without fading again, and fades out when the focus leaves. A target freed while shown leaves the
// prompt where it was until the next change of focus.
class InteractPrompt : public PanelContainer {
    QCLASS(InteractPrompt, PanelContainer)
public:
    // Pixels between the target's origin and the prompt's bottom edge.
    static constexpr float LIFT = 46.0f;
    // Over a target with a fire gauge, the pixels kept between the prompt's bottom and the gauge's top.
    static constexpr float GAUGE_GAP = 4.0f;
    static constexpr double FADE_IN_SECONDS = 0.14;
    static constexpr double FADE_OUT_SECONDS = 0.12;
    static constexpr const char* KEY = "F";

    InteractPrompt();

    // Connected to the player's focus_changed: fades in above `target` with its line, or out for none.
    void show_for(Node* target);

    Node* get_target() const { return _target.get(); }
    const String& get_text() const { return _text; }
    Label* get_label() const { return _label; }

    void _process(double delta) override;

private:
    // The target's current line: its interact text, or nothing when it offers none.
    String _read() const;
    void _fit();
    void _place();
    void _fade_to(float alpha, double seconds);

    ObjectRef<Node> _target;
    String _text;
    Label* _label = nullptr;
    std::shared_ptr<Tween> _fade;
};
