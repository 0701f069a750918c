// SPDX-License-Identifier: GPL-3.0-or-later
// The texts a club makes its own: their few marks read with everything else escaped, the
// built-in texts while none is set, and the pages and prize mails showing the club's.
#include <gtest/gtest.h>

#include "admin_client.h"
#include "portal/service/prize_mails.h"
#include "portal/web/marked_text.h"

namespace tankrusch::portal::testing {
namespace {

// Checks the club's own texts from the marks up to the pages. A table of texts first pins down the
// HTML that markedHtml makes, without a portal. The portal test then reads the pages as a visitor,
// saves the club's texts as the organiser, and reads the same pages again to see them replaced
// and, once emptied, back to the built-in ones. Both clients share one AdminPortal, so what one
// saves the other sees.
TEST(MarkedText, MarksAreReadAndEverythingElseEscaped) {
    // Each text stands beside its exact HTML, line breaks included. A blank line starts a new
    // paragraph, a single line break becomes a br, and a list ends at the first line without its
    // dash. Marks that do not fit stay as plain text: the lone ** in "2 ** 3", and links whose
    // target is a script, starts with two slashes or holds a quote. An empty text gives no
    // paragraph at all.
    struct Case {
        const char* text;
        const char* html;
    } cases[] = {
        {"Ett stycke.\n\nEtt till.", "<p>Ett stycke.</p>\n<p>Ett till.</p>\n"},
        {"rad ett\nrad två", "<p>rad ett<br>rad två</p>\n"},
        {"- ett\n- två\nslut", "<ul>\n<li>ett</li>\n<li>två</li>\n</ul>\n<p>slut</p>\n"},
        {"**fet** text", "<p><strong>fet</strong> text</p>\n"},
        {"2 ** 3", "<p>2 ** 3</p>\n"},
        {"[reglerna](/regler.htm)", "<p><a href=\"/regler.htm\">reglerna</a></p>\n"},
        {"[klubben](https://klubb.example/?a=1&b=2)",
         "<p><a href=\"https://klubb.example/?a=1&amp;b=2\">klubben</a></p>\n"},
        {"[x](javascript:alert(1))", "<p>[x](javascript:alert(1))</p>\n"},
        {"[x](//elsewhere.example)", "<p>[x](//elsewhere.example)</p>\n"},
        {"[x](/a\" onclick=\"y)", "<p>[x](/a&quot; onclick=&quot;y)</p>\n"},
        {"<script>alert('x')</script> & \"",
         "<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; "
         "&amp; &quot;</p>\n"},
        {"", ""},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the text is printed to tell which
    // one failed.
    for (const Case& c : cases) EXPECT_EQ(web::markedHtml(c.text), c.html) << c.text;
}

bool has(const HttpResponse& response, const std::string& text) {
    return response.body.find(text) != std::string::npos;
}

class AdminSettingsTest : public ::testing::TestWithParam<Engine> {};

TEST_P(AdminSettingsTest, TheClubsTextsReplaceTheBuiltInOnesUntilEmptiedAgain) {
    AdminPortal admin(GetParam());
    // The front page invites to join only while a competition runs.
    admin.portal.services->competitions.create("Vintern", admin.portal.clock.time - 600,
                                               admin.portal.clock.time + 86400);
    // This client never logs in, so it sees what the public sees.
    AdminClient visitor(admin.routes);
    HttpResponse rules = visitor.get("/regler.htm");
    // Nothing has been saved yet, so these lines hold the built-in name, rules and footer. The
    // same checks are turned round after the save.
    EXPECT_TRUE(has(rules, "<title>Tävlingsregler – Brisko</title>"));
    EXPECT_TRUE(has(rules, "<p>Du spelar Telvo Tankrusch! på din dator"));
    EXPECT_TRUE(has(rules, "Varje tävling har tio vinnare.</p>"));
    EXPECT_TRUE(has(rules, "<footer>Telvo Tankrusch! är ett gratisspel från Brisko."));
    EXPECT_TRUE(has(visitor.get("/"), "<a href=\"/reg3.htm\">anmäl dig</a>"));

    AdminClient organiser(admin.routes);
    ASSERT_TRUE(organiser.logIn(admin.organiser.email, AdminPortal::password));
    EXPECT_TRUE(has(organiser.get("/admin/installningar"), "Brisko"));
    // The rules use \r\n, as browsers send the lines of a text area, so the marks have to be read
    // across those line ends too. The footer and the rules also carry tags, which must come out
    // escaped.
    HttpResponse saved = organiser.post(
        "/admin/installningar", {{"site_name", "IK Mjölken"},
                                 {"footer", "Klubbens tävling <i>"},
                                 {"join_text", "Anmäl dig [här](/reg3.htm)!"},
                                 {"rules", "Fyra vinnare.\r\n\r\n- Bo i Lund\r\n- <b>Vara med</b>"},
                                 {"mail_signature", "Mvh\nIK Mjölken"}});
    EXPECT_EQ(saved.status, 200);
    rules = visitor.get("/regler.htm");
    EXPECT_TRUE(has(rules, "<title>Tävlingsregler – IK Mjölken</title>"));
    EXPECT_TRUE(has(rules, ">IK Mjölken</a>"));
    EXPECT_TRUE(has(rules, "<footer>Klubbens tävling &lt;i&gt;"));
    EXPECT_TRUE(has(rules, "<p>Fyra vinnare.</p>\n<ul>\n<li>Bo i Lund</li>"));
    EXPECT_TRUE(has(rules, "&lt;b&gt;Vara med&lt;/b&gt;"));
    // The club's rules take the place of the built-in ones; they are not added to them.
    EXPECT_FALSE(has(rules, "tio vinnare"));
    // The front page is a list, made again off the request that finds it changed.
    const char* joinText = "Anmäl dig <a href=\"/reg3.htm\">här</a>!";
    // Asks again until the new text shows, since the first answer after the save may still be the
    // old page. The outer check fails if it never appears.
    EXPECT_TRUE(has(eventually([&] { return visitor.get("/"); },
                               [&](const HttpResponse& page) { return has(page, joinText); }),
                    joinText));
    std::string signature = readSiteText(*admin.portal.database, SiteText::mailSignature);
    EXPECT_EQ(signature, "Mvh\nIK Mjölken");
    // An empty competition and a minimal prize are enough here, since only the end of the mail
    // matters: the signature must follow a blank line with its own line break kept.
    EXPECT_NE(prizeMail(Competition{}, Prize{"a@example.se", "A", std::nullopt, {}}, signature)
                  .body.find("\n\nMvh\nIK Mjölken\n"),
              std::string::npos);

    EXPECT_TRUE(has(organiser.get("/admin/installningar"), ">Mvh\nIK Mjölken</textarea>"))
        << "a text area keeps the text's lines";
    HttpResponse control = organiser.post("/admin/installningar", {{"site_name", "IK\x01"}});
    EXPECT_EQ(control.status, 400) << "a control character";
    organiser.get("/admin/installningar");
    // Sends only two of the fields. An empty value brings back the built-in text, while a field
    // that is not sent keeps what was saved, as the footer shows below.
    organiser.post("/admin/installningar", {{"site_name", ""}, {"rules", ""}});
    rules = visitor.get("/regler.htm");
    EXPECT_TRUE(has(rules, "<title>Tävlingsregler – Brisko</title>")) << "emptied: built in";
    EXPECT_TRUE(has(rules, "tio vinnare"));
    EXPECT_TRUE(has(rules, "<footer>Klubbens tävling")) << "the others stay";
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminSettingsTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing
