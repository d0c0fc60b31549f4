#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/render/image.h"
#include "engine/scene/viewport.h"
#include "game/services/dimension_manager.h"
#include "game/world/world.h"
#include "tests/game/world/world_fixture.h"
#include "tests/support/game_process.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"
#include "tests/support/warning_capture.h"

namespace fs = std::filesystem;

namespace {

// A resource folder of its own in the temporary folder that shows the generated resources through links,
// so the capture's pictures land there and never in the build tree.
class LinkedResourceRoot {
public:
    // A fresh folder of its own, or `folder` emptied first when one is named.
    explicit LinkedResourceRoot(const char* folder = nullptr) {
        if (folder) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            fs::create_directories(folder, ignored);
            path = folder;
            _kept = true;
        } else {
            std::string pattern = (fs::temp_directory_path() / "quorvel-capture-XXXXXX").string();
            if (::mkdtemp(pattern.data())) path = pattern;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(QUORVEL_RESOURCE_ROOT)) {
            if (entry.path().filename() == World::CAPTURE_FOLDER) continue;
            std::error_code ec;
            fs::create_symlink(entry.path(), fs::path(path) / entry.path().filename(), ec);
        }
    }
    ~LinkedResourceRoot() {
        std::error_code ignored;
        if (!_kept && !path.empty()) fs::remove_all(path, ignored);
    }
    LinkedResourceRoot(const LinkedResourceRoot&) = delete;
    LinkedResourceRoot& operator=(const LinkedResourceRoot&) = delete;

    fs::path picture(const char* name) const { return fs::path(path) / World::CAPTURE_FOLDER / name; }

    std::string path;

private:
    bool _kept = false;
};

// A drawn frame of a plain colour, as the window's loop hands it to the capture.
void draw_frame(SceneTree& tree, Color colour) {
    tree.get_root_viewport()->_frame_drawn([colour] {
        auto shot = std::make_shared<Image>(16, 9);
        shot->fill(colour);
        return shot;
    });
}

}  // namespace

TEST_F(WorldTest, TheCaptureWaitsForItsDelaysAndADrawnFrameThenQuits) {
    LinkedResourceRoot linked;
    ScopedResourceRoot root(linked.path);
    arguments({"--capture"});
    ASSERT_NE(start_main_scene(), nullptr);
    DimensionManager* realms = Services::dimension_manager(&tree);
    const Color forest(0.1f, 0.4f, 0.1f, 1.0f);
    const Color nightmare(0.5f, 0.0f, 0.1f, 1.0f);

    run_seconds(0.9);
    draw_frame(tree, forest);
    EXPECT_FALSE(fs::exists(linked.picture(World::FOREST_PICTURE))) << "taken before its second";
    run_seconds(0.2);
    // The second has passed; the picture is the next frame drawn, and until then the forest stays.
    EXPECT_EQ(realms->current_realm(), DimensionManager::FOREST);
    EXPECT_FALSE(fs::exists(linked.picture(World::FOREST_PICTURE)));
    draw_frame(tree, forest);
    ASSERT_TRUE(fs::exists(linked.picture(World::FOREST_PICTURE)));
    EXPECT_EQ(realms->current_realm(), DimensionManager::NIGHTMARE);

    run_seconds(1.9);
    draw_frame(tree, nightmare);
    EXPECT_FALSE(fs::exists(linked.picture(World::NIGHTMARE_PICTURE)));
    EXPECT_FALSE(tree.is_quit_requested());
    run_seconds(0.2);
    EXPECT_FALSE(tree.is_quit_requested());
    draw_frame(tree, nightmare);
    ASSERT_TRUE(fs::exists(linked.picture(World::NIGHTMARE_PICTURE)));
    EXPECT_TRUE(tree.is_quit_requested());
    EXPECT_EQ(tree.get_exit_code(), 0);

    // Each picture is the frame that was drawn at its moment.
    Image saved;
    ASSERT_EQ(saved.load_png(linked.picture(World::FOREST_PICTURE).string()), OK);
    EXPECT_NEAR(saved.get_pixel(3, 3).g, forest.g, 0.01f);
    ASSERT_EQ(saved.load_png(linked.picture(World::NIGHTMARE_PICTURE).string()), OK);
    EXPECT_NEAR(saved.get_pixel(3, 3).r, nightmare.r, 0.01f);
}

TEST_F(WorldTest, ACaptureWithoutAPictureOfTheScreenSaysSoGoesOnAndFails) {
    LinkedResourceRoot linked;
    ScopedResourceRoot root(linked.path);
    arguments({"--capture"});
    WarningCapture warnings;
    ASSERT_NE(start_main_scene(), nullptr);
    run_seconds(1.1);
    // A frame event with nothing to read, as a loop without a window would raise it.
    tree.get_root_viewport()->_frame_drawn([] { return std::shared_ptr<Image>(); });
    ASSERT_EQ(warnings.lines().size(), 1u);
    EXPECT_NE(warnings.lines()[0].find("forest.png"), std::string::npos) << warnings.lines()[0];
    EXPECT_FALSE(fs::exists(linked.picture(World::FOREST_PICTURE)));
    EXPECT_EQ(Services::dimension_manager(&tree)->current_realm(), DimensionManager::NIGHTMARE);
    // The Nightmare picture is still taken, and the lost one fails the run.
    run_seconds(2.1);
    draw_frame(tree, Color(0.5f, 0.0f, 0.1f, 1.0f));
    EXPECT_TRUE(fs::exists(linked.picture(World::NIGHTMARE_PICTURE)));
    EXPECT_TRUE(tree.is_quit_requested());
    EXPECT_EQ(tree.get_exit_code(), 1);
}

