// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/qt/frame_picture.h"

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

// Columns [first, end) of the `width` bytes where the two differ; they are known to differ
// somewhere. Equal stretches are skipped eight bytes at a time: a change is usually a sprite's
// width in the middle of the row.
std::pair<int, int> differingColumns(const std::uint8_t* a, const std::uint8_t* b, int width) {
    int first = 0, end = width;
    while (first + 8 <= width && eightAt(a + first) == eightAt(b + first)) first += 8;
    while (a[first] == b[first]) ++first;
    while (end - 8 >= first && eightAt(a + end - 8) == eightAt(b + end - 8)) end -= 8;
    while (a[end - 1] == b[end - 1]) --end;
    return {first, end};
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

FramePicture::FramePicture() : shown(frameBytes, 0) {
    colours.fill(qRgb(0, 0, 0));
}

void FramePicture::setScale(int scale) {
    scale = std::max(scale, 1);
    if (scale == blockSize) return;
    blockSize = scale;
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

bool FramePicture::canPaintInto(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

QRegion FramePicture::update(std::span<const std::uint8_t> indices, const FrameChanges& changes) {
    if (indices.size() < frameBytes) return {};
    if (stale) {
        stale = false;
        std::memcpy(shown.data(), indices.data(), frameBytes);
        return QRegion(0, 0, displayWidth, displayHeight);
    }
    bands.clear();
    if (changes.isEverywhere()) {
        compare(indices.data(), FrameRect{0, 0, displayWidth, displayHeight});
    } else {
        // Where rectangles overlap, the first one's changes are kept before the next
        // compares, so the overlap is found equal there and nothing is counted twice.
        for (const FrameRect& r : changes.rects()) compare(indices.data(), r);
    }
    return joinedBands();
}

QRegion FramePicture::joinedBands() {
    // A sprite's old and new place make two bands that touch or overlap; as one rectangle
    // they cost a few more pixels to convert but spare the region's banding, which would
    // otherwise be most of the work of a small change. Only where the one rectangle would be
    // large and mostly unchanged are they kept apart.
    constexpr qint64 smallArea = 1024;
    auto joinable = [](const QRect& a, const QRect& b) {
        if (!a.adjusted(-1, -1, 1, 1).intersects(b)) return false;
        const QRect both = a | b;
        const qint64 area = qint64(both.width()) * both.height();
        const qint64 parts = qint64(a.width()) * a.height() + qint64(b.width()) * b.height();
        return area <= 2 * parts || area <= smallArea;
    };
    // One pass: each band joins the first kept rectangle it may join, else is kept itself.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        std::size_t k = 0;
        while (k < kept && !joinable(bands[k], bands[i])) ++k;
        if (k < kept)
            bands[k] |= bands[i];
        else
            bands[kept++] = bands[i];
    }
    bands.resize(kept);
    if (bands.size() == 1) return QRegion(bands.front());
    QRegion changed;
    for (const QRect& band : bands) changed += band;
    return changed;
}

void FramePicture::compare(const std::uint8_t* now, FrameRect area) {
    // Bands of consecutive changed rows, each as wide as its changes reach: the ball, the
    // truck and the counters each make a small one of their own.
    std::uint8_t* const before = shown.data();
    const int columns = area.width;
    int top = -1, left = columns, right = 0;  // the band being gathered, if top >= 0
    const int bottom = area.y + area.height;
    for (int y = area.y; y <= bottom; ++y) {
        const std::size_t at = std::size_t(y) * displayWidth + std::size_t(area.x);
        if (y < bottom && std::memcmp(now + at, before + at, std::size_t(columns)) != 0) {
            if (top < 0) top = y;
            auto [first, end] = differingColumns(now + at, before + at, columns);
            left = std::min(left, first);
            right = std::max(right, end);
            continue;
        }
        if (top < 0) continue;
        for (int r = top; r < y; ++r) {
            const std::size_t from = std::size_t(r) * displayWidth + std::size_t(area.x + left);
            std::memcpy(before + from, now + from, std::size_t(right - left));
        }
        bands.emplace_back(area.x + left, top, right - left, y - top);
        top = -1, left = columns, right = 0;
    }
}

void FramePicture::paint(QImage& target, QPoint origin, const QRegion& area) const {
    if (!canPaintInto(target.format())) return;
    // Everything in locals and plain pointers: the picture's stores could alias any member,
    // which would then be read again after every pixel.
    std::uint8_t* const bits = target.bits();  // detaches once, if shared, not per row
    const std::size_t stride = std::size_t(target.bytesPerLine());
    const QRgb* const table = colours.data();
    const std::uint8_t* const indices = shown.data();
    const int s = blockSize;
    // The game pixels whose whole block lies inside the target.
    auto firstInside = [s](int originAt) { return originAt >= 0 ? 0 : (-originAt + s - 1) / s; };
    const QRect inside = QRect(QPoint(firstInside(origin.x()), firstInside(origin.y())),
                               QPoint((target.width() - origin.x()) / s - 1,
                                      (target.height() - origin.y()) / s - 1)) &
                         QRect(0, 0, displayWidth, displayHeight);
    for (const QRect& wanted : area) {
        const QRect r = wanted & inside;
        if (r.isEmpty()) continue;
        const int left = r.left(), width = r.width();
        const std::size_t rowBytes = std::size_t(width) * s * sizeof(QRgb);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const std::uint8_t* from = indices + std::size_t(y) * displayWidth + left;
            std::uint8_t* firstLine = bits + std::size_t(origin.y() + y * s) * stride +
                                      std::size_t(origin.x() + left * s) * sizeof(QRgb);
            QRgb* to = reinterpret_cast<QRgb*>(firstLine);
            switch (s) {
                case 1:
                    convertRow<1>(to, from, width, table);
                    break;
                case 2:
                    convertRow<2>(to, from, width, table);
                    break;
                case 3:
                    convertRow<3>(to, from, width, table);
                    break;
                default:
                    for (int x = 0; x < width; ++x)
                        std::fill_n(to + std::size_t(x) * s, s, table[from[x]]);
            }
            // The other device rows of these blocks are copies of the first.
            for (int k = 1; k < s; ++k) std::memcpy(firstLine + k * stride, firstLine, rowBytes);
        }
    }
}

}  // namespace tankrusch
