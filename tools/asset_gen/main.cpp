// Generates the game's stand-in art and sound under the resource root, from the one table of assets.
//   quorvel_asset_gen --root DIR --fonts DIR [--contact-sheet FILE] [--jobs N]

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/asset_gen/asset_generator.h"
#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/contact_sheet.h"

int main(int argc, char** argv) {
    AssetGenerator::Options options;
    std::string contact_sheet;
    int jobs = 4;
    for (int i = 1; i < argc; ++i) {
        auto value = [&](const char* name) -> const char* {
            if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc) return nullptr;
            return argv[++i];
        };
        if (const char* v = value("--root")) {
            options.root = v;
        } else if (const char* f = value("--fonts")) {
            options.fonts_dir = f;
        } else if (const char* c = value("--contact-sheet")) {
            contact_sheet = c;
        } else if (const char* j = value("--jobs")) {
            jobs = std::clamp(std::atoi(j), 1, 16);
        } else {
            std::fprintf(stderr, "quorvel_asset_gen: unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    if (options.root.empty() || options.fonts_dir.empty()) {
        std::fprintf(stderr,
                     "usage: quorvel_asset_gen --root DIR --fonts DIR [--contact-sheet FILE] [--jobs N]\n");
        return 2;
    }

    // Every asset draws from its own seeded generator, so working on several at once changes no byte.
    const std::vector<AssetEntry>& table = AssetTable::all();
    // The long music tracks start first, so no worker is left alone with one at the end.
    std::vector<size_t> order;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].family == AssetFamily::MUSIC) order.push_back(i);
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].family != AssetFamily::MUSIC) order.push_back(i);
    std::atomic<size_t> next{0};
    std::mutex errors_lock;
    std::vector<std::string> errors;
    auto work = [&] {
        for (size_t i = next++; i < order.size(); i = next++) {
            std::string error = AssetGenerator::generate(table[order[i]], options);
            if (!error.empty()) {
                std::lock_guard<std::mutex> lock(errors_lock);
                errors.push_back(error);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();

    if (errors.empty() && !contact_sheet.empty()) {
        std::string error = ContactSheet::write(table, options.root, contact_sheet);
        if (!error.empty()) errors.push_back(error);
    }
    // Hand back the font caches of the contact sheet's labels, so leak checks see only our own memory.
    cairo_debug_reset_static_data();
    FcFini();
    for (const std::string& e : errors) std::fprintf(stderr, "quorvel_asset_gen: %s\n", e.c_str());
    return errors.empty() ? 0 : 1;
}
