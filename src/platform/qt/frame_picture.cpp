// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/frame_picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tankrusch {

namespace {

constexpr std::size_t frameBytes = std::size_t(displayWidth) * displayHeight;

std::uint64_t eightAt(const std::uint8_t* p) {
    std::uint64_t eight;
    std::memcpy(&eight, p, sizeof eight);
    return eight;
}

// Columns [first, end) of the row where the two differ; the row is known to differ somewhere.
// Equal stretches are skipped eight bytes at a time: a change is usually a sprite's width in
// the middle of the row.
std::pair<int, int> differingColumns(const std::uint8_t* a, const std::uint8_t* b) {
    int first = 0, end = displayWidth;
    while (first + 8 <= displayWidth && eightAt(a + first) == eightAt(b + first)) first += 8;
    while (a[first] == b[first]) ++first;
    while (end - 8 >= first && eightAt(a + end - 8) == eightAt(b + end - 8)) end -= 8;
    while (a[end - 1] == b[end - 1]) --end;
    return {first, end};
}

bool rowDiffers(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, displayWidth) != 0;
}

// Where the index at offset i of an 8-byte load sits in the loaded word.
constexpr unsigned byteShift(int i) {
    return std::endian::native == std::endian::little ? 8u * unsigned(i) : 56u - 8u * unsigned(i);
}

// One row of game pixels into S device pixels each, eight at a time from one 64-bit load of
// their indices. The loop is bound by the table's loads and the stores: eight equal indices,
// which make up about half of the game's pictures (sky, grass, road, the side panel), take
// one look-up and a fill the compiler does with wide stores. The block width known at compile
// time lets it unroll the rest.
template <int S>
void convertRow(QRgb* __restrict to, const std::uint8_t* __restrict from, int width,
                const QRgb* __restrict table) {
    constexpr std::uint64_t everyByte = 0x0101010101010101;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, from + x, sizeof eight);
        QRgb* const block = to + x * S;
        if (eight == (eight & 0xff) * everyByte) {
            const QRgb colour = table[eight & 0xff];
            for (int k = 0; k < 8 * S; ++k) block[k] = colour;
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            const QRgb colour = table[(eight >> byteShift(i)) & 0xff];
            for (int k = 0; k < S; ++k) block[i * S + k] = colour;
        }
    }
    for (; x < width; ++x) {
        const QRgb colour = table[from[x]];
        for (int k = 0; k < S; ++k) to[x * S + k] = colour;
    }
}

}  // namespace

FramePicture::FramePicture() : converted(frameBytes, 0) {
    colours.fill(qRgb(0, 0, 0));
    setScale(1);
}

void FramePicture::setScale(int scale) {
    scale = std::max(scale, 1);
    if (scale == blockSize && !picture.isNull()) return;
    blockSize = scale;
    picture = QImage(displayWidth * scale, displayHeight * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::black);
    stale = true;
}

void FramePicture::setPalette(const Palette& palette) {
    std::array<QRgb, 256> table{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        table[i] = qRgb(palette[i].red, palette[i].green, palette[i].blue);
    if (table == colours) return;
    colours = table;
    stale = true;
}

QRegion FramePicture::update(std::span<const std::uint8_t> indices) {
    if (indices.size() < frameBytes) return {};
    const std::uint8_t* now = indices.data();
    std::uint8_t* before = converted.data();
    if (stale) {
        stale = false;
        const QRect all(0, 0, displayWidth, displayHeight);
        convert(all, now);
        std::memcpy(before, now, frameBytes);
        return all;
    }
    // Bands of consecutive changed rows, each as wide as its changes reach: the ball, the
    // truck and the counters each make a small one of their own.
    QRegion changed;
    int top = -1, left = displayWidth, right = 0;  // the band being gathered, if top >= 0
    for (int y = 0; y <= displayHeight; ++y) {
        const std::size_t at = std::size_t(y) * displayWidth;
        if (y < displayHeight && rowDiffers(now + at, before + at)) {
            if (top < 0) top = y;
            auto [first, end] = differingColumns(now + at, before + at);
            left = std::min(left, first);
            right = std::max(right, end);
            continue;
        }
        if (top < 0) continue;
        const QRect band(left, top, right - left, y - top);
        convert(band, now);
        for (int r = top; r < y; ++r) {
            const std::size_t from = std::size_t(r) * displayWidth + std::size_t(left);
            std::memcpy(before + from, now + from, std::size_t(right - left));
        }
        changed += band;
        top = -1, left = displayWidth, right = 0;
    }
    return changed;
}

void FramePicture::convert(const QRect& area, const std::uint8_t* indices) {
    // Everything in locals and plain pointers: the picture's stores could alias any member or
    // the rectangle, which would then be read again after every pixel.
    std::uint8_t* const bits = picture.bits();  // ours alone: nothing detaches per row
    const std::size_t stride = std::size_t(picture.bytesPerLine());
    const QRgb* const table = colours.data();
    const int s = blockSize, left = area.left(), width = area.width();
    const std::size_t rowBytes = std::size_t(width) * s * sizeof(QRgb);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const std::uint8_t* from = indices + std::size_t(y) * displayWidth + left;
        std::uint8_t* firstLine =
            bits + std::size_t(y) * s * stride + std::size_t(left) * s * sizeof(QRgb);
        switch (s) {
            case 1:
                convertRow<1>(reinterpret_cast<QRgb*>(firstLine), from, width, table);
                break;
            case 2:
                convertRow<2>(reinterpret_cast<QRgb*>(firstLine), from, width, table);
                break;
            case 3:
                convertRow<3>(reinterpret_cast<QRgb*>(firstLine), from, width, table);
                break;
            default:
                for (int x = 0; x < width; ++x)
                    std::fill_n(reinterpret_cast<QRgb*>(firstLine) + std::size_t(x) * s, s,
                                table[from[x]]);
        }
        // The other device rows of these blocks are copies of the first.
        for (int k = 1; k < s; ++k) std::memcpy(firstLine + k * stride, firstLine, rowBytes);
    }
}

}  // namespace tankrusch
