/*
 * Checks shaders and materials from the source text to the values a node draws with. Shader code
 * is parsed into uniforms with defaults; a material keeps its own values over those defaults, so
 * several materials can share one shader and still differ. Parameters are reached by name or
 * through a node's property path, which is how a tween drives them. The test that reads files
 * points the resource root at a temporary folder, and warnings are captured and counted where a
 * name, a kind or a file is wrong.
 */
#include "engine/render/shader_material.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/io/resource_loader.h"
#include "engine/render/canvas_item_material.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "tests/support/warning_capture.h"

namespace {

// Covers the ways a default can appear: a plain number, one number spread over a vec3, a full
// constructor, and none at all for plain and the sampler. The tests spell out these numbers, so a
// change here must be carried into them.
const char* FLASH = R"(uniform float amount = 0.25;
uniform int steps = 3;
uniform bool inverted = true;
uniform vec2 drift = vec2(1.5, -2.0);
uniform vec3 tint = vec3(0.5);
uniform vec4 flash_color = vec4(1.0, 0.5, 0.25, 1.0);
uniform float plain;
uniform sampler2D noise;
void fragment() {
    COLOR.rgb = mix(COLOR.rgb, flash_color.rgb, amount);
}
)";

// The check is an EXPECT because the ASSERT macros need a function that returns void. A failed
// parse is reported with the parser's message, and the shader still goes to the caller.
std::shared_ptr<Shader> make_shader(const char* code) {
    auto s = std::make_shared<Shader>();
    String message;
    EXPECT_EQ(s->set_code(code, message), OK) << message;
    return s;
}

// The folder doubles as the resource root, so logical paths find the shader files written here.
class ShaderFiles : public testing::Test {
protected:
    // The variable is set before the root is reset and the cache emptied, so the test's lookups
    // start from this folder and not from what an earlier test loaded. The process id in the
    // folder name keeps simultaneous runs apart.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("quorvel-shader-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "assets" / "shaders");
        setenv("QUORVEL_RESOURCES", dir.c_str(), 1);
        ResourceLoader::reset_resource_root();
        ResourceLoader::clear_cache();
    }
    // Undoes the setup before the folder goes, so later tests in the same process neither resolve
    // paths into it nor meet its cached shaders.
    void TearDown() override {
        unsetenv("QUORVEL_RESOURCES");
        ResourceLoader::reset_resource_root();
        ResourceLoader::clear_cache();
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is written
    // out before a test loads it. The name includes the extension, which the path given to load
    // leaves out.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "assets" / "shaders" / name) << text;
    }
    std::filesystem::path dir;
};

}  // namespace

TEST(Shader, ReadsEachKindOfUniformAndItsDefault) {
    auto s = make_shader(FLASH);
    ShaderMaterial m(s);
    EXPECT_EQ(m.get_shader_parameter("amount"), Variant(0.25));
    EXPECT_EQ(m.get_shader_parameter("steps"), Variant(3));
    EXPECT_EQ(m.get_shader_parameter("inverted"), Variant(true));
    EXPECT_EQ(m.get_shader_parameter("drift"), Variant(Vector2(1.5f, -2.0f)));
    // The single 0.5 fills all three components, and alpha is 1 because a vec3 has none to give.
    EXPECT_EQ(m.get_shader_parameter("tint"), Variant(Color(0.5f, 0.5f, 0.5f, 1.0f)));
    EXPECT_EQ(m.get_shader_parameter("flash_color"), Variant(Color(1.0f, 0.5f, 0.25f, 1.0f)));
    // A float declared without a default reads as zero, not as an empty Variant.
    EXPECT_EQ(m.get_shader_parameter("plain"), Variant(0.0));
    ASSERT_NE(s->find_uniform("noise"), nullptr);
    EXPECT_EQ(s->find_uniform("noise")->type, Shader::TYPE_SAMPLER2D);
    // The GPU sees the declarations without their defaults, which GLES does not allow.
    EXPECT_EQ(s->get_compiled_code().find("= 0.25"), String::npos);
    EXPECT_NE(s->get_compiled_code().find("uniform float amount;"), String::npos);
    EXPECT_FALSE(s->reads_screen());
    EXPECT_TRUE(
        make_shader("void fragment() { COLOR = texture(SCREEN_TEXTURE, SCREEN_UV); }")->reads_screen());
}

