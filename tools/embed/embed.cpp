// SPDX-License-Identifier: GPL-3.0-or-later
// tankrusch-embed INPUT OUTPUT SYMBOL
// Writes OUTPUT, a C++ source that defines SYMBOL as the bytes of INPUT and SYMBOL_size.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tankrusch-embed INPUT OUTPUT SYMBOL\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tankrusch-embed: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::string symbol = argv[3];
    std::string text = "#include <cstddef>\n\nextern const unsigned char " + symbol + "[];\n" +
                       "extern const std::size_t " + symbol + "_size;\n" +
                       "alignas(4) const unsigned char " + symbol + "[] = {";
    char number[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 20 == 0) text += "\n";
        std::snprintf(number, sizeof number, "%u,", bytes[i]);
        text += number;
    }
    // An empty file still needs one element to form a valid array.
    if (bytes.empty()) text += "0";
    text += "\n};\nconst std::size_t " + symbol + "_size = " + std::to_string(bytes.size()) + ";\n";
    std::ofstream out(argv[2], std::ios::binary);
    out << text;
    return out ? 0 : 1;
}
