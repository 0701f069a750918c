// SPDX-License-Identifier: GPL-3.0-or-later
// The game hosted by the portal: a file kept by `builds add --download`, offered on
// /ladda-ner with its checksum, served whole, and the pages' download links leading there.
#include "portal/service/downloads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "portal/http/routes.h"
#include "portal_process.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Hands one GET straight to the routes in this process, with no socket or HTTP client in between,
// so a path such as one with ".." arrives exactly as written.
HttpResponse get(PortalRoutes& routes, const std::string& path) {
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    HttpResponse response;
    routes.handle(request, response);
    return response;
}

TEST(Downloads, TheKeptFileIsOfferedWithItsChecksumAndServedWhole) {
    TestPortal portal(Engine::sqlite);
    PortalRoutes routes(*portal.services, web::SiteSettings{});
    // Asked while the store is still empty, since the same path answers 200 once a file is kept.
    HttpResponse none = get(routes, "/ladda-ner");
    EXPECT_EQ(none.status, 303) << "nothing kept: the front page, as before";
    EXPECT_EQ(none.headerValue("Location"), "/");
    EXPECT_NE(get(routes, "/regler.htm").body.find("href=\"http://127.0.0.1:8080/ladda-ner\""),
              std::string::npos)
        << "the layout's download link";

    // Works on the same database as the routes, so a file kept here shows in their next answer.
    DownloadStore downloads(*portal.database, portal.clock);
    // The length is given because the text holds a zero byte: 4 + 1 + 5 + 1 = 11 bytes. Without it
    // the string would end after "game", and the test could not tell a file cut short from a whole
    // one.
    std::string bytes("game\0bytes\xff", 11);
    // A name that climbs out of its folder and one that starts with a dot are both refused.
    EXPECT_FALSE(downloads.keep("../etc/passwd", bytes));
    EXPECT_FALSE(downloads.keep(".hidden", bytes));
    std::optional<DownloadInfo> kept = downloads.keep("tankrusch_1.0.0_amd64.deb", bytes);
    ASSERT_TRUE(kept);
    HttpResponse page = get(routes, "/ladda-ner");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find(kept->sha256), std::string::npos);
    EXPECT_NE(page.body.find("href=\"/ladda-ner/tankrusch_1.0.0_amd64.deb\""), std::string::npos);
    HttpResponse file = get(routes, "/ladda-ner/tankrusch_1.0.0_amd64.deb");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, bytes);
    EXPECT_EQ(file.headerValue("Content-Type"), "application/octet-stream");
    EXPECT_EQ(file.headerValue("Content-Disposition"),
              "attachment; filename=\"tankrusch_1.0.0_amd64.deb\"");
    // An unknown name, a climb to another file and an empty name are all 404, even though a file
    // is kept by now.
    for (const char* path : {"/ladda-ner/other.deb", "/ladda-ner/../portal.db", "/ladda-ner/"})
        EXPECT_EQ(get(routes, path).status, 404) << path;
}

TEST(Downloads, BuildsAddKeepsTheFileForDownload) {
    // The process id keeps test processes running at the same time out of each other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("tankrusch-downloads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string database = "sqlite:" + (folder / "portal.db").string();
    ASSERT_EQ(runPortalCommand({"init", "--database", database}).exitCode, 0);
    std::string program = writeGameProgram(folder.string());
    // One file serves as both the build and the download.
    CommandResult added =
        runPortalCommand({"builds", "add", program, "--download", program, "--database", database});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_NE(added.out.find("download tankrusch: "), std::string::npos) << added.out;
    EXPECT_NE(added.out.find("at /ladda-ner/tankrusch\n"), std::string::npos) << added.out;
    // The build is the same valid one as before, so the exit code 1 comes from the download path,
    // where no file exists.
    CommandResult missing = runPortalCommand({"builds", "add", program, "--download",
                                              (folder / "nope").string(), "--database", database});
    EXPECT_EQ(missing.exitCode, 1);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tankrusch::portal::testing
