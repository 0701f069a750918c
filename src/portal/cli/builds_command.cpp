// SPDX-License-Identifier: GPL-3.0-or-later
#include <fstream>
#include <ostream>
#include <sstream>

#include "portal/cli/command.h"
#include "portal/service/downloads.h"

namespace tankrusch::portal::cli {

namespace {

void keepDownload(CommandContext& context, Services& services, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!file) throw RunError("cannot read " + path);
    std::string name = path.substr(path.find_last_of('/') + 1);
    DownloadStore downloads(services.database, services.clock);
    std::optional<DownloadInfo> kept = downloads.keep(name, bytes.str());
    if (!kept) {
        throw RunError("cannot offer " + name +
                       ": the name may have letters, digits and . _ + - "
                       "only, and the file at most 128 MB");
    }
    context.out << "download " << kept->name << ": " << kept->size << " bytes, sha256 "
                << kept->sha256 << ", at /ladda-ner/" << kept->name << "\n";
}

}  // namespace

int runBuilds(CommandContext& context) {
    std::optional<ParsedSubCommand> command = parseSubCommand(
        context, "builds",
        {{"add",
          "PATH",
          "Registers the game binary PATH as a released build: its CRC-32 and size, computed "
          "as the game computes them of itself. Only scores from registered builds are listed; "
          "flagged scores of the build are verified again.",
          1,
          {{"label", "TEXT", "a name for the build", "the file name", false},
           {"download", "FILE",
            "keep FILE (the program itself, or its package) for players to download from the "
            "portal's /ladda-ner",
            "", false}}},
         {"list", "", "Lists the registered builds.", 0, {}},
         {"remove", "ID", "Forgets a registered build.", 1, {}}});
    if (!command) return 0;
    const Options& options = command->options;
    OperatorSession session = openOperatorSession(options, context);
    BuildRegistry& builds = session.services->builds;
    if (command->word == "add") {
        const std::string& path = options.positional()[0];
        std::optional<FileFacts> facts = programFileFactsOf(path);
        if (!facts) throw RunError("cannot read " + path);
        std::string label = options.value("label", path.substr(path.find_last_of('/') + 1));
        long long id = builds.add(facts->checksum, facts->size, label);
        int listed = session.services->scores.reverifyBuild(facts->checksum, facts->size);
        context.out << "build " << id << ": crc32 " << facts->checksum << ", size " << facts->size
                    << "\n";
        if (listed > 0) context.out << listed << " flagged scores of the build now listed\n";
        if (std::optional<std::string> download = options.value("download")) {
            keepDownload(context, *session.services, *download);
        }
    } else if (command->word == "list") {
        context.out << "ID\tCRC32\tSIZE\tADDED\tLABEL\n";
        for (const Build& build : builds.list()) {
            context.out << build.id << "\t" << build.checksum << "\t" << build.size << "\t"
                        << formatTime(build.addedAt) << "\t" << build.label << "\n";
        }
    } else {
        long long id = idArgument(options.positional()[0]);
        if (!builds.remove(id)) throw RunError("there is no build " + std::to_string(id));
        context.out << "build " << id << " removed\n";
    }
    return 0;
}

}  // namespace tankrusch::portal::cli
