// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/mailer.h"

#include <curl/curl.h>
#include <sodium.h>

#include <cstring>
#include <ctime>

namespace tankrusch::portal {

namespace {

std::string base64(const std::string& text) {
    constexpr int variant = sodium_base64_VARIANT_ORIGINAL;
    std::string out(sodium_base64_ENCODED_LEN(text.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), variant);
    out.resize(std::strlen(out.c_str()));
    return out;
}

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

std::string formatMessage(const Mail& mail, const std::string& from, long long date) {
    char when[64];
    std::time_t t = static_cast<std::time_t>(date);
    std::tm parts{};
    gmtime_r(&t, &parts);
    std::strftime(when, sizeof when, "%a, %d %b %Y %H:%M:%S +0000", &parts);
    std::string message;
    message += "Date: " + std::string(when) + "\r\n";
    message += "From: " + from + "\r\n";
    message += "To: " + mail.recipient + "\r\n";
    message += "Subject: =?UTF-8?B?" + base64(mail.subject) + "?=\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: base64\r\n\r\n";
    std::string encoded = base64(withCrLf(mail.body));
    for (std::size_t at = 0; at < encoded.size(); at += 76) {
        message += encoded.substr(at, 76) + "\r\n";
    }
    return message;
}

Outbox::Outbox(Database& database, WallClock& clock) : database(database), clock(clock) {}

bool Outbox::send(const Mail& mail) {
    keep(mail, "");
    return true;
}

void Outbox::keep(const Mail& mail, const std::string& failure) {
    long long now = clock.now();
    database.write([&](soci::session& sql) {
        sql << "INSERT INTO outbox (recipient, subject, body, created_at, failure)"
               " VALUES (:r, :s, :b, :t, :f)",
            soci::use(mail.recipient), soci::use(mail.subject), soci::use(mail.body),
            soci::use(now), soci::use(failure);
    });
}

std::vector<OutboxEntry> Outbox::list() {
    std::vector<OutboxEntry> entries;
    OutboxEntry entry;
    database.read([&](soci::session& sql) {
        entries.clear();
        soci::statement statement =
            (sql.prepare << "SELECT id, recipient, subject, body, created_at, failure FROM outbox"
                            " ORDER BY id DESC",
             soci::into(entry.id), soci::into(entry.mail.recipient), soci::into(entry.mail.subject),
             soci::into(entry.mail.body), soci::into(entry.createdAt), soci::into(entry.failure));
        statement.execute();
        while (statement.fetch()) entries.push_back(entry);
    });
    return entries;
}

SmtpMailer::SmtpMailer(SmtpSettings settings, Outbox& failures)
    : settings(std::move(settings)), failures(failures) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

bool SmtpMailer::send(const Mail& mail) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        failures.keep(mail, "curl cannot be initialised");
        return false;
    }
    Upload upload{formatMessage(mail, settings.from, static_cast<long long>(std::time(nullptr)))};
    curl_slist* recipients = curl_slist_append(nullptr, angle(mail.recipient).c_str());
    std::string from = angle(settings.from);
    curl_easy_setopt(curl, CURLOPT_URL, settings.url.c_str());
    if (settings.url.rfind("smtp://", 0) == 0 && settings.tls != "none") {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    if (!settings.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Upload::read);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
        failures.keep(mail, curl_easy_strerror(result));
        return false;
    }
    return true;
}

}  // namespace tankrusch::portal
