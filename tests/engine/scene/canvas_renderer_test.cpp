/*
 * Checks what the canvas renderer makes of a scene tree: the order items are drawn in, the tint
 * and light mask they carry, and the batches and vertices they end up in. Collecting records
 * pending drawing and sorts the visible items; building batches does that too, then turns the
 * order into vertices, leaves out what would not show and starts a new draw call where the state
 * requires it. The tests build small trees, run one of these steps and read the resulting lists.
 * The final test compares a renderer kept through many changes with a new one, which guards the
 * reuse of earlier work.
 */
#include "engine/scene/canvas_renderer.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/atlas_texture.h"
#include "engine/render/image_texture.h"
#include "engine/render/shader.h"
#include "engine/render/shader_material.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"

namespace {

// Draws one small square so that it takes part in batching.
class Dot : public Node2D {
public:
    explicit Dot(const char* name) { set_name(name); }
    // One rectangle makes one draw command and four vertices; several tests below count on both
    // numbers.
    void _draw() override { draw_rect(Rect2(0, 0, 4, 4), Color(1, 1, 1)); }
};

// Collects before reading, so each call reflects the tree as it is now.
std::vector<std::string> order_names(CanvasRenderer& r) {
    r.collect();
    std::vector<std::string> out;
    // Filtering by type keeps containers such as plain Node2D parents out of the expected lists.
    for (CanvasItem* item : r.get_draw_order_items())
        if (dynamic_cast<Dot*>(item)) out.push_back(item->get_name().str());
    return out;
}

// The default position puts the square inside the screen, which matters to the tests that build
// batches, since items off the screen are culled. The parent may be a layer, another dot or the
// root.
Dot* add_dot(Node* parent, const char* name, Vector2 at = Vector2(10, 10), int z = 0) {
    auto* d = new Dot(name);
    d->set_position(at);
    d->set_z_index(z);
    parent->add_child(d);
    return d;
}

}  // namespace

TEST(CanvasRenderer, OrdersByLayerThenZThenTreeOrder) {
    SceneTree tree;
    Node* root = tree.get_root();
    auto* ui = new CanvasLayer();
    ui->set_layer(2);
    auto* under = new CanvasLayer();
    under->set_layer(-1);
    // This layer joins the tree first and is still drawn last, because the layer number outranks
    // tree order. Items outside these layers come between -1 and 2.
    root->add_child(ui);
    add_dot(ui, "hud");
    add_dot(root, "world_a");
    Dot* raised = add_dot(root, "raised", Vector2(10, 10), 5);
    add_dot(raised, "child_of_raised");  // relative z: 5 + 0
    // Relative to its parent its z would be 5 - 1 = 4, above the world dots. Taken as absolute, -1
    // puts it below them, although its parent is drawn after them.
    Dot* absolute = add_dot(raised, "absolute", Vector2(), -1);
    absolute->set_z_as_relative(false);
    add_dot(root, "world_b");
    root->add_child(under);
    // The high z counts only inside its own layer, so the dot still comes out first of all.
    add_dot(under, "backdrop", Vector2(), 100);
    CanvasRenderer r(&tree);
    EXPECT_EQ(order_names(r), (std::vector<std::string>{"backdrop", "absolute", "world_a", "world_b",
                                                        "raised", "child_of_raised", "hud"}));
}

TEST(CanvasRenderer, YSortDrawsLowerFeetInFrontAndKeepsSubtreesTogether) {
    SceneTree tree;
    auto* entities = new Node2D();
    entities->set_y_sort_enabled(true);
    tree.get_root()->add_child(entities);
    Dot* tree_far = add_dot(entities, "tree", Vector2(0, 300));
    add_dot(tree_far, "crown", Vector2(0, -200));  // drawn with its tree, not by its own y
    add_dot(entities, "player", Vector2(0, 200));
    add_dot(entities, "rock", Vector2(50, 200));  // same feet: tree order
    add_dot(entities, "spider", Vector2(0, 100));
    // By its y of 400 it would be drawn last. Being behind the parent takes it out of that
    // comparison and puts it ahead of the sorted siblings.
    auto* behind = add_dot(entities, "shadow", Vector2(0, 400));
    behind->set_draw_behind_parent(true);
    CanvasRenderer r(&tree);
    EXPECT_EQ(order_names(r),
              (std::vector<std::string>{"shadow", "spider", "player", "rock", "tree", "crown"}));
}

