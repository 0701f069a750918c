// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/accounts.h"

#include "portal/service/text.h"

namespace tankrusch::portal {

namespace {

// Creates, finds and changes accounts and verifies logins. The free check functions judge one
// value each without the database, and create runs them before it hashes or writes anything.
// Look-ups by address go through foldCase and the email_key column, so case does not tell two
// addresses apart. The service hashes passwords outside its database calls, so no session waits on
// the slow work. AccountRow reads these columns by position, so a change to this list must be made
// in its bind as well, in the same order.
const char* const accountColumns =
    "id, email, display_name, referrer, confirmed, disabled, created_at, operator";

// Fills an account from a statement that selects accountColumns.
struct AccountRow {
    Account account;
    // The table keeps its flags as numbers; they land here and become bools in done().
    long long confirmed = 0;
    long long disabled = 0;
    long long isOperator = 0;

    // Takes both a one-off query and a prepared statement. SOCI keeps references to the fields, so
    // the row must live as long as the statement that fills it.
    template <class Statement>
    Statement& bind(Statement&& statement) {
        return statement, soci::into(account.id), soci::into(account.email),
               soci::into(account.displayName), soci::into(account.referrer), soci::into(confirmed),
               soci::into(disabled), soci::into(account.createdAt), soci::into(isOperator);
    }
    // Returns a copy, so the next fetch can overwrite the row without touching accounts already
    // handed out.
    Account done() {
        account.confirmed = confirmed != 0;
        account.disabled = disabled != 0;
        account.isOperator = isOperator != 0;
        return account;
    }
};

}  // namespace

// Characters that delimit or quote addresses in a mail's envelope and headers. An address is
// written into both, so none of them may reach it from a form.
constexpr std::string_view addressDelimiters = " <>()[]\\,;:\"";

AccountProblem checkEmail(std::string_view email) {
    // Latin-1 has one byte for each character, so the size checked below is a count of characters
    // and not of UTF-8 bytes.
    std::optional<std::string> latin1 = utf8ToLatin1(email);
    // C1 controls and bidi or invisible characters are Latin-1 too, and an address is shown
    // on pages, in mails and in the operator's terminal.
    if (!latin1 || latin1->size() > emailLongest || hasControlOrBidi(email)) {
        return AccountProblem::badEmail;
    }
    // Wants exactly one @ with something on each side: "a@b" passes, while "@b", "a@" and "a@b@c"
    // do not. The domain needs no dot.
    std::size_t at = email.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 == email.size() ||
        email.find('@', at + 1) != std::string_view::npos ||
        email.find_first_of(addressDelimiters) != std::string_view::npos) {
        return AccountProblem::badEmail;
    }
    return AccountProblem::none;
}

AccountProblem checkPassword(std::string_view password) {
    // The limits count characters here too, and a password that does not convert to Latin-1 is
    // refused like one of the wrong length.
    std::optional<std::string> latin1 = utf8ToLatin1(password);
    if (!latin1 || latin1->size() < passwordShortest || latin1->size() > passwordLongest ||
        hasControlCharacter(password)) {
        return AccountProblem::badPassword;
    }
    return AccountProblem::none;
}

AccountProblem checkDisplayName(std::string_view name) {
    std::optional<std::size_t> length = utf8Length(name);
    // Unlike an address, a name need not fit Latin-1. The last test refuses a name made only of
    // spaces.
    if (!length || *length == 0 || *length > displayNameLongest || hasControlOrBidi(name) ||
        name.find_first_not_of(' ') == std::string_view::npos) {
        return AccountProblem::badDisplayName;
    }
    return AccountProblem::none;
}

AccountProblem checkReferrer(std::string_view referrer, std::string_view ownEmail) {
    // No referrer is a valid answer, so it passes before the address check, which would refuse an
    // empty text.
    if (referrer.empty()) return AccountProblem::none;
    // Compared after folding, so players cannot name themselves by writing their own address in
    // another case.
    if (checkEmail(referrer) != AccountProblem::none || foldCase(referrer) == foldCase(ownEmail)) {
        return AccountProblem::badReferrer;
    }
    return AccountProblem::none;
}

AccountService::AccountService(Database& database, PasswordHasher& hasher, WallClock& clock,
                               const PasswordPolicy& policy)
    : database(database), hasher(hasher), clock(clock), policy(policy) {}

AccountProblem AccountService::checkNewPassword(std::string_view email,
                                                std::string_view password) const {
    // The basic rules come first, so the policy is asked only about a password of permitted length
    // and characters.
    AccountProblem problem = checkPassword(password);
    if (problem != AccountProblem::none) return problem;
    return policy.tooEasy(password, email) ? AccountProblem::weakPassword : AccountProblem::none;
}

