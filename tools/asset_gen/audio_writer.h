#pragma once

#include <string>
#include <vector>

#include "tools/asset_gen/asset_table.h"

// Writes synthesised samples through libsndfile in the entry's format: 16-bit PCM WAV, Ogg Vorbis or MP3.
class AudioWriter {
public:
    // `samples` are interleaved for the entry's channels. Returns an empty message on success.
    static std::string write(const AssetEntry& entry, const std::vector<float>& samples,
                             const std::string& path);

    // libsndfile numbers every Ogg stream from the clock; give the stream a fixed number instead (and mend
    // each page's checksum), so the same music makes the same file on every run.
    static bool fix_ogg_serial(std::string& bytes, uint32_t serial);
};
