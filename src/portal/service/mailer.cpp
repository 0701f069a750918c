// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/mailer.h"

#include <curl/curl.h>
#include <sodium.h>

#include <array>
#include <cstring>
#include <ctime>
#include <limits>

namespace tankrusch::portal {

namespace {

// Builds mail messages, keeps the outbox table and talks to the SMTP server. Outbox::send() and
// request() insert a row and then call the queued hook; a worker reads rows with due(), takes one
// with claim(), and ends with written(), drop(), sent() or failed(). The columns sent_at,
// next_attempt_at, attempts and request together hold a row's state, and the queries select by
// them. SmtpRelay::deliver() formats the message afresh for each attempt and lets curl pull it
// through Upload. ImmediateMailer calls the relay directly and uses the table only when there is
// no relay or the relay fails.
std::string base64(const std::string& text) {
    constexpr int variant = sodium_base64_VARIANT_ORIGINAL;
    std::string out(sodium_base64_ENCODED_LEN(text.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), variant);
    // The macro's length counts the closing zero byte, which must not end up in the message: 3
    // bytes of input take 5 in the buffer and leave 4 characters.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Drops every CR and then puts one before each LF, so "a\nb" and "a\r\nb" both become "a\r\nb" and
// no CR is doubled.
std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Hands the message to curl piece by piece.
struct Upload {
    std::string text;
    std::size_t at = 0;

    // Static because curl calls it through a plain C function pointer, with the Upload as the last
    // argument. Once the text is used up n is 0, which tells curl that the message is complete.
    static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* self) {
        auto* upload = static_cast<Upload*>(self);
        std::size_t n = std::min(size * count, upload->text.size() - upload->at);
        std::memcpy(buffer, upload->text.data() + upload->at, n);
        upload->at += n;
        return n;
    }
};

std::string angle(const std::string& address) {
    return "<" + address + ">";
}

}  // namespace

std::string messageId(const std::string& from) {
    // Unique by its random part; the domain is the sender's, as receiving servers expect.
    std::array<unsigned char, 16> random{};
    randombytes_buf(random.data(), random.size());
    std::array<char, 33> hex{};
    sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
    std::size_t at = from.rfind('@');
    std::string domain = at == std::string::npos ? "tankrusch-portal.invalid" : from.substr(at + 1);
    return "<" + std::string(hex.data()) + "@" + domain + ">";
}

std::string formatMessage(const Mail& mail, const std::string& from, long long date,
                          const std::string& senderName) {
    char when[64];
    std::time_t t = static_cast<std::time_t>(date);
    std::tm parts{};
    gmtime_r(&t, &parts);
    // The time was broken down as UTC, which is why the offset is a fixed +0000. The day and month
    // names follow the process's locale and must stay the English ones of the "C" locale that a
    // program starts with.
    std::strftime(when, sizeof when, "%a, %d %b %Y %H:%M:%S +0000", &parts);
    std::string message;
    message += "Date: " + std::string(when) + "\r\n";
    message += "Message-ID: " + messageId(from) + "\r\n";
    message +=
        "From: " +
        (senderName.empty() ? from : "=?UTF-8?B?" + base64(senderName) + "?= <" + from + ">") +
        "\r\n";
    // Unlike the subject and body, the address goes in as it is, so it must hold no line break.
    message += "To: " + mail.recipient + "\r\n";
    message += "Subject: =?UTF-8?B?" + base64(mail.subject) + "?=\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: base64\r\n\r\n";
    std::string encoded = base64(withCrLf(mail.body));
    // MIME allows at most 76 characters on a base64 line. A body of 60 bytes encodes to 80
    // characters and so gives lines of 76 and 4; an empty body adds none.
    for (std::size_t at = 0; at < encoded.size(); at += 76) {
        message += encoded.substr(at, 76) + "\r\n";
    }
    return message;
}

namespace {

const char* requestName(MailRequest request) {
    return request == MailRequest::confirm ? "confirm" : "reset";
}

// Must know the same words as requestName(), since they are stored in the table. The empty text of
// a mail already written gives nothing, as does an unknown word.
std::optional<MailRequest> requestOf(const std::string& name) {
    if (name == "confirm") return MailRequest::confirm;
    if (name == "reset") return MailRequest::reset;
    return std::nullopt;
}

// The order matters: readEntries() binds its targets by position, so a column added or moved here
// needs the same change there.
const char* const entryColumns =
    "id, recipient, subject, body, created_at, failure, attempts, next_attempt_at, request";

// Reads entryColumns into entries.
template <class... Values>
std::vector<OutboxEntry> readEntries(Database& database, const std::string& query,
                                     const Values&... values) {
    return database.read([&](soci::session& sql) {
        std::vector<OutboxEntry> entries;
        // One entry serves as the target for all rows: each fetch overwrites its bound fields and
        // push_back copies it. It and request are declared before the statement, which refers to
        // them while fetching.
        OutboxEntry entry;
        std::string request;
        soci::statement statement =
            (((sql.prepare << query), ..., soci::use(values)), soci::into(entry.id),
             soci::into(entry.mail.recipient), soci::into(entry.mail.subject),
             soci::into(entry.mail.body), soci::into(entry.createdAt), soci::into(entry.failure),
             soci::into(entry.attempts), soci::into(entry.nextAttemptAt), soci::into(request));
        statement.execute();
        while (statement.fetch()) {
            entry.request = requestOf(request);
            entries.push_back(entry);
        }
        return entries;
    });
}

// Runs one statement that changes rows; how many it changed.
template <class... Values>
long long change(Database& database, const char* statementText, const Values&... values) {
    return database.write([&](soci::session& sql) {
        soci::statement statement = ((sql.prepare << statementText), ..., soci::use(values));
        statement.execute(true);
        return static_cast<long long>(statement.get_affected_rows());
    });
}

}  // namespace

Outbox::Outbox(Database& database, WallClock& clock)
    : database(database), clock(clock), mailClaim("outbox", mailClaimSeconds) {}

// next_attempt_at equals the creation time, so the mail is due at once. True means only that it is
// queued; the hook comes after the insert so that a woken worker can find the row.
bool Outbox::send(const Mail& mail) {
    long long now = clock.now();
    change(database,
           "INSERT INTO outbox (recipient, subject, body, created_at, next_attempt_at)"
           " VALUES (:r, :s, :b, :t, :n)",
           mail.recipient, mail.subject, mail.body, now, now);
    tellQueued();
    return true;
}

// The largest possible time never satisfies the comparison in due(), while list() still shows the
// row. The hook is not called, as there is no work for a worker.
void Outbox::keepUnsent(const Mail& mail, const std::string& reason) {
    long long now = clock.now();
    long long never = std::numeric_limits<long long>::max();
    change(database,
           "INSERT INTO outbox (recipient, subject, body, created_at, failure, next_attempt_at)"
           " VALUES (:r, :s, :b, :t, :f, :n)",
           mail.recipient, mail.subject, mail.body, now, reason, never);
}

// With a relay this blocks until the delivery ends. Each refused call leaves a row of its own, so
// a caller that tries three times in vain leaves three.
bool ImmediateMailer::send(const Mail& mail) {
    if (relay == nullptr) return outbox.send(mail);
    std::optional<std::string> failure = relay->deliver(mail);
    if (failure) outbox.keepUnsent(mail, *failure);
    return !failure;
}

// The account is not looked up here. The row has an empty subject and body, and its non-empty
// request keeps it out of list() until the mail is written.
void Outbox::request(MailRequest request, std::string_view address) {
    long long now = clock.now();
    std::string recipient(address);
    std::string name = requestName(request);
    change(database,
           "INSERT INTO outbox (recipient, subject, body, created_at, next_attempt_at, request)"
           " VALUES (:r, '', '', :t, :n, :q)",
           recipient, now, now, name);
    tellQueued();
}

void Outbox::tellQueued() const {
    // Calling an empty std::function would throw, and a process without a worker may never set the
    // hook.
    if (queued) queued();
}

std::vector<OutboxEntry> Outbox::list() {
    return readEntries(database,
                       "SELECT " + std::string(entryColumns) +
                           " FROM outbox WHERE sent_at IS NULL AND request = '' ORDER BY id DESC");
}

// Reading an entry here reserves nothing, so claim() must succeed before it is handled. The
// current time is bound twice, once for next_attempt_at and once for the placeholder given to the
// claim's condition.
std::vector<OutboxEntry> Outbox::due(std::size_t most, bool requestsOnly) {
    long long now = clock.now();
    return readEntries(database,
                       "SELECT " + std::string(entryColumns) +
                           " FROM outbox WHERE sent_at IS NULL AND next_attempt_at <= :n AND " +
                           QueueClaim::freeAt("", ":m") +
                           (requestsOnly ? " AND request <> ''" : "") + " ORDER BY id LIMIT " +
                           std::to_string(most),
                       now, now);
}

// Say two workers read an entry with attempts = 2 and the first one fails: failed() stores 3 and
// ends the claim. The second then looks for attempts = 2, matches no row and gets false.
bool Outbox::claim(const OutboxEntry& entry) {
    // Only the entry as the worker read it: one that another worker handled meanwhile (sent,
    // written, put off after a failure) is not handled again from the old reading.
    std::string unchanged = "sent_at IS NULL AND attempts = " + std::to_string(entry.attempts) +
                            " AND next_attempt_at = " + std::to_string(entry.nextAttemptAt) +
                            " AND request " + (entry.request ? "<> ''" : "= ''");
    return database.write([&](soci::session& sql) {
        return mailClaim.take(sql, entry.id, clock.now(), "", unchanged);
    });
}

// Clearing request turns the row into an ordinary mail: list() now shows it, and due() with
// requestsOnly passes it over.
void Outbox::written(long long id, const Mail& mail) {
    long long now = clock.now();
    database.write([&](soci::session& sql) {
        sql << "UPDATE outbox SET recipient = :r, subject = :s, body = :b, request = '',"
               " next_attempt_at = :n WHERE id = :i",
            soci::use(mail.recipient), soci::use(mail.subject), soci::use(mail.body),
            soci::use(now), soci::use(id);
        mailClaim.release(sql, id);
    });
}

void Outbox::drop(long long id) {
    change(database, "DELETE FROM outbox WHERE id = :i", id);
}

// The row is kept, unlike in drop(); a set sent_at shuts it out of list(), due() and claim().
void Outbox::sent(long long id) {
    long long now = clock.now();
    database.write([&](soci::session& sql) {
        sql << "UPDATE outbox SET sent_at = :t, failure = '' WHERE id = :i", soci::use(now),
            soci::use(id);
        mailClaim.release(sql, id);
    });
}

// The new attempts and next_attempt_at also make older readings of the row fail in claim().
void Outbox::failed(long long id, const std::string& reason, long long nextAttemptAt) {
    database.write([&](soci::session& sql) {
        sql << "UPDATE outbox SET failure = :f, attempts = attempts + 1, next_attempt_at = :n"
               " WHERE id = :i",
            soci::use(reason), soci::use(nextAttemptAt), soci::use(id);
        mailClaim.release(sql, id);
    });
}

// Not every build of curl allows this call while other threads run, so build the relay before
// starting the worker.
SmtpRelay::SmtpRelay(SmtpSettings settings) : settings(std::move(settings)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

std::optional<std::string> SmtpRelay::deliver(const Mail& mail) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return "curl cannot be initialised";
    // The Date is the time of this attempt, not of queueing. curl gets only a pointer to upload,
    // which must live until the transfer ends.
    Upload upload{formatMessage(mail, settings.from, static_cast<long long>(std::time(nullptr)),
                                senderName ? senderName() : std::string())};
    // curl does not copy this list, so it is freed only after curl_easy_perform().
    curl_slist* recipients = curl_slist_append(nullptr, angle(mail.recipient).c_str());
    std::string from = angle(settings.from);
    curl_easy_setopt(curl, CURLOPT_URL, settings.url.c_str());
    if (settings.url.rfind("smtp://", 0) == 0 && settings.tls != "none") {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    // An empty user means no login, and the password is then ignored.
    if (!settings.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Upload::read);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Limits the whole transfer and must stay well below mailClaimSeconds, or a claim could run
    // out during a delivery.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Keeps curl from using signals for its timeouts, which does not go with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) return std::string(curl_easy_strerror(result));
    return std::nullopt;
}

}  // namespace tankrusch::portal
