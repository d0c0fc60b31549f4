#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/scene/canvas_layer.h"
#include "game/items/items.h"

class Builder;
class Button;
class Control;
class GridContainer;
class Label;
class Player;
class SlotView;
class Tween;
class VBoxContainer;

// The pack overlay: the player arranges the slots, drops stacks on the ground, reads what an item does,
// sees the slots and backpacks in use, and forges the next tier of the calling's weapon. It never pauses
// the game; while it is open the player stands still and the night goes on. It is one of the overlays
// that close one another (the pack, the atlas, the letter reader and build mode).
//
// One class over two files: inventory_panel.cpp (building, opening, input, the slots) and
// inventory_panel_forging.cpp (the upgrade rows and forging).
class InventoryPanel : public CanvasLayer {
    QCLASS(InventoryPanel, CanvasLayer)
public:
    static constexpr int LAYER = 20;
    static constexpr int COLUMNS = 6;
    static constexpr double FADE_SECONDS = 0.15;
    static constexpr float DIM_ALPHA = 0.55f;
    // Surpassed rows and rows waiting for an earlier tier.
    static constexpr float FADED_ROW = 0.55f;
    // The room kept around the panel; a smaller window shows it scaled down evenly.
    static constexpr float SCREEN_MARGIN = 16.0f;
    static constexpr const char* NO_CALLING = "Choose a calling to forge its weapon.";

    // One forging recipe on screen.
    struct UpgradeRow {
        Items::Recipe recipe;
        Control* row = nullptr;
        Button* button = nullptr;
        std::map<StringName, Label*> amounts;
        Label* note = nullptr;
    };

    InventoryPanel();

    bool is_open = false;

    Signal<bool> opened_changed;

    // The local player whose pack is shown, and build mode, which closes the pack as it opens.
    void setup(Player* player, Builder* builder);
    void toggle();
    void open();
    void close();
    // Forges one recipe: the refusal, or empty on success and on a co-op client.
    String craft(const Items::Recipe& recipe);

    // ---- read by tests and the touch controls ----
    Player* get_player() const { return _player.get(); }
    int64_t get_picked() const { return _picked; }
    const std::vector<SlotView*>& get_slot_views() const { return _views; }
    const std::vector<UpgradeRow>& get_rows() const { return _rows; }
    Label* get_capacity() const { return _capacity; }
    Label* get_detail() const { return _detail; }
    Label* get_status() const { return _status; }
    Label* get_no_calling() const { return _no_calling; }
    Button* get_drop_button() const { return _drop_button; }
    Button* get_close_button() const { return _close; }
    Control* get_frame() const { return _frame; }
    Control* get_panel() const { return _panel; }

    void _enter_tree() override;
    void _input(const InputEventRef& event) override;
    void _unhandled_input(const InputEventRef& event) override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    // Building, opening, input and the slots (inventory_panel.cpp).
    void _build();
    VBoxContainer* _build_pack_column(Control* parent);
    void _rebuild_views();
    void _refresh();
    void _on_slot_pressed(int64_t index);
    void _drop(int64_t index);
    void _show_detail(int64_t index);
    void _set_status(const String& text, Color color);
    bool _on_client() const;
    void _fit_to_screen();

    // The upgrade rows and forging (inventory_panel_forging.cpp).
    void _build_forge_column(Control* parent);
    void _refresh_rows();
    void _build_rows(const StringName& calling);
    UpgradeRow _make_row(const Items::Recipe& recipe);
    // The state text of a row; empty when it is ready to forge.
    String _row_state(const Items::Recipe& recipe, int held) const;
    int _held_tier() const;

    ObjectRef<Player> _player;
    ObjectRef<Builder> _builder;
    int64_t _picked = -1;
    std::vector<SlotView*> _views;
    std::vector<UpgradeRow> _rows;
    // Empty until the first refresh, so that even a player without a calling gets its rows built.
    std::optional<StringName> _calling_shown;
    bool _built = false;

    Control* _frame = nullptr;
    Control* _panel = nullptr;
    GridContainer* _grid = nullptr;
    Label* _capacity = nullptr;
    Label* _detail = nullptr;
    Label* _status = nullptr;
    Button* _drop_button = nullptr;
    Button* _close = nullptr;
    VBoxContainer* _row_list = nullptr;
    Label* _no_calling = nullptr;
    std::shared_ptr<Tween> _fade;
};
