#pragma once

#include <string>
#include <vector>

#include "tools/asset_gen/asset_table.h"

// One picture of every generated image side by side on the night panel, to judge the set as a whole.
class ContactSheet {
public:
    // Reads the written images under `root` and writes the sheet to `out`; returns an empty message on
    // success.
    static std::string write(const std::vector<AssetEntry>& entries, const std::string& root,
                             const std::string& out);
};
