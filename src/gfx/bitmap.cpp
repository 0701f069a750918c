// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/bitmap.h"

#include <cstdlib>

namespace tankrusch {

namespace {

// Reads bitmap headers byte by byte and writes 8-bit BMP files. parseBitmap() checks header,
// format, size and pixel range in turn before it fills in the bits, and takes the colours from
// bitmapColourTable(), which can also be called alone and repeats the size checks it needs. The
// view's bits lie in the caller's bytes, which must outlive it; the colours are copies.
constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t infoHeaderSize = 40;
constexpr std::uint32_t uncompressed = 0;
constexpr std::uint32_t bitFields = 3;

// The readers combine little-endian bytes and check no bounds, so callers test the size first.
std::uint32_t u16(Bytes b, std::size_t at) {
    return b[at] | b[at + 1] << 8;
}
std::uint32_t u32(Bytes b, std::size_t at) {
    // The top byte is widened to unsigned before its shift, which could otherwise reach the sign
    // bit of an int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::int32_t s32(Bytes b, std::size_t at) {
    return static_cast<std::int32_t>(u32(b, at));
}

bool isFile(Bytes b) {
    // A packed bitmap starts with its header size, so it passes for a file only if the low 16 bits
    // of that size are 0x4D42.
    return b.size() >= fileHeaderSize && b[0] == 'B' && b[1] == 'M';
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8 & 0xFF);
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The colour count that a reader of the info header derives: colours-used, or 2^bpp when that
// is 0, for headers of at least 40 bytes and at most 8 bits per pixel; otherwise none.
std::size_t colourCount(std::uint32_t headerSize, std::uint32_t bitsPerPixel,
                        std::uint32_t coloursUsed) {
    if (headerSize < infoHeaderSize || bitsPerPixel > 8) return 0;
    return coloursUsed != 0 ? coloursUsed : std::size_t{1} << bitsPerPixel;
}

}  // namespace

std::vector<Rgb> bitmapColourTable(Bytes bytes) {
    std::vector<Rgb> colours;
    std::size_t dib = isFile(bytes) ? fileHeaderSize : 0;
    if (bytes.size() < dib + infoHeaderSize) return colours;
    std::uint32_t headerSize = u32(bytes, dib);
    std::size_t count = colourCount(headerSize, u16(bytes, dib + 14), u32(bytes, dib + 32));
    // The count may come straight from the header, so it is capped before it drives the loop.
    if (count > 256) count = 256;
    // The subtraction cannot wrap, because the size check above ensures at least 40 bytes after
    // dib.
    if (headerSize > bytes.size() - dib) return colours;  // points outside: no colours
    std::size_t start = dib + headerSize;
    // A table cut short by the end of the data gives only its complete four-byte entries.
    for (std::size_t i = 0; i < count && start + 4 * i + 4 <= bytes.size(); ++i) {
        std::size_t at = start + 4 * i;
        // Entries are stored blue, green, red and a spare byte.
        colours.push_back(Rgb{bytes[at + 2], bytes[at + 1], bytes[at]});
    }
    return colours;
}

std::optional<BitmapView> parseBitmap(Bytes bytes) {
    std::size_t dib = isFile(bytes) ? fileHeaderSize : 0;
    if (bytes.size() < dib + infoHeaderSize) return std::nullopt;
    std::uint32_t headerSize = u32(bytes, dib);
    if (headerSize < infoHeaderSize || headerSize > bytes.size() - dib) return std::nullopt;

    BitmapView view;
    std::int32_t width = s32(bytes, dib + 4);
    std::int32_t height = s32(bytes, dib + 8);
    view.bitsPerPixel = static_cast<int>(u16(bytes, dib + 14));
    std::uint32_t compression = u32(bytes, dib + 16);
    bool knownDepth = view.bitsPerPixel == 1 || view.bitsPerPixel == 4 || view.bitsPerPixel == 8 ||
                      view.bitsPerPixel == 16 || view.bitsPerPixel == 24 || view.bitsPerPixel == 32;
    bool knownCoding =
        compression == uncompressed || (compression == bitFields && view.bitsPerPixel >= 16);
    if (!knownDepth || !knownCoding) return std::nullopt;
    // INT32_MIN has no positive counterpart, so std::abs() below could not represent it.
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    view.width = width;
    view.height = std::abs(height);
    view.topDown = height < 0;
    // Rows are padded to 32 bits: 5 pixels of 8 bits are 40 bits, which round up to 64, or 8
    // bytes.
    view.stride = (static_cast<std::size_t>(width) * view.bitsPerPixel + 31) / 32 * 4;

    std::size_t colourBytes = 4 * colourCount(headerSize, view.bitsPerPixel, u32(bytes, dib + 32));
    // With a 40-byte header, three four-byte channel masks follow it in place of a colour table.
    if (compression == bitFields && headerSize == infoHeaderSize) colourBytes = 12;  // masks
    // A file states its pixel offset, counted from its first byte; a packed bitmap's is worked
    // out, such as 40 + 4 * 256 = 1064 for 8 bits with a full table.
    std::size_t bitsOffset = isFile(bytes) ? u32(bytes, 10) : dib + headerSize + colourBytes;
    if (bitsOffset > bytes.size()) return std::nullopt;
    std::size_t available = bytes.size() - bitsOffset;
    // Dividing avoids overflow in stride * height: 100 bytes left at stride 8 allow 12 rows.
    if (view.stride == 0 || static_cast<std::size_t>(view.height) > available / view.stride)
        return std::nullopt;
    view.bits = bytes.subspan(bitsOffset, view.stride * view.height);
    view.colours = bitmapColourTable(bytes);
    return view;
}

std::vector<std::uint8_t> encodeBitmap8(int width, int height,
                                        const std::vector<std::uint8_t>& pixelsTopDown,
                                        const std::vector<Rgb>& colours) {
    std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    std::size_t tableBytes = 4 * colours.size();
    std::size_t bitsOffset = fileHeaderSize + infoHeaderSize + tableBytes;
    std::size_t imageBytes = stride * height;
    std::vector<std::uint8_t> out;
    out.reserve(bitsOffset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<std::uint32_t>(bitsOffset + imageBytes));
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(bitsOffset));
    put32(out, infoHeaderSize);
    put32(out, static_cast<std::uint32_t>(width));
    // A positive height declares rows stored bottom-up, which the loop at the end must match.
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);  // planes
    put16(out, 8);  // bits per pixel
    put32(out, uncompressed);
    put32(out, static_cast<std::uint32_t>(imageBytes));
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    // Zero stands for the full 256 colours of an 8-bit bitmap, as colourCount() reads it.
    put32(out, colours.size() == 256 ? 0 : static_cast<std::uint32_t>(colours.size()));
    put32(out, 0);
    for (const Rgb& c : colours) {
        out.insert(out.end(), {c.blue, c.green, c.red, 0});
    }
    // Needs width * height pixels; the last row goes out first, each padded with zeros to the
    // stride.
    for (int r = height - 1; r >= 0; --r) {
        auto row = pixelsTopDown.begin() + static_cast<std::ptrdiff_t>(r) * width;
        out.insert(out.end(), row, row + width);
        out.insert(out.end(), stride - width, 0);
    }
    return out;
}

}  // namespace tankrusch
