// SPDX-License-Identifier: GPL-3.0-or-later
// Checks that every #include under src/ runs down the layers drawn in DESIGN.md, never up or
// across. Usage: tankrusch-include-graph <src folder> <DESIGN.md>
//
// The rules are the ```layers block of DESIGN.md, one layer a line: "layer: below...". A layer
// is a folder of src/ (or the file main.cpp); it may include itself and, transitively, every
// layer it names. A file belongs to the longest layer that is a prefix of its path. Toolkit
// headers (<Q...>, <curl/...>) are allowed only in the layers named for them in the block
// ("qt: ...", "curl: ..."). Prints one line per fault, "file:line: why", and exits 1 on any.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rules {
    std::map<std::string, std::vector<std::string>> below;  // layer -> the layers it names
    std::vector<std::string> qtLayers;
    std::vector<std::string> curlLayers;
    std::set<std::string> generated;  // headers made by the build, counted as the bottom layer
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool readRules(const fs::path& design, Rules& rules) {
    std::ifstream in(design);
    if (!in) {
        std::cerr << design.string() << ": cannot be read\n";
        return false;
    }
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
        if (!inBlock) {
            inBlock = line == "```layers";
            continue;
        }
        if (line.rfind("```", 0) == 0) break;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::vector<std::string> rest = words(line.substr(colon + 1));
        if (name == "qt")
            rules.qtLayers = rest;
        else if (name == "curl")
            rules.curlLayers = rest;
        else if (name == "generated")
            rules.generated.insert(rest.begin(), rest.end());
        else
            rules.below[name] = rest;
    }
    if (rules.below.empty()) {
        std::cerr << design.string() << ": no ```layers block\n";
        return false;
    }
    return true;
}

// The layer a path of src/ belongs to: the longest layer that is the path or a folder of it.
std::string layerOf(const Rules& rules, const std::string& path) {
    std::string best;
    for (const auto& [name, _] : rules.below) {
        bool matches = path == name || path.rfind(name + "/", 0) == 0;
        if (matches && name.size() > best.size()) best = name;
    }
    return best;
}

// Everything a layer may include: itself and what it names, transitively.
std::set<std::string> reachable(const Rules& rules, const std::string& layer) {
    std::set<std::string> seen{layer};
    std::vector<std::string> todo{layer};
    while (!todo.empty()) {
        std::string at = todo.back();
        todo.pop_back();
        auto it = rules.below.find(at);
        if (it == rules.below.end()) continue;
        for (const std::string& next : it->second)
            if (seen.insert(next).second) todo.push_back(next);
    }
    return seen;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tankrusch-include-graph <src folder> <DESIGN.md>\n";
        return 2;
    }
    const fs::path src = argv[1];
    Rules rules;
    if (!readRules(argv[2], rules)) return 2;
    for (const auto& [name, names] : rules.below)
        for (const std::string& n : names)
            if (!rules.below.count(n)) {
                std::cerr << argv[2] << ": layer " << name << " names unknown layer " << n << "\n";
                return 2;
            }

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    int faults = 0;
    auto fault = [&](const std::string& where, const std::string& why) {
        std::cout << where << ": " << why << "\n";
        ++faults;
    };
    for (const fs::path& file : files) {
        const std::string path = fs::relative(file, src).generic_string();
        const std::string shown = "src/" + path;
        const std::string layer = layerOf(rules, path);
        if (layer.empty()) {
            fault(shown, "belongs to no layer of DESIGN.md");
            continue;
        }
        const std::set<std::string> allowed = reachable(rules, layer);
        std::ifstream in(file);
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            std::smatch m;
            if (!std::regex_search(line, m, includeLine)) continue;
            const std::string where = shown + ":" + std::to_string(lineNumber);
            const std::string target = m[2];
            if (m[1] == "<") {
                bool qt = target.rfind("Q", 0) == 0;
                bool curl = target.rfind("curl/", 0) == 0;
                if (qt && !contains(rules.qtLayers, layer))
                    fault(where, "includes <" + target + ">: only " + "the qt layers may use Qt");
                if (curl && !contains(rules.curlLayers, layer))
                    fault(where, "includes <" + target + ">: only the curl layers may use libcurl");
                continue;
            }
            if (rules.generated.count(target)) continue;
            std::string resolved = target;
            if (target.find('/') == std::string::npos) {
                // A bare name is a file of the includer's own folder.
                resolved = (fs::path(path).parent_path() / target).generic_string();
            }
            if (!fs::exists(src / resolved)) {
                fault(where, "includes \"" + target + "\", which is no file of src/");
                continue;
            }
            const std::string targetLayer = layerOf(rules, resolved);
            if (!allowed.count(targetLayer))
                fault(where, "includes \"" + target + "\": layer " + layer +
                                 " may not include layer " +
                                 (targetLayer.empty() ? "(none)" : targetLayer));
        }
    }
    if (faults == 0) std::cout << files.size() << " files of src/ include only downwards\n";
    return faults == 0 ? 0 : 1;
}