TEST(Shader, AMalformedDefaultIsAnError) {
    Shader s;
    String message;
    // Three components do not fit a vec2, so the code is refused instead of the default being
    // dropped.
    EXPECT_EQ(s.set_code("uniform vec2 at = vec3(1.0, 2.0, 3.0);", message), ERR_PARSE_ERROR);
    EXPECT_NE(message.find("at"), String::npos);
}

TEST(ShaderMaterial, DuplicatesKeepTheirOwnValues) {
    auto a = std::make_shared<ShaderMaterial>(make_shader(FLASH));
    a->set_shader_parameter("amount", 0.5);
    auto b = a->duplicate();
    EXPECT_EQ(b->get_shader(), a->get_shader());
    EXPECT_EQ(b->get_shader_parameter("amount"), Variant(0.5));
    // After the copy each side changes a different parameter, so a value store shared by the two
    // would show up in one of the checks below.
    b->set_shader_parameter("amount", 0.9);
    a->set_shader_parameter("flash_color", Color(0, 1, 0, 1));
    EXPECT_EQ(a->get_shader_parameter("amount"), Variant(0.5));
    EXPECT_EQ(b->get_shader_parameter("amount"), Variant(0.9));
    EXPECT_EQ(b->get_shader_parameter("flash_color"), Variant(Color(1.0f, 0.5f, 0.25f, 1.0f)));
}

// A holder that knows only that it has some material (the figure's outgoing frame) copies it whole: the
// copy keeps the kind, the modes and the values of the moment, and goes its own way after.
TEST(Material, ACopyThroughTheBaseKeepsItsKindAndGoesItsOwnWay) {
    auto shader = std::make_shared<ShaderMaterial>(make_shader(FLASH));
    shader->set_blend_mode(Material::BLEND_ADD);
    shader->set_shader_parameter("amount", 0.5);
    std::shared_ptr<Material> base = shader;
    // The cast gives null unless duplicate(), called through the base pointer, made a whole
    // ShaderMaterial.
    auto copy = std::dynamic_pointer_cast<ShaderMaterial>(base->duplicate());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, shader);
    EXPECT_EQ(copy->get_blend_mode(), Material::BLEND_ADD);
    EXPECT_EQ(copy->get_shader(), shader->get_shader());
    shader->set_shader_parameter("amount", 0.9);
    EXPECT_EQ(copy->get_shader_parameter("amount"), Variant(0.5));

    std::shared_ptr<Material> modes =
        CanvasItemMaterial::shared(Material::BLEND_SUB, Material::LIGHT_MODE_UNSHADED);
    std::shared_ptr<Material> own = modes->duplicate();
    ASSERT_NE(dynamic_cast<CanvasItemMaterial*>(own.get()), nullptr);
    EXPECT_NE(own, modes);
    EXPECT_EQ(own->get_blend_mode(), Material::BLEND_SUB);
    EXPECT_EQ(own->get_light_mode(), Material::LIGHT_MODE_UNSHADED);
    // Asking for the same modes hands out the same instance, so a change made on it in place would
    // reach its other holders. The copy exists to be changed.
    own->set_blend_mode(Material::BLEND_MIX);
    EXPECT_EQ(modes->get_blend_mode(), Material::BLEND_SUB) << "the shared instance is left alone";
}