CreatedAccount AccountService::create(const NewAccount& account) {
    // All four checks run before the loop starts; the first problem in this order is the one
    // reported.
    for (AccountProblem problem :
         {checkEmail(account.email), checkNewPassword(account.email, account.password),
          checkDisplayName(account.displayName), checkReferrer(account.referrer, account.email)}) {
        if (problem != AccountProblem::none) return {problem, 0};
    }
    std::string key = foldCase(account.email);
    // Spares the slow hash when the address is plainly taken. It cannot decide a race between two
    // sign-ups; the unique key in the insert does that.
    if (find(account.email)) return {AccountProblem::emailTaken, 0};
    // Hashed before the write begins, so the database is not held up meanwhile.
    std::string hash = hasher.hash(account.password);
    // soci::use binds variables by reference, so the numbers for the flag columns need names that
    // outlive the statement.
    long long confirmed = account.confirmed ? 1 : 0;
    long long isOperator = account.isOperator ? 1 : 0;
    long long now = clock.now();
    return database.write([&](soci::session& sql) -> CreatedAccount {
        long long id = 0;
        // A second sign-up racing this one meets the unique key and inserts nothing.
        sql << "INSERT INTO accounts"
               " (email, email_key, password_hash, display_name, referrer, confirmed, created_at,"
               " operator)"
               " VALUES (:e, :k, :h, :n, :r, :c, :t, :o)"
               " ON CONFLICT (email_key) DO NOTHING RETURNING id",
            soci::use(account.email), soci::use(key), soci::use(hash),
            soci::use(account.displayName), soci::use(account.referrer), soci::use(confirmed),
            soci::use(now), soci::use(isOperator), soci::into(id);
        // RETURNING gives a row only when one was inserted. No data means that another sign-up
        // took the key after the look-up above.
        if (!sql.got_data()) return {AccountProblem::emailTaken, 0};
        return {AccountProblem::none, id};
    });
}

// Reads only the number and the hash, verifies the password, and fetches the whole account once it
// matches. A disabled account is answered as an unknown one.
Login AccountService::login(std::string_view email, std::string_view password) {
    std::string key = foldCase(email);
    std::string hash;
    long long id = 0;
    // PostgreSQL would read a bound text only up to a NUL byte, SQLite the whole of it.
    if (!hasControlCharacter(email)) {
        database.read([&](soci::session& sql) {
            sql << "SELECT id, password_hash FROM accounts WHERE email_key = :k AND disabled = 0",
                soci::use(key), soci::into(id), soci::into(hash);
            // The query skips disabled accounts, so they leave 0 here just as an address without a
            // row does.
            if (!sql.got_data()) id = 0;
        });
    }
    if (id == 0) {
        // As slow as a known account, so the time of the answer tells no one which
        // addresses have accounts.
        hasher.verify(standInHash(), password);
        return {LoginResult::unknownAccount, {}};
    }
    // The session goes back to the pool before the slow hash.
    if (!hasher.verify(hash, password)) return {LoginResult::wrongPassword, {}};
    // The hash took time, so the account is read afresh; a row gone since then counts as unknown.
    std::optional<Account> account = find(id);
    if (!account) return {LoginResult::unknownAccount, {}};
    return {LoginResult::ok, *account};
}

const std::string& AccountService::standInHash() {
    // Made at the first need and once only, even when several logins ask together. It comes from
    // the same hasher as real passwords, so verifying it costs about the same.
    std::call_once(standInMade, [this] { standIn = hasher.hash("not a password of anyone"); });
    return standIn;
}

std::optional<Account> AccountService::find(std::string_view email) {
    // checkEmail refuses control characters, so an address with one cannot belong to an account
    // created here, and the database need not be asked.
    if (hasControlCharacter(email)) return std::nullopt;
    std::string key = foldCase(email);
    AccountRow row;
    return database.read([&](soci::session& sql) -> std::optional<Account> {
        row.bind(
            (sql << "SELECT " + std::string(accountColumns) + " FROM accounts WHERE email_key = :k",
             soci::use(key)));
        if (!sql.got_data()) return std::nullopt;
        return row.done();
    });
}

// Does not filter on disabled, so a caller that cares must look at the account's own flag.
std::optional<Account> AccountService::find(long long id) {
    AccountRow row;
    return database.read([&](soci::session& sql) -> std::optional<Account> {
        row.bind((sql << "SELECT " + std::string(accountColumns) + " FROM accounts WHERE id = :i",
                  soci::use(id)));
        if (!sql.got_data()) return std::nullopt;
        return row.done();
    });
}