namespace {

// How far a picture is from one flat colour: the share of its pixels that differ clearly from its mean.
struct Spread {
    double varied_share = 0.0;
    size_t colours = 0;
};

Spread spread(const Image& shot) {
    double r = 0, g = 0, b = 0;
    int n = shot.get_width() * shot.get_height();
    for (int y = 0; y < shot.get_height(); ++y)
        for (int x = 0; x < shot.get_width(); ++x) {
            Color c = shot.get_pixel(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
        }
    r /= n;
    g /= n;
    b /= n;
    int varied = 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < shot.get_height(); ++y)
        for (int x = 0; x < shot.get_width(); ++x) {
            Color c = shot.get_pixel(x, y);
            if (std::abs(c.r - r) + std::abs(c.g - g) + std::abs(c.b - b) > 0.04) ++varied;
            colours.insert(static_cast<uint32_t>(std::lround(c.r * 255)) << 16 |
                           static_cast<uint32_t>(std::lround(c.g * 255)) << 8 |
                           static_cast<uint32_t>(std::lround(c.b * 255)));
        }
    return {static_cast<double>(varied) / n, colours.size()};
}

struct Means {
    double r = 0.0, g = 0.0, b = 0.0;
};

Means means(const Image& shot) {
    Means m;
    const double n = static_cast<double>(shot.get_width()) * shot.get_height();
    for (int y = 0; y < shot.get_height(); ++y)
        for (int x = 0; x < shot.get_width(); ++x) {
            const Color c = shot.get_pixel(x, y);
            m.r += c.r / n;
            m.g += c.g / n;
            m.b += c.b / n;
        }
    return m;
}

// The root-mean-square difference of two pictures of one size over every channel, 0 to 1.
double rms_difference(const Image& a, const Image& b) {
    double sum = 0.0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x) {
            const Color p = a.get_pixel(x, y);
            const Color q = b.get_pixel(x, y);
            sum += (p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b);
        }
    return std::sqrt(sum / (3.0 * a.get_width() * a.get_height()));
}

}  // namespace

// The game itself, in a window: `quorvel --capture` saves both pictures and quits on its own.
TEST(WorldCaptureWindow, TheGameSavesAForestAndANightmarePictureAndQuits) {
    // Kept after the run, in one place, for a person to look at.
    const std::string kept = "/tmp/quorvel-capture-" + std::to_string(getpid());
    LinkedResourceRoot linked(kept.c_str());
    std::string why;
    int code = run_windowed_child(
        [&linked] {
            setenv("QUORVEL_RESOURCES", linked.path.c_str(), 1);
            // The driver's threads outlive the window; their memory is not the game's to free.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            // A capture that hangs is ended rather than left to stall the whole run.
            alarm(120);
            execl(QUORVEL_EXECUTABLE, "quorvel", "--capture", static_cast<char*>(nullptr));
            std::perror("quorvel");
            return 127;
        },
        why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "quorvel --capture failed";
    Image shots[2];
    const char* names[2] = {World::FOREST_PICTURE, World::NIGHTMARE_PICTURE};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        fs::path file = linked.picture(names[i]);
        ASSERT_TRUE(fs::exists(file));
        Image& shot = shots[i];
        ASSERT_EQ(shot.load_png(file.string()), OK);
        EXPECT_GE(shot.get_width(), 640);
        EXPECT_GE(shot.get_height(), 360);
        // A drawn scene under the night, not an empty canvas: many colours, and much of the screen off
        // any flat tone.
        Spread s = spread(shot);
        EXPECT_GT(s.colours, 500u);
        EXPECT_GT(s.varied_share, 0.3);
        // The realm's violet night lies over the green floor.
        const Means m = means(shot);
        EXPECT_GE(m.b, 0.75 * m.g) << "mean red " << m.r << ", green " << m.g << ", blue " << m.b;
        std::printf("the capture's picture: %s (mean red %.3f, green %.3f, blue %.3f)\n", file.c_str(), m.r,
                    m.g, m.b);
    }
    // The Nightmare's darker light, its fog and its smoke change the picture well beyond a fire's flicker.
    ASSERT_EQ(shots[0].get_width(), shots[1].get_width());
    ASSERT_EQ(shots[0].get_height(), shots[1].get_height());
    const double difference = rms_difference(shots[0], shots[1]);
    EXPECT_GE(difference, 0.008);
    std::printf("the pictures differ by %.4f (root mean square)\n", difference);
}

// A script that relies on the pictures is told when they could not be saved: both are tried, both are
// named, and the process ends as failed.
TEST(WorldCaptureWindow, PicturesThatCannotBeSavedEndTheGameAsFailed) {
    LinkedResourceRoot linked;
    // A plain file where the pictures' folder belongs stops even a process run as root.
    std::FILE* blocker = std::fopen((fs::path(linked.path) / World::CAPTURE_FOLDER).c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    std::string why;
    if (!ensure_display(why)) GTEST_SKIP() << why;
    const std::string resources = linked.path;
    GameRun run = run_game(QUORVEL_EXECUTABLE, {"--capture"}, 300,
                           [&resources] { setenv("QUORVEL_RESOURCES", resources.c_str(), 1); });
    if (run.errors.find("no display is available") != std::string::npos) GTEST_SKIP() << run.errors;
    ASSERT_FALSE(run.timed_out) << run.errors;
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find(World::FOREST_PICTURE), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(World::NIGHTMARE_PICTURE), std::string::npos) << run.errors;
}
