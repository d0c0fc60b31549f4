/*
 * Keeps a column of labels in step with a quest log: `bind` connects `refresh` to the log's
 * `changed` signal, and each refresh throws away every row and builds the list anew from the
 * objectives. No row outlives a refresh, so nothing should hold on to one.
 */
#include "game/ui/quest_panel.h"

#include <vector>

#include "engine/ui/label.h"
#include "game/quests/quest_log.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(QuestPanel)

namespace {

constexpr int ROW_GAP = 2;
constexpr int HEADING_SIZE = 10;
constexpr int LINE_SIZE = 13;

}  // namespace

QuestPanel::QuestPanel() {
    set_name("QuestPanel");
    add_theme_constant_override("separation", ROW_GAP);
    set_custom_minimum_size(Vector2(MIN_WIDTH, 0.0f));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    hide();
}

void QuestPanel::bind(QuestLog* quests) {
    // While a log is held, a second call changes nothing, so `refresh` is not connected twice.
    if (_quests.get() || !quests) return;
    _quests = quests;
    quests->changed.connect(this, &QuestPanel::refresh);
    refresh();
}

void QuestPanel::refresh() {
    // Taken out at once (freed at the frame's end), so no old row stands beside the new ones.
    while (get_child_count() > 0) {
        Node* row = get_child(get_child_count() - 1);
        remove_child(row);
        row->queue_free();
    }
    const QuestLog* quests = _quests.get();
    const std::vector<String> lines = quests ? quests->objectives() : std::vector<String>();
    set_visible(!lines.empty());
    if (lines.empty()) return;
    Label* heading = UiStyle::label(HEADING, HEADING_SIZE, UiStyle::MUTED);
    heading->set_name("Heading");
    add_child(heading);
    for (const String& line : lines) {
        Label* row = UiStyle::label(BULLET + line, LINE_SIZE, UiStyle::TEXT);
        row->set_autowrap_mode(Label::AUTOWRAP_WORD);
        add_child(row);
        // All rows are new, so every line pulses on each refresh, also one whose text stayed the
        // same.
        UiStyle::pulse(row, PULSE_TINT, PULSE_SCALE);
    }
}
