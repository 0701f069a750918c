// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/png.h"

#include <zlib.h>

#include <string>

namespace tankrusch {

namespace {

// Builds a complete PNG in memory from raw pixels. Both encoders at the end send their rows
// through imageData(), which adds the filter bytes and deflates them, then hand the result to
// png(), which sets the chunks in order behind the signature. chunk() frames each piece with its
// length and checksum, and put32() writes the 32-bit numbers high byte first, as PNG requires.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

void chunk(std::vector<std::uint8_t>& out, const char type[5],
           const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers type and data but not the length, which is why start is taken after the
    // length is written.
    put32(out, crc32(std::span<const std::uint8_t>(out.data() + start, out.size() - start)));
}

// Rows of `rowBytes` bytes, each behind filter byte 0, deflated.
std::vector<std::uint8_t> imageData(int height, std::size_t rowBytes,
                                    std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> raw;
    // One extra byte per row for the filter: a 2 by 2 RGBA picture has rowBytes 8 and takes 18
    // bytes.
    raw.reserve((rowBytes + 1) * height);
    for (int r = 0; r < height; ++r) {
        raw.push_back(0);
        auto row = bytes.begin() + static_cast<std::ptrdiff_t>(r * rowBytes);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    // The bound leaves room even for data that deflating makes larger. compress2() reads size as
    // the capacity and sets it to the length written, to which the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    return packed;
}

std::vector<std::uint8_t> png(int width, int height, std::uint8_t colourType,
                              const std::vector<std::uint8_t>& palette,
                              const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    chunk(out, "IHDR", header);
    // PLTE has to precede IDAT; RGBA pictures pass an empty palette and get none.
    if (!palette.empty()) chunk(out, "PLTE", palette);
    chunk(out, "IDAT", data);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace

std::vector<std::uint8_t> encodePngIndexed(int width, int height,
                                           std::span<const std::uint8_t> indices,
                                           const Palette& palette) {
    std::vector<std::uint8_t> table;
    for (const Rgb& c : palette) table.insert(table.end(), {c.red, c.green, c.blue});
    return png(width, height, 3, table, imageData(height, width, indices));
}

std::vector<std::uint8_t> encodePngRgba(int width, int height, std::span<const std::uint8_t> rgba) {
    return png(width, height, 6, {}, imageData(height, static_cast<std::size_t>(width) * 4, rgba));
}

}  // namespace tankrusch
