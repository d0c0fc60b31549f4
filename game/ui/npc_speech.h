#pragma once

#include <deque>

#include "engine/core/variant.h"
#include "engine/scene/node2d.h"

class CanvasLayer;
class Label;
class PanelContainer;

// A character's spoken lines, one after another, in a box floating above its head on screen. It is made a
// child of the speaker so that it follows it, and it draws on a layer of its own above the world and
// beneath the overlays. It runs on the screen that shows it: nothing of it travels to other peers.
class NpcSpeech : public Node2D {
    QCLASS(NpcSpeech, Node2D)
public:
    static constexpr int LAYER = 12;
    static constexpr double MIN_SECONDS = 3.0;
    static constexpr double SECONDS_PER_CHARACTER = 0.065;
    static constexpr double FADE_SECONDS = 0.3;
    static constexpr float LIFT = 90.0f;
    static constexpr float MARGIN = 8.0f;
    static constexpr float LINE_WIDTH = 280.0f;
    static constexpr Color FILL{0.035f, 0.045f, 0.055f, 0.95f};

    NpcSpeech();

    // Read once, when the box enters the world: set it before adding the node.
    String speaker{"THE ALCHEMIST"};

    // Replaces whatever is queued or showing with `dialogue` (a list of texts) and shows the first at once.
    void speak(const Array& dialogue);

    // How long a line stays: 0.065 s a character, never under 3 s.
    static double seconds_for(const String& line);

    bool is_showing() const;
    String get_line() const;
    double get_time_left() const { return _time_left; }
    size_t get_queued() const { return _lines.size(); }
    PanelContainer* get_box() const { return _box; }

    void _enter_tree() override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    void _next_line();
    void _place();

    std::deque<String> _lines;
    double _time_left = 0.0;
    CanvasLayer* _layer = nullptr;
    PanelContainer* _box = nullptr;
    Label* _line = nullptr;
};