TEST(CanvasRenderer, HiddenBranchesAreSkippedAndModulateIsInherited) {
    SceneTree tree;
    Dot* parent = add_dot(tree.get_root(), "parent");
    parent->set_modulate(Color(1, 0.5f, 0.5f, 1));
    parent->set_self_modulate(Color(0, 0, 0, 1));  // only the parent itself
    Dot* child = add_dot(parent, "child");
    child->set_modulate(Color(2, 2, 1, 0.5f));  // above 1 brightens
    Dot* hidden = add_dot(tree.get_root(), "hidden");
    add_dot(hidden, "under_hidden");
    hidden->hide();
    auto* layer = new CanvasLayer();
    tree.get_root()->add_child(layer);
    add_dot(layer, "in_hidden_layer");
    layer->hide();

    CanvasRenderer r(&tree);
    EXPECT_EQ(order_names(r), (std::vector<std::string>{"parent", "child"}));
    // The node is still in the tree and can be found by path; it is the hidden parent that makes
    // it invisible.
    EXPECT_FALSE(tree.get_root()->get_node_as<Dot>("hidden/under_hidden")->is_visible_in_tree());
    const auto& order = r.get_draw_order();
    // The parent's tint (1, 0.5, 0.5, 1) times its black self tint is black. The child inherits
    // the tint without the self tint: (1 * 2, 0.5 * 2, 0.5 * 1, 1 * 0.5). The 2 shows that the
    // product is not clamped to 1.
    EXPECT_EQ(order[0].modulate, Color(0, 0, 0, 1));
    EXPECT_EQ(order[1].modulate, Color(2, 1, 0.5f, 0.5f));
    EXPECT_EQ(child->get_modulate_in_tree(), Color(2, 1, 0.5f, 0.5f));
}

TEST(CanvasRenderer, BatchesBreakOnlyForMaterialOrBlendOrFullTextureSlots) {
    SceneTree tree;
    std::vector<std::shared_ptr<ImageTexture>> sheets;
    for (int i = 0; i < 20; ++i)
        sheets.push_back(ImageTexture::create_from_image(std::make_shared<Image>(8, 8)));
    // Twenty textures interleaved: each call holds sixteen.
    for (int i = 0; i < 40; ++i) {
        auto* s = new Sprite2D();
        s->set_texture(sheets[i % 20]);
        s->set_position(Vector2(100, 100));
        tree.get_root()->add_child(s);
    }
    CanvasRenderer r(&tree);
    r.build_batches();
    EXPECT_EQ(r.get_batcher().get_items_drawn(), 40);
    // The first call takes sprites 0 to 15, the second 16 to 31 with textures 16 to 19 and 0 to
    // 11, the third 32 to 39. Grouping by texture could do it in two, but would break the draw
    // order of sprites that overlap.
    EXPECT_EQ(r.get_draw_calls(), 3);

    auto add = std::make_shared<Material>();
    add->set_blend_mode(Material::BLEND_ADD);
    auto* glow = new Sprite2D();
    glow->set_texture(sheets[0]);
    glow->set_material(add);
    glow->set_position(Vector2(100, 100));
    // Added last, it is drawn after the others, so its blend mode costs exactly one more call.
    tree.get_root()->add_child(glow);
    r.build_batches();
    EXPECT_EQ(r.get_draw_calls(), 4);

    // Off-screen items are left out of the batches.
    glow->set_position(Vector2(-5000, 0));
    r.build_batches();
    EXPECT_EQ(r.get_draw_calls(), 3);
    EXPECT_EQ(r.get_batcher().get_items_culled(), 1);
}

