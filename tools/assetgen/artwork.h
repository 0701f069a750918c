// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the generator makes: the images by resource id, the palette, and the files
// of resources/ they become.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/image.h"
#include "platform/display.h"

namespace tankrusch::art {

struct Artwork {
    Palette palette;
    std::map<int, std::unique_ptr<Image>> images;  // by resource id
    std::unique_ptr<Image> icon16, icon32;         // the program icon, small and large art
};

Artwork drawArtwork();

struct ResourceFile {
    std::string name;  // as in resources/: 102.rle, 139.bmp, 123.wav, 140-16.png, ...
    std::vector<std::uint8_t> bytes;
};

std::vector<ResourceFile> resourceFiles(const Artwork& art);

// The icon at `pixels` (16, 32, 48, 64, 128 or 256), as RGBA with the transparent index clear.
std::vector<std::uint8_t> iconPng(const Artwork& art, int pixels);

}  // namespace tankrusch::art
