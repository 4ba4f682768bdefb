#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Small media files built byte by byte, for tests of what reads their headers.
namespace kelvo::test {

inline std::string little_endian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

// A RIFF chunk (padded to an even length).
inline std::string riff_chunk(std::string_view id, std::string_view body) {
    std::string out(id);
    out += little_endian(static_cast<std::uint32_t>(body.size()), 4);
    out += body;
    if (body.size() % 2 != 0) out.push_back('\0');
    return out;
}

inline std::string riff_list(std::string_view kind, std::string_view body) {
    return riff_chunk("LIST", std::string(kind) + std::string(body));
}

// An AVI of `frames` run-length coded frames of `width` x `height`, each of which ends at once
// (all the first palette colour): a few hundred bytes, whatever the frame size.
inline std::string run_length_avi(std::uint32_t width, std::uint32_t height, int frames = 5) {
    const std::string frame("\x00\x01", 2);
    std::string palette;
    for (int i = 0; i < 256; ++i) palette += std::string(3, static_cast<char>(i)) + '\0';
    const auto u32 = [](std::uint32_t v) { return little_endian(v, 4); };
    const auto u16 = [](std::uint32_t v) { return little_endian(v, 2); };
    const std::string avih = u32(1000000) + u32(0) + u32(0) + u32(0x10) + u32(frames) + u32(0) +
                             u32(1) + u32(0) + u32(width) + u32(height) + std::string(16, '\0');
    const std::string strh = "vids" + u32(1) + u32(0) + u16(0) + u16(0) + u32(0) + u32(1) + u32(1) +
                             u32(0) + u32(frames) + u32(0) + u32(0xffffffff) + u32(0) +
                             std::string(4, '\0') + u16(width) + u16(height);
    const std::string strf = u32(40) + u32(width) + u32(height) + u16(1) + u16(8) + u32(1) +
                             u32(frame.size()) + u32(0) + u32(0) + u32(256) + u32(0) + palette;
    const std::string header = riff_list(
        "hdrl", riff_chunk("avih", avih) +
                    riff_list("strl", riff_chunk("strh", strh) + riff_chunk("strf", strf)));
    std::string movi;
    std::string index;
    for (int i = 0; i < frames; ++i) {
        index += "00dc" + u32(0x10) + u32(4 + static_cast<std::uint32_t>(movi.size())) +
                 u32(static_cast<std::uint32_t>(frame.size()));
        movi += riff_chunk("00dc", frame);
    }
    return riff_chunk("RIFF",
                      "AVI " + header + riff_list("movi", movi) + riff_chunk("idx1", index));
}

// A tenth of a second of silence: 8 kHz, 16-bit mono PCM.
inline std::string silent_wav() {
    const std::uint32_t samples = 800;
    const auto u32 = [](std::uint32_t v) { return little_endian(v, 4); };
    const auto u16 = [](std::uint32_t v) { return little_endian(v, 2); };
    const std::string format = u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) + u16(16);
    return riff_chunk("RIFF", "WAVE" + riff_chunk("fmt ", format) +
                                  riff_chunk("data", std::string(samples * 2, '\0')));
}

// The start of a PNG of `width` x `height`: its signature and header chunk.
inline std::string png_head(std::uint32_t width, std::uint32_t height) {
    const auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xff),
                           static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)};
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
           std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
}

}  // namespace kelvo::test