// A flash faded out to nothing stays in the tree at alpha 0 over the whole screen: it must cost no fill,
// unless its blend or shader can still change the picture at alpha 0.
TEST(CanvasRenderer, AnItemFadedOutWhollyIsLeftOutUnlessItsBlendStillShows) {
    // One case: how the dot blends, whether it has a shader, the alpha it inherits and whether it
    // must be drawn.
    struct Row {
        const char* name;
        Material::BlendMode blend;
        bool shader;
        float alpha;
        bool drawn;
    };
    // At alpha 0 mixing, adding and subtracting leave the picture as it is, so the dot can be
    // dropped. Multiplying and premultiplied blending use the colour itself, and a shader can
    // write a colour of its own, so those must still be drawn. Alpha 0.01 is small but not zero,
    // so it is drawn too.
    const Row rows[] = {
        {"mixed, faded out", Material::BLEND_MIX, false, 0.0f, false},
        {"added, faded out", Material::BLEND_ADD, false, 0.0f, false},
        {"subtracted, faded out", Material::BLEND_SUB, false, 0.0f, false},
        {"mixed, nearly faded", Material::BLEND_MIX, false, 0.01f, true},
        {"multiplied, faded out", Material::BLEND_MUL, false, 0.0f, true},
        {"premultiplied, faded out", Material::BLEND_PREMULT_ALPHA, false, 0.0f, true},
        {"shaded, faded out", Material::BLEND_MIX, true, 0.0f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a tree of its own, so the counts concern a single dot.
        SceneTree tree;
        auto* flash = new Node2D();
        tree.get_root()->add_child(flash);
        Dot* dot = add_dot(flash, "dot");
        std::shared_ptr<Material> material = std::make_shared<Material>();
        if (row.shader) {
            auto shader = std::make_shared<Shader>();
            String message;
            // This shader writes opaque white whatever the tint, which is why the inherited alpha
            // alone cannot decide.
            ASSERT_EQ(shader->set_code("void fragment() { COLOR = vec4(1.0); }", message), OK) << message;
            material = std::make_shared<ShaderMaterial>(shader);
        }
        // Set after the choice of material, so that the shader case gets its blend mode as well.
        material->set_blend_mode(row.blend);
        dot->set_material(material);
        // Faded through the parent, as a tween on a whole overlay fades it.
        flash->set_modulate(Color(1, 1, 1, row.alpha));
        CanvasRenderer r(&tree);
        r.build_batches();
        EXPECT_EQ(r.get_batcher().get_items_drawn(), row.drawn ? 1 : 0);
        EXPECT_EQ(r.get_batcher().get_vertices().size(), row.drawn ? 4u : 0u);
        // Fading back in draws it again on the next frame.
        flash->set_modulate(Color(1, 1, 1, 1));
        // The same renderer is used again, so being left out of one frame must not stick to the
        // item.
        r.build_batches();
        EXPECT_EQ(r.get_batcher().get_items_drawn(), 1);
        EXPECT_EQ(r.get_batcher().get_vertices().size(), 4u);
    }
}

TEST(CanvasRenderer, HeadlessDrawIsRecordedAndRedrawnOnlyWhenAsked) {
    SceneTree tree;
    Dot* d = add_dot(tree.get_root(), "d");
    CanvasRenderer r(&tree);
    r.collect();
    ASSERT_EQ(d->get_draw_commands().size(), 1u);
    EXPECT_EQ(d->get_draw_commands()[0].type, DrawCommand::RECT);
    // Collecting ran the pending drawing and cleared the request; without a new request the
    // recorded commands stand.
    EXPECT_FALSE(d->is_redraw_pending());
    d->queue_redraw();
    r.collect();
    EXPECT_EQ(d->get_draw_commands().size(), 1u);  // recorded anew, not appended
}

TEST(CanvasRenderer, EveryVertexCarriesItsItemsLightMaskAndTint) {
    SceneTree tree;
    add_dot(tree.get_root(), "lit");
    Dot* fx = add_dot(tree.get_root(), "fx");
    fx->set_light_mask(0b101);
    fx->set_self_modulate(Color(1, 0.5f, 0.25f, 1));
    CanvasRenderer r(&tree);
    r.build_batches();
    const auto& v = r.get_batcher().get_vertices();
    // Two dots of four vertices each: 0 is the first vertex of "lit" and 4 the first of "fx",
    // following tree order.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].light_mask, 1.0f);  // the default mask: the first light layer
    // The bits 0b101 are carried as the number 5 in a float.
    EXPECT_EQ(v[4].light_mask, 5.0f);
    EXPECT_EQ(v[4].g, 0.5f);
    EXPECT_EQ(v[4].b, 0.25f);
    // Screen position: the dot's square starts at its position (10, 10), with no camera.
    EXPECT_EQ(v[0].x, 10.0f);
    // The third vertex is on the lower edge of the square: 10 + 4 = 14.
    EXPECT_EQ(v[2].y, 14.0f);
}

TEST(CanvasRenderer, FilterComesFromTheItemThenTheTextureThenTheSheet) {
    SceneTree tree;
    auto sheet = ImageTexture::create_from_image(std::make_shared<Image>(64, 64));
    sheet->set_filter(Texture2D::FILTER_NEAREST);
    // Both cuts come from the one sheet. This one sets no filter and falls back to the sheet's,
    // while the other sets its own, which wins over the sheet.
    auto cut = std::make_shared<AtlasTexture>(sheet, Rect2(0, 0, 32, 32));
    auto smooth_cut = std::make_shared<AtlasTexture>(sheet, Rect2(32, 0, 32, 32));
    smooth_cut->set_filter(Texture2D::FILTER_LINEAR_MIPMAP);
    auto* parent = new Node2D();
    // A filter set on an item reaches its children and outranks whatever their textures ask for.
    parent->set_texture_filter(Texture2D::FILTER_LINEAR);
    tree.get_root()->add_child(parent);
    struct Row {
        std::shared_ptr<Texture2D> texture;
        Node* under;
        Texture2D::Filter want;
    };
    const Row rows[] = {
        {cut, tree.get_root(), Texture2D::FILTER_NEAREST},
        {smooth_cut, tree.get_root(), Texture2D::FILTER_LINEAR_MIPMAP},
        {cut, parent, Texture2D::FILTER_LINEAR},  // inherited from the parent item
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.want);
        auto* s = new Sprite2D();
        s->set_texture(r.texture);
        s->set_position(Vector2(100, 100));
        r.under->add_child(s);
        CanvasRenderer renderer(&tree);
        renderer.build_batches();
        // The count is asserted before the first batch is read, since indexing an empty list would
        // be undefined.
        ASSERT_EQ(renderer.get_batcher().get_batches().size(), 1u);
        const CanvasBatch& b = renderer.get_batcher().get_batches()[0];
        ASSERT_EQ(b.texture_count, 1);
        EXPECT_EQ(b.filters[0], r.want);
        // Freed before the next row, so that the next tree state again yields a single batch with
        // one texture.
        s->free();
    }
}

