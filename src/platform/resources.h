// SPDX-License-Identifier: GPL-3.0-or-later
// Resources of the program, by type and numeric id.
//
// Called by Image::load (RLE images and the bitmap fallback), the Screen (palette bitmap 139),
// the sound players (WAVE resources) and the desktop program (icon 140).
// Promised: the bytes exactly as stored, valid for the life of the Resources object.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tankrusch {

enum class ResourceType {
    rcData,  // an RLE image
    bitmap,  // a BMP file (only the palette bitmap 139)
    wave,    // a RIFF WAVE sound
    icon,    // a PNG icon; several sizes share one id
};

using Bytes = std::span<const std::uint8_t>;

class Resources {
  public:
    virtual ~Resources() = default;

    // The resource of that type and id, or nothing when there is none.
    virtual std::optional<Bytes> find(ResourceType type, int id) const = 0;
};

}  // namespace tankrusch