std::vector<Account> AccountService::list() {
    std::vector<Account> accounts;
    AccountRow row;
    database.read([&](soci::session& sql) {
        // Starting empty inside the lambda keeps accounts from being listed twice should it be run
        // more than once.
        accounts.clear();
        soci::statement statement = row.bind((
            sql.prepare << "SELECT " + std::string(accountColumns) + " FROM accounts ORDER BY id"));
        // Without `true` this fetches nothing yet, so the loop below gets the first row too. Each
        // fetch refills the same row, and done() copies it out.
        statement.execute();
        while (statement.fetch()) accounts.push_back(row.done());
    });
    return accounts;
}

bool AccountService::setConfirmed(long long id) {
    return database.write([&](soci::session& sql) {
        soci::statement statement =
            (sql.prepare << "UPDATE accounts SET confirmed = 1 WHERE id = :i", soci::use(id));
        statement.execute(true);
        // False means that there is no such account. Confirming one that was confirmed already
        // still matches its row and gives true.
        return statement.get_affected_rows() > 0;
    });
}

// Takes effect at the next login, whose query passes over disabled accounts.
bool AccountService::setDisabled(std::string_view email, bool disabled) {
    return setFlag("disabled", email, disabled);
}

bool AccountService::setOperator(std::string_view email, bool isOperator) {
    return setFlag("operator", email, isOperator);
}

// The column's name is joined into the SQL because it cannot be bound, so it must be a fixed name
// from the code, as in the two callers above, and not text from a request.
bool AccountService::setFlag(const char* column, std::string_view email, bool on) {
    std::string key = foldCase(email);
    long long value = on ? 1 : 0;
    return database.write([&](soci::session& sql) {
        soci::statement statement = (sql.prepare << "UPDATE accounts SET " + std::string(column) +
                                                        " = :v WHERE email_key = :k",
                                     soci::use(value), soci::use(key));
        statement.execute(true);
        // Counts rows matched, not values changed: setting a flag that is already set gives true,
        // an unknown address false.
        return statement.get_affected_rows() > 0;
    });
}

bool AccountService::setPassword(long long id, std::string_view password) {
    // False stands both for a password that breaks the rules and, further down, for an account
    // that does not exist.
    if (checkPassword(password) != AccountProblem::none) return false;
    // As in create, the slow hash is done before the write starts.
    std::string hash = hasher.hash(password);
    return database.write([&](soci::session& sql) {
        soci::statement statement =
            (sql.prepare << "UPDATE accounts SET password_hash = :h WHERE id = :i", soci::use(hash),
             soci::use(id));
        statement.execute(true);
        return statement.get_affected_rows() > 0;
    });
}

// Changes the referrer and keeps a dated history of it. A referrer valid at some moment is the one
// in the last row at or before that time.
AccountProblem AccountService::setReferrer(long long id, std::string_view referrer) {
    std::optional<Account> account = find(id);
    // An unknown number is reported as badEmail, while a bad new referrer gives badReferrer.
    if (!account) return AccountProblem::badEmail;
    if (AccountProblem problem = checkReferrer(referrer, account->email);
        problem != AccountProblem::none) {
        return problem;
    }
    // A string_view is not bound directly, so the text gets a std::string that lives through all
    // the statements.
    std::string text(referrer);
    long long now = clock.now();
    database.write([&](soci::session& sql) {
        // The first change also keeps the sign-up's referrer, valid from the start.
        long long changes = 0;
        sql << "SELECT COUNT(*) FROM referrer_changes WHERE account_id = :i", soci::use(id),
            soci::into(changes);
        // An account that began with A and changes to B at time 500 gets the rows (0, A) and (500,
        // B). A change to C at 900 then adds only (900, C).
        if (changes == 0) {
            // Reads the old referrer from the account row, so it must run before the UPDATE at the
            // end.
            sql << "INSERT INTO referrer_changes (account_id, changed_at, referrer)"
                   " SELECT id, 0, referrer FROM accounts WHERE id = :i",
                soci::use(id);
        }
        // An empty text is recorded as well, so the history also shows when a referrer was taken
        // away.
        sql << "INSERT INTO referrer_changes (account_id, changed_at, referrer)"
               " VALUES (:i, :t, :r)",
            soci::use(id), soci::use(now), soci::use(text);
        sql << "UPDATE accounts SET referrer = :r WHERE id = :i", soci::use(text), soci::use(id);
    });
    return AccountProblem::none;
}

}  // namespace tankrusch::portal