// A renderer keeps what it built for the items that did not change; whatever changed, a frame must come
// out exactly as a renderer that never saw the frames before would build it.
TEST(CanvasRenderer, AFrameBuiltOnTheLastOneEqualsOneBuiltAfresh) {
    SceneTree tree;
    auto sheet_a = ImageTexture::create_from_image(std::make_shared<Image>(16, 16));
    auto sheet_b = ImageTexture::create_from_image(std::make_shared<Image>(16, 16));
    auto* world = new Node2D();
    // With sorting on, a change of height also changes the draw order, so the kept renderer has to
    // reorder as well as move items.
    world->set_y_sort_enabled(true);
    tree.get_root()->add_child(world);
    std::vector<Sprite2D*> sprites;
    for (int i = 0; i < 12; ++i) {
        auto* s = new Sprite2D();
        // Sprites 0, 3, 6 and 9 use the second sheet, so the textures alternate along the draw
        // order.
        s->set_texture(i % 3 ? sheet_a : sheet_b);
        s->set_position(
            Vector2(20.0f + 30.0f * static_cast<float>(i), 200.0f - 10.0f * static_cast<float>(i % 5)));
        world->add_child(s);
        sprites.push_back(s);
    }
    Dot* hud = add_dot(tree.get_root(), "hud");
    auto glow = std::make_shared<Material>();
    // One change to the scene, with the name shown when a check fails. The steps run once each, in
    // order, and each acts on the scene the earlier ones left, so moving or repeating one alters
    // the later cases; the dot freed in one of them must not be used after it.
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The lambdas capture by reference and act on the live scene. The move to y = 260 puts that
    // sprite at the end of the sorted order. Resizing the screen to 300 wide leaves the sprites at
    // x = 320 and 350 outside, although the sprites themselves did not change.
    const Step steps[] = {
        {"nothing", [] {}},
        {"one moves past others", [&] { sprites[3]->set_position(Vector2(110, 260)); }},
        {"one changes frame",
         [&] {
             sprites[5]->set_hframes(2);
             sprites[5]->set_frame(1);
         }},
        {"a tint", [&] { sprites[7]->set_modulate(Color(1, 0.5f, 0.5f)); }},
        {"a material then its blend",
         [&] {
             // The material is attached and altered within one frame here. The next step alters it
             // while the sprite keeps the same object, so a renderer that compared only pointers
             // would miss the change; the sheet's filter is the same kind of case.
             sprites[2]->set_material(glow);
             glow->set_blend_mode(Material::BLEND_ADD);
         }},
        {"the blend alone", [&] { glow->set_blend_mode(Material::BLEND_SUB); }},
        {"a texture's filter", [&] { sheet_a->set_filter(Texture2D::FILTER_NEAREST); }},
        {"a light mask", [&] { sprites[9]->set_light_mask(4); }},
        {"one hidden", [&] { sprites[0]->hide(); }},
        {"one leaves the screen", [&] { sprites[1]->set_position(Vector2(-900, 0)); }},
        {"the last one freed", [&] { hud->free(); }},
        {"one added", [&] { add_dot(world, "late", Vector2(50, 190)); }},
        {"the screen resized", [&] { tree.get_root_viewport()->set_size(Vector2(300, 200)); }},
    };
    // Built once before the steps, so even the first one, which changes nothing, starts from an
    // earlier frame.
    CanvasRenderer kept(&tree);
    kept.build_batches();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // The kept renderer builds first, so it is the one that meets each change. Collecting
        // clears an item's redraw request, and a fresh renderer going first would hide whether the
        // kept one copes with it.
        kept.build_batches();
        CanvasRenderer fresh(&tree);
        fresh.build_batches();
        const CanvasBatcher& a = kept.get_batcher();
        const CanvasBatcher& b = fresh.get_batcher();
        // The sizes are asserted because the loop reads both lists by one index.
        ASSERT_EQ(a.get_vertices().size(), b.get_vertices().size());
        for (size_t i = 0; i < a.get_vertices().size(); ++i) {
            const BatchVertex &p = a.get_vertices()[i], &q = b.get_vertices()[i];
            // The floats are compared exactly on purpose: both renderers should do the same
            // arithmetic on the same scene, and a tolerance could let a slightly stale vertex
            // through.
            ASSERT_TRUE(p.x == q.x && p.y == q.y && p.u == q.u && p.v == q.v && p.r == q.r && p.g == q.g &&
                        p.b == q.b && p.a == q.a && p.slot == q.slot && p.light_mask == q.light_mask)
                << "vertex " << i;
        }
        EXPECT_EQ(a.get_indices(), b.get_indices());
        ASSERT_EQ(a.get_batches().size(), b.get_batches().size());
        for (size_t i = 0; i < a.get_batches().size(); ++i) {
            const CanvasBatch &p = a.get_batches()[i], &q = b.get_batches()[i];
            // Materials and textures are compared by identity, so an equal-looking but different
            // object counts as a difference.
            EXPECT_EQ(p.material, q.material);
            EXPECT_EQ(p.blend, q.blend);
            EXPECT_EQ(p.light_mask, q.light_mask);
            EXPECT_EQ(p.first_index, q.first_index);
            EXPECT_EQ(p.index_count, q.index_count);
            // Asserted, since this count bounds the loop over the slots of both batches.
            ASSERT_EQ(p.texture_count, q.texture_count);
            for (int t = 0; t < p.texture_count; ++t) {
                EXPECT_EQ(p.textures[t], q.textures[t]);
                EXPECT_EQ(p.filters[t], q.filters[t]);
            }
        }
        // Equal vertices alone would not show whether an item was wrongly counted, so the drawn
        // and culled totals must agree too.
        EXPECT_EQ(a.get_items_drawn(), b.get_items_drawn());
        EXPECT_EQ(a.get_items_culled(), b.get_items_culled());
    }
    // A frame where nothing changed builds nothing again.
    kept.build_batches();
    // Reuse shows in the counts: the items kept from the frame before must equal the items drawn.
    // The comparisons above would also pass for a renderer that rebuilt everything.
    EXPECT_EQ(kept.get_batcher().get_items_kept(), kept.get_batcher().get_items_drawn());
}