TEST(ShaderMaterial, RefusesUnknownNamesAndWrongKindsWithOneWarningEach) {
    Log::reset();
    ShaderMaterial m(make_shader(FLASH));
    WarningCapture warnings;
    const std::vector<std::string>& lines = warnings.lines();
    EXPECT_FALSE(m.set_shader_parameter("amonut", 1.0));
    EXPECT_FALSE(m.set_shader_parameter("amonut", 1.0));
    EXPECT_FALSE(m.set_shader_parameter("drift", 1.0));
    EXPECT_FALSE(m.set_shader_texture("amount", nullptr));
    EXPECT_EQ(m.get_shader_parameter("amonut"), Variant());
    EXPECT_EQ(m.get_shader_parameter("drift"), Variant(Vector2(1.5f, -2.0f)));
    // Four refusals give three lines, because the repeated name warns once. The two reads add
    // none, not even the one for the unknown name.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("amonut"), std::string::npos);
    // Numbers convert between the number kinds as GLSL would take them.
    EXPECT_TRUE(m.set_shader_parameter("steps", 2.7));
    // The fraction is cut off: 2.7 becomes 2, not 3.
    EXPECT_EQ(m.get_shader_parameter("steps"), Variant(2));
    EXPECT_TRUE(m.set_shader_parameter("amount", 1));
    EXPECT_EQ(m.get_shader_parameter("amount"), Variant(1.0));
}

TEST(ShaderMaterial, ATweenDrivesAParameterByItsPath) {
    SceneTree tree;
    auto* node = new Node2D();
    tree.get_root()->add_child(node);
    auto m = std::make_shared<ShaderMaterial>(make_shader(FLASH));
    node->set_material(m);
    EXPECT_EQ(node->get_indexed("material:shader_parameter/amount"), Variant(0.25));
    auto tween = node->create_tween();
    tween->tween_property(node, "material:shader_parameter/amount", 1.0, 1.0);
    for (int i = 0; i < 30; ++i) tree.advance(1.0 / 60);
    // Thirty steps of 1/60 s are half of the one-second tween: 0.25 + 0.75 * 0.5 = 0.625. One step
    // moves the value by 0.0125, so the tolerance allows for being one frame off.
    EXPECT_NEAR(m->get_shader_parameter("amount").to_float(), 0.625, 0.02);
    // Seventy steps in all run past the end, where the value must rest exactly on the target.
    for (int i = 0; i < 40; ++i) tree.advance(1.0 / 60);
    EXPECT_EQ(m->get_shader_parameter("amount"), Variant(1.0));
    WarningCapture warnings;
    EXPECT_FALSE(node->set_indexed("material:shader_parameter/nothing", 1.0));
    EXPECT_EQ(warnings.lines().size(), 1u);
}

TEST_F(ShaderFiles, LoadsByLogicalPathAndAMissingFileDrawsPlain) {
    write("hit_flash.glsl", FLASH);
    auto m = ShaderMaterial::load("assets/shaders/hit_flash");
    ASSERT_TRUE(m->get_shader());
    EXPECT_FALSE(m->get_shader()->is_placeholder());
    EXPECT_EQ(m->get_shader_parameter("amount"), Variant(0.25));
    // Both materials share the one shader loaded.
    EXPECT_EQ(ShaderMaterial::load("assets/shaders/hit_flash")->get_shader(), m->get_shader());

    WarningCapture warnings;
    // A missing file still yields a material with a shader, so the caller has no null to handle;
    // the placeholder is told by its flag and its empty code.
    auto missing = ShaderMaterial::load("assets/shaders/gone");
    EXPECT_TRUE(missing->get_shader()->is_placeholder());
    EXPECT_TRUE(missing->get_shader()->get_compiled_code().empty());
    EXPECT_EQ(warnings.lines().size(), 1u);
}

TEST(CanvasItemMaterial, SharedInstancesForTheCommonModes) {
    EXPECT_EQ(CanvasItemMaterial::additive(), CanvasItemMaterial::shared(Material::BLEND_ADD));
    EXPECT_EQ(CanvasItemMaterial::additive()->get_blend_mode(), Material::BLEND_ADD);
    EXPECT_EQ(CanvasItemMaterial::unshaded()->get_light_mode(), Material::LIGHT_MODE_UNSHADED);
    EXPECT_NE(CanvasItemMaterial::unshaded(), CanvasItemMaterial::shared(Material::BLEND_MIX));
}
