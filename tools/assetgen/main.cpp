// SPDX-License-Identifier: GPL-3.0-or-later
// tankrusch-assetgen: draws the game's pictures, palette, sounds and icon.
//
//   tankrusch-assetgen --out DIR          writes every file of resources/ into DIR
//   tankrusch-assetgen --sheet FILE.png   writes a contact sheet of all images at 4x
//   tankrusch-assetgen --screen FILE.png  writes a composed game frame at 2x
//
// The output depends on nothing but this program: the same files come out on every run.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "artwork.h"
#include "sheet.h"

namespace {

bool write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "tankrusch-assetgen: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

int usage() {
    std::fprintf(stderr,
                 "usage: tankrusch-assetgen --out DIR | --sheet FILE.png | --screen FILE.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tankrusch::art;
    if (argc < 3 || argc % 2 == 0) return usage();
    Artwork art = drawArtwork();
    bool ok = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view option = argv[i];
        std::filesystem::path target = argv[i + 1];
        if (option == "--out") {
            std::error_code error;
            std::filesystem::create_directories(target, error);
            for (const ResourceFile& file : resourceFiles(art))
                ok = write(target / file.name, file.bytes) && ok;
        } else if (option == "--sheet") {
            ok = write(target, contactSheet(art)) && ok;
        } else if (option == "--screen") {
            ok = write(target, composedScreen(art, 2)) && ok;
        } else {
            return usage();
        }
    }
    return ok ? 0 : 1;
}
