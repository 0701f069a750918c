// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/builds.h"

#include "portal/protocol_link.h"

namespace tankrusch::portal {

namespace {

// The game's own reading of its executable, pointed at another file.
class FileAsProgram final : public SystemFacts {
  public:
    explicit FileAsProgram(std::string path) : path(std::move(path)) {}
    std::int64_t monotonicSeconds() override { return host.monotonicSeconds(); }
    std::string processorMachine() override { return host.processorMachine(); }
    // The one answer that differs from the host's: whoever asks where the running executable lies
    // is sent to the given file.
    std::string executablePath() override { return path; }
    bool readFile(const std::string& file,
                  const std::function<void(std::span<const std::uint8_t>)>& chunk) override {
        return host.readFile(file, chunk);
    }

  private:
    HostSystemFacts host;
    std::string path;
};

}  // namespace

std::optional<FileFacts> programFileFactsOf(const std::string& path) {
    FileAsProgram system(path);
    // The chunks are thrown away, since only the yes or no matters. An unreadable file ends here
    // as nullopt, before ClientFacts is asked for anything.
    bool readable = system.readFile(path, [](std::span<const std::uint8_t>) {});
    if (!readable) return std::nullopt;
    ClientFacts facts(system);
    ProgramFileFacts file = facts.programFileFacts();
    return FileFacts{file.checksum, file.size};
}

BuildRegistry::BuildRegistry(Database& database, WallClock& clock)
    : database(database), clock(clock) {}

long long BuildRegistry::add(std::uint32_t checksum, std::uint32_t size, const std::string& label) {
    // Widened before binding, so a checksum in the upper half of the 32-bit range, such as
    // 4000000000, is stored as that positive number and still matches in the queries below.
    long long crc = checksum;
    long long bytes = size;
    long long now = clock.now();
    return database.write([&](soci::session& sql) {
        long long id = 0;
        // A pair that is already registered leaves its row untouched, the old label and added_at
        // included.
        sql << "INSERT INTO builds (checksum, size, label, added_at) VALUES (:c, :s, :l, :t)"
               " ON CONFLICT (checksum, size) DO NOTHING",
            soci::use(crc), soci::use(bytes), soci::use(label), soci::use(now);
        // Asked for separately because a skipped insert has no new id to give; this finds the row
        // whether it was just made or was there before.
        sql << "SELECT id FROM builds WHERE checksum = :c AND size = :s", soci::use(crc),
            soci::use(bytes), soci::into(id);
        return id;
    });
}

std::vector<Build> BuildRegistry::list() {
    std::vector<Build> builds;
    Build build;
    long long crc = 0;
    long long bytes = 0;
    database.read([&](soci::session& sql) {
        builds.clear();
        soci::statement statement =
            (sql.prepare << "SELECT id, checksum, size, label, added_at FROM builds ORDER BY id",
             soci::into(build.id), soci::into(crc), soci::into(bytes), soci::into(build.label),
             soci::into(build.addedAt));
        statement.execute();
        while (statement.fetch()) {
            // Undoes the widening done in `add`: the column holds nothing above 32 bits for rows
            // written there, so the cast gives back the same number.
            build.checksum = static_cast<std::uint32_t>(crc);
            build.size = static_cast<std::uint32_t>(bytes);
            // Stores a copy, because the next fetch writes into the same `build`.
            builds.push_back(build);
        }
    });
    return builds;
}

bool BuildRegistry::remove(long long id) {
    return database.write([&](soci::session& sql) {
        soci::statement statement =
            (sql.prepare << "DELETE FROM builds WHERE id = :i", soci::use(id));
        statement.execute(true);
        // The row count tells a real removal from an id that matched nothing, so removing the same
        // id a second time gives false.
        return statement.get_affected_rows() > 0;
    });
}

// Both facts must match in one row: the checksum of one build with the size of another is not
// known.
bool BuildRegistry::known(std::uint32_t checksum, std::uint32_t size) {
    long long crc = checksum;
    long long bytes = size;
    long long count = 0;
    database.read([&](soci::session& sql) {
        sql << "SELECT COUNT(*) FROM builds WHERE checksum = :c AND size = :s", soci::use(crc),
            soci::use(bytes), soci::into(count);
    });
    return count > 0;
}

}  // namespace tankrusch::portal
