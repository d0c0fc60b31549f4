#pragma once

#include <string>

#include "tools/asset_gen/asset_table.h"

// Writes one row of the asset table under the resource root with its family's recipe.
class AssetGenerator {
public:
    struct Options {
        std::string root;       // the resource root: logical paths are laid out under it
        std::string fonts_dir;  // where the Lato typeface is installed
    };

    // Returns an empty message on success, else what went wrong.
    static std::string generate(const AssetEntry& entry, const Options& options);

    // Writes `bytes` to `path` through a temporary file, so a stopped build never leaves half a file.
    static std::string write_file(const std::string& path, const std::string& bytes);
};
