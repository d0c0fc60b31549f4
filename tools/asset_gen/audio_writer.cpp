/*
 * Turns float samples into a finished sound file, encoding into a ".part" file beside the target
 * so that the target path is not touched until encoding has succeeded. WAV and MP3 results are
 * then renamed into place. An Ogg result is read back into memory, given a fixed stream number
 * page by page, and written out through the generator's own file writer. Failures come back as a
 * message, success as an empty string.
 */
#include "tools/asset_gen/audio_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tools/asset_gen/asset_generator.h"

namespace {

// Ogg's checksum runs from the top bit down, starts at zero and has no final inversion, so a
// common reflected CRC-32 would not match. The table is filled once, on the first call; entry 1,
// for example, comes out as 0x04c11db7.
uint32_t ogg_crc(const unsigned char* data, size_t n) {
    static uint32_t table[256] = {};
    static const bool ready = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            table[i] = r;
        }
        return true;
    }();
    (void)ready;
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) & 0xff) ^ data[i]];
    return crc;
}

// Any format other than WAV and OGG falls through to MP3, so pass only sound formats.
int sndfile_format(AssetFormat f) {
    switch (f) {
        case AssetFormat::WAV:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case AssetFormat::OGG:
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        default:
            return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
}

}  // namespace

// Edits `bytes` in place; on false, the pages before the bad one have already been changed.
bool AudioWriter::fix_ogg_serial(std::string& bytes, uint32_t serial) {
    auto* d = reinterpret_cast<unsigned char*>(bytes.data());
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 27 || bytes.compare(pos, 4, "OggS") != 0) return false;
        // Byte 26 counts the segment lengths that follow the 27-byte header. Two segments of 255
        // and 10 make a page of 27 + 2 + 265 = 294 bytes.
        size_t segments = d[pos + 26];
        if (bytes.size() - pos < 27 + segments) return false;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += d[pos + 27 + i];
        size_t page = 27 + segments + body;
        if (bytes.size() - pos < page) return false;
        for (int i = 0; i < 4; ++i) d[pos + 14 + i] = static_cast<unsigned char>(serial >> (8 * i));
        // The checksum covers its own field as zeros and the new serial, so both must be set
        // before it is computed.
        for (int i = 0; i < 4; ++i) d[pos + 22 + i] = 0;
        uint32_t crc = ogg_crc(d + pos, page);
        for (int i = 0; i < 4; ++i) d[pos + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
        pos += page;
    }
    return true;
}

std::string AudioWriter::write(const AssetEntry& entry, const std::vector<float>& samples,
                               const std::string& path) {
    if (samples.empty()) return "no sound recipe for " + entry.logical;
    std::string tmp = path + ".part";
    SF_INFO info{};
    info.samplerate = entry.sample_rate;
    info.channels = entry.channels;
    info.format = sndfile_format(entry.format);
    SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (!f) return "cannot write " + path + ": " + sf_strerror(nullptr);
    if (entry.format == AssetFormat::OGG) {
        double quality = 0.35;
        sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    }
    // Without clipping, samples beyond full scale would wrap round when converted to integers.
    int clip = SF_TRUE;
    sf_command(f, SFC_SET_CLIPPING, &clip, sizeof(clip));
    // A frame holds one sample per channel: 10 stereo samples make 5 frames.
    sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(entry.channels));
    // Small blocks: the Ogg writer shifts its whole pending stream for every page it hands out.
    sf_count_t written = 0;
    const sf_count_t block = 4096;
    while (written < frames) {
        sf_count_t n = std::min(block, frames - written);
        sf_count_t done = sf_writef_float(f, samples.data() + written * entry.channels, n);
        if (done != n) break;
        written += done;
    }
    // Closing flushes the encoder's last data, so it must come before the file is read back or
    // renamed.
    sf_close(f);
    if (written != frames) return "cannot write all of " + path;
    if (entry.format == AssetFormat::OGG) {
        std::ifstream in(tmp, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        std::string bytes = s.str();
        in.close();
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        if (!fix_ogg_serial(bytes, 0x51564c31u))
            return "libsndfile wrote an unreadable Ogg stream for " + path;
        return AssetGenerator::write_file(path, bytes);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return ec ? "cannot write " + path + ": " + ec.message() : "";
}
