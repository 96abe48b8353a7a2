/*
 * Keeps accounts and their sign-in state in SQL tables through Database::run: users, linked
 * identities, sessions, refresh tokens, flow states and one-time tokens. Emails are lowercased
 * both when written and when looked up. Refresh tokens, flow codes and one-time tokens are handed
 * out in plain form and stored only as RandomToken::digest values, so each lookup digests the
 * presented value first. startSession and refresh both end in sessionJson, which builds the user
 * object through userJson and signs the claims with the JwtCodec. Timestamps are stored in
 * canonical form and converted to wire form only in the JSON.
 */
#include "localbackend/Accounts.h"

#include "localbackend/Database.h"
#include "localbackend/JwtCodec.h"
#include "localbackend/RandomToken.h"
#include "localbackend/Timestamp.h"

#include <QSqlQuery>
#include <QVariant>

namespace localbackend {

namespace {
// readUser reads columns by position, so this order must match its indices 0 to 11; a new column
// goes at the end, or both change together.
const QString userColumns = QStringLiteral(
    "id, email, password_hash, email_confirmed_at, confirmation_sent_at, recovery_sent_at, "
    "last_sign_in_at, created_at, updated_at, user_metadata, banned, is_admin");

// Empty text is written as SQL NULL, so an account without a password hash or a confirmation time
// stores NULL rather than an empty string.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Text that cannot be parsed, and JSON that is not an object, both become an empty object, so
// callers can index the result by key.
Json parseObject(const QString& text) {
    try {
        Json value = Json::parse(text.toStdString());
        return value.is_object() ? value : Json::object();
    } catch (const Json::exception&) {
        return Json::object();
    }
}

// An empty canonical timestamp leaves the key out of the object instead of writing an empty value.
void putTimestamp(Json& object, const char* key, const QString& canonical) {
    if (!canonical.isEmpty())
        object[key] = Timestamp::toWire(canonical).toStdString();
}
} // namespace

Accounts::Accounts(Database& db, const JwtCodec& jwt, QString issuer, int accessTokenSeconds)
    : _db(db)
    , _jwt(jwt)
    , _issuer(std::move(issuer))
    , _accessTokenSeconds(accessTokenSeconds) {}

// NULL columns read back as empty strings, and the integer flags count any nonzero value as true.
UserRecord Accounts::readUser(const QSqlQuery& query) {
    UserRecord user;
    user.id = query.value(0).toString();
    user.email = query.value(1).toString();
    user.passwordHash = query.value(2).toString();
    user.emailConfirmedAt = query.value(3).toString();
    user.confirmationSentAt = query.value(4).toString();
    user.recoverySentAt = query.value(5).toString();
    user.lastSignInAt = query.value(6).toString();
    user.createdAt = query.value(7).toString();
    user.updatedAt = query.value(8).toString();
    user.userMetadata = parseObject(query.value(9).toString());
    user.banned = query.value(10).toInt() != 0;
    user.isAdmin = query.value(11).toInt() != 0;
    return user;
}

// The argument is lowercased to match how createUser stores emails. No matching row gives nullopt,
// and only the first row is read.
std::optional<UserRecord> Accounts::findByEmail(const QString& email) {
    QSqlQuery query = _db.run(
        QStringLiteral("SELECT %1 FROM users WHERE email = ?").arg(userColumns), {email.toLower()});
    if (!query.next())
        return std::nullopt;
    return readUser(query);
}

std::optional<UserRecord> Accounts::findById(const QString& id) {
    QSqlQuery query =
        _db.run(QStringLiteral("SELECT %1 FROM users WHERE id = ?").arg(userColumns), {id});
    if (!query.next())
        return std::nullopt;
    return readUser(query);
}

// Stores the user, then links one identity for provider. With an empty providerId, the identity
// uses the new user id as its provider id. Metadata that is not a JSON object is replaced with an
// empty object.
UserRecord Accounts::createUser(const QString& email, const QString& passwordHash,
                                const Json& metadata, bool confirmed, const QString& provider,
                                const QString& providerId) {
    UserRecord user;
    user.id = RandomToken::uuid();
    user.email = email.toLower();
    user.passwordHash = passwordHash;
    user.createdAt = user.updatedAt = Timestamp::now();
    // A confirmed account takes its creation time as its confirmation time.
    user.emailConfirmedAt = confirmed ? user.createdAt : QString();
    user.userMetadata = metadata.is_object() ? metadata : Json::object();
    _db.run(QStringLiteral("INSERT INTO users (id, email, password_hash, email_confirmed_at, "
                           "created_at, updated_at, user_metadata) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {user.id, user.email, textOrNull(passwordHash), textOrNull(user.emailConfirmedAt),
             user.createdAt, user.updatedAt, QString::fromStdString(user.userMetadata.dump())});
    linkIdentity(user, provider, providerId.isEmpty() ? user.id : providerId);
    return user;
}

// The identity's data is the user metadata plus sub, email and verification flags. INSERT OR
// IGNORE turns a row that conflicts with a table constraint into a silent no-op instead of an
// error.
void Accounts::linkIdentity(const UserRecord& user, const QString& provider,
                            const QString& providerId) {
    Json data = user.userMetadata;
    data["sub"] = providerId.toStdString();
    data["email"] = user.email.toStdString();
    // Any provider other than email counts as verified. An email identity is verified only when
    // the account is confirmed, so provider email with no emailConfirmedAt gives false.
    data["email_verified"] = !user.emailConfirmedAt.isEmpty() || provider != QLatin1String("email");
    data["phone_verified"] = false;
    const QString now = Timestamp::now();
    _db.run(QStringLiteral("INSERT OR IGNORE INTO identities (identity_id, user_id, provider, "
                           "provider_id, identity_data, created_at, updated_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {RandomToken::uuid(), user.id, provider, providerId,
             QString::fromStdString(data.dump()), now, now});
}

void Accounts::markConfirmed(const QString& userId) {
    const QString now = Timestamp::now();
    // COALESCE keeps an earlier confirmation time, so confirming twice leaves the first time in
    // place while updated_at still moves.
    _db.run(QStringLiteral("UPDATE users SET email_confirmed_at = COALESCE(email_confirmed_at, ?), "
                           "updated_at = ? WHERE id = ?"),
            {now, now, userId});
    // The email identity's stored data is patched in place, so its email_verified agrees with the
    // user row.
    _db.run(QStringLiteral("UPDATE identities SET identity_data = "
                           "json_set(identity_data, '$.email_verified', json('true')), "
                           "updated_at = ? WHERE user_id = ? AND provider = 'email'"),
            {now, userId});
}

void Accounts::markConfirmationSent(const QString& userId) {
    _db.run(QStringLiteral("UPDATE users SET confirmation_sent_at = ? WHERE id = ?"),
            {Timestamp::now(), userId});
}

void Accounts::markRecoverySent(const QString& userId) {
    _db.run(QStringLiteral("UPDATE users SET recovery_sent_at = ? WHERE id = ?"),
            {Timestamp::now(), userId});
}

void Accounts::setBanned(const QString& userId, bool banned) {
    _db.run(QStringLiteral("UPDATE users SET banned = ?, updated_at = ? WHERE id = ?"),
            {banned ? 1 : 0, Timestamp::now(), userId});
    // A ban ends the account's sessions at once; its access tokens run out
    // on their own.
    if (banned)
        _db.run(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId});
}

// Matches the trimmed, lowercased email; returns false when no row changed, as for an unknown
// address.
bool Accounts::grantAdmin(const QString& email) {
    QSqlQuery query = _db.run(QStringLiteral("UPDATE users SET is_admin = 1 WHERE email = ?"),
                              {email.trimmed().toLower()});
    return query.numRowsAffected() > 0;
}

// Builds the user object from the record plus its identities, read in creation order.
// app_metadata.provider is the first identity's provider, or email when there are none.
Json Accounts::userJson(const UserRecord& user) {
    Json identities = Json::array();
    Json providers = Json::array();
    QSqlQuery query =
        _db.run(QStringLiteral("SELECT identity_id, provider, provider_id, identity_data, "
                               "last_sign_in_at, created_at, updated_at FROM identities "
                               "WHERE user_id = ? ORDER BY created_at"),
                {user.id});
    while (query.next()) {
        Json identity;
        identity["identity_id"] = query.value(0).toString().toStdString();
        // The identity's id field carries the provider_id column, while identity_id carries the
        // row's own id.
        identity["id"] = query.value(2).toString().toStdString();
        identity["user_id"] = user.id.toStdString();
        identity["identity_data"] = parseObject(query.value(3).toString());
        identity["provider"] = query.value(1).toString().toStdString();
        putTimestamp(identity, "last_sign_in_at", query.value(4).toString());
        putTimestamp(identity, "created_at", query.value(5).toString());
        putTimestamp(identity, "updated_at", query.value(6).toString());
        identity["email"] = user.email.toStdString();
        identities.push_back(identity);
        providers.push_back(query.value(1).toString().toStdString());
    }
    Json metadata = user.userMetadata;
    // email_verified in the returned metadata follows the confirmation time and overrides any
    // stored value under that key.
    metadata["email_verified"] = !user.emailConfirmedAt.isEmpty();

    Json json;
    json["id"] = user.id.toStdString();
    json["aud"] = "authenticated";
    json["role"] = "authenticated";
    json["email"] = user.email.toStdString();
    putTimestamp(json, "email_confirmed_at", user.emailConfirmedAt);
    json["phone"] = "";
    putTimestamp(json, "confirmation_sent_at", user.confirmationSentAt);
    putTimestamp(json, "confirmed_at", user.emailConfirmedAt);
    putTimestamp(json, "recovery_sent_at", user.recoverySentAt);
    putTimestamp(json, "last_sign_in_at", user.lastSignInAt);
    json["app_metadata"] = {{"provider", providers.empty() ? Json("email") : providers.front()},
                            {"providers", providers}};
    json["user_metadata"] = metadata;
    json["identities"] = identities;
    putTimestamp(json, "created_at", user.createdAt);
    putTimestamp(json, "updated_at", user.updatedAt);
    json["is_anonymous"] = false;
    return json;
}

// Builds a user object for email without touching any table. Each call gives a fresh random id, an
// empty role and no identities, and sets the created, updated and confirmation-sent times all to
// now.
Json Accounts::decoyUserJson(const QString& email, const Json& metadata) {
    const QString now = Timestamp::toWire(Timestamp::now());
    Json json;
    json["id"] = RandomToken::uuid().toStdString();
    json["aud"] = "authenticated";
    json["role"] = "";
    json["email"] = email.toLower().toStdString();
    json["phone"] = "";
    json["confirmation_sent_at"] = now.toStdString();
    json["app_metadata"] = {{"provider", "email"}, {"providers", Json::array({"email"})}};
    json["user_metadata"] = metadata.is_object() ? metadata : Json::object();
    json["identities"] = Json::array();
    json["created_at"] = now.toStdString();
    json["updated_at"] = now.toStdString();
    json["is_anonymous"] = false;
    return json;
}

// The plain token is returned once; only its digest is stored, tied to sessionId.
QString Accounts::newRefreshToken(const QString& sessionId) {
    const QString token = RandomToken::urlSafe(24);
    _db.run(QStringLiteral("INSERT INTO refresh_tokens (token_digest, session_id, created_at) "
                           "VALUES (?, ?, ?)"),
            {RandomToken::digest(token), sessionId, Timestamp::now()});
    return token;
}

// Records a session with its sign-in method and time in seconds, and stamps the sign-in time on
// the user and on every identity of that user. Returns the session JSON with a new refresh token.
Json Accounts::startSession(const UserRecord& user, const QString& amrMethod) {
    const QString sessionId = RandomToken::uuid();
    const QString now = Timestamp::now();
    const qint64 amrAt = Timestamp::nowSeconds();
    _db.run(QStringLiteral("INSERT INTO sessions (id, user_id, amr_method, amr_at, created_at) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {sessionId, user.id, amrMethod, amrAt, now});
    _db.run(QStringLiteral("UPDATE users SET last_sign_in_at = ?, updated_at = ? WHERE id = ?"),
            {now, now, user.id});
    _db.run(QStringLiteral("UPDATE identities SET last_sign_in_at = ? WHERE user_id = ?"),
            {now, user.id});
    // The copy carries the new sign-in time, so the returned user object matches what was just
    // written without reading the row back.
    UserRecord signedIn = user;
    signedIn.lastSignInAt = signedIn.updatedAt = now;
    return sessionJson(signedIn, sessionId, amrMethod, amrAt, newRefreshToken(sessionId));
}

// The access token expires _accessTokenSeconds after now: 3600 seconds issued at 1000 gives exp
// 4600. Its app_metadata and user_metadata are copied from the user object, so the token and the
// user agree.
Json Accounts::sessionJson(const UserRecord& user, const QString& sessionId,
                           const QString& amrMethod, qint64 amrAt, const QString& refreshToken) {
    const Json userObject = userJson(user);
    const qint64 issuedAt = Timestamp::nowSeconds();
    const qint64 expiresAt = issuedAt + _accessTokenSeconds;
    Json claims;
    claims["iss"] = _issuer.toStdString();
    claims["sub"] = user.id.toStdString();
    claims["aud"] = "authenticated";
    claims["exp"] = expiresAt;
    claims["iat"] = issuedAt;
    claims["email"] = user.email.toStdString();
    claims["phone"] = "";
    claims["app_metadata"] = userObject["app_metadata"];
    claims["user_metadata"] = userObject["user_metadata"];
    claims["role"] = "authenticated";
    claims["aal"] = "aal1";
    // amr holds one entry with the session's stored sign-in method and time, so refreshed tokens
    // keep the first sign-in rather than the time of the refresh.
    claims["amr"] = Json::array({{{"method", amrMethod.toStdString()}, {"timestamp", amrAt}}});
    claims["session_id"] = sessionId.toStdString();
    claims["is_anonymous"] = false;

    Json session;
    session["access_token"] = _jwt.sign(claims).toStdString();
    session["token_type"] = "bearer";
    session["expires_in"] = _accessTokenSeconds;
    session["expires_at"] = expiresAt;
    session["refresh_token"] = refreshToken.toStdString();
    session["user"] = userObject;
    return session;
}

// Rotates refresh tokens: a live token is marked revoked and a new one is issued for the same
// session. An unknown token or a missing user returns the result with its default outcome.
Accounts::RefreshResult Accounts::refresh(const QString& refreshToken) {
    RefreshResult result;
    QSqlQuery token =
        _db.run(QStringLiteral("SELECT r.session_id, r.revoked, s.user_id, s.amr_method, s.amr_at "
                               "FROM refresh_tokens r JOIN sessions s ON s.id = r.session_id "
                               "WHERE r.token_digest = ?"),
                {RandomToken::digest(refreshToken)});
    // The join drops tokens whose session row is gone, so the tokens of an ended session are
    // treated as unknown.
    if (!token.next())
        return result;
    const QString sessionId = token.value(0).toString();
    if (token.value(1).toInt() != 0) {
        // A spent token came back: someone may hold a copy, so the whole
        // session goes.
        _db.run(QStringLiteral("DELETE FROM sessions WHERE id = ?"), {sessionId});
        result.outcome = RefreshOutcome::AlreadyUsed;
        return result;
    }
    const auto user = findById(token.value(2).toString());
    if (!user)
        return result;
    // A banned user's token is not revoked here, and no session is built.
    if (user->banned) {
        result.outcome = RefreshOutcome::Banned;
        return result;
    }
    // The old token is revoked before the new one is issued, so presenting it again takes the
    // AlreadyUsed branch above.
    _db.run(QStringLiteral("UPDATE refresh_tokens SET revoked = 1 WHERE token_digest = ?"),
            {RandomToken::digest(refreshToken)});
    result.outcome = RefreshOutcome::Refreshed;
    result.session = sessionJson(*user, sessionId, token.value(3).toString(),
                                 token.value(4).toLongLong(), newRefreshToken(sessionId));
    return result;
}

bool Accounts::sessionExists(const QString& sessionId) {
    QSqlQuery query = _db.run(QStringLiteral("SELECT 1 FROM sessions WHERE id = ?"), {sessionId});
    return query.next();
}

// Scope global removes every session of the user, others keeps only sessionId, and any other value
// removes only sessionId. Each delete is limited to userId's sessions.
void Accounts::endSessions(const QString& userId, const QString& sessionId, const QString& scope) {
    if (scope == QLatin1String("global"))
        _db.run(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId});
    else if (scope == QLatin1String("others"))
        _db.run(QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND id <> ?"),
                {userId, sessionId});
    else
        _db.run(QStringLiteral("DELETE FROM sessions WHERE id = ? AND user_id = ?"),
                {sessionId, userId});
}

// An empty userId is stored as NULL; issueFlowCode fills it in later, together with the code.
QString Accounts::createFlowState(const QString& userId, const QString& challenge,
                                  const QString& method, const QString& authenticationMethod) {
    const QString id = RandomToken::uuid();
    _db.run(QStringLiteral("INSERT INTO flow_states (id, user_id, code_challenge, "
                           "code_challenge_method, authentication_method, created_at) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {id, textOrNull(userId), challenge, method, authenticationMethod, Timestamp::now()});
    return id;
}

// Only the digest of the code is stored and the plain code is returned, so findFlowByCode must be
// given that plain value.
QString Accounts::issueFlowCode(const QString& flowStateId, const QString& userId) {
    const QString code = RandomToken::uuid();
    _db.run(QStringLiteral("UPDATE flow_states SET code_digest = ?, user_id = ?, issued_at = ? "
                           "WHERE id = ?"),
            {RandomToken::digest(code), userId, Timestamp::now(), flowStateId});
    return code;
}

// Looks the flow up by the digest of code. A flow whose code was never issued has no stored
// digest, so it cannot be found here.
std::optional<FlowState> Accounts::findFlowByCode(const QString& code) {
    QSqlQuery query = _db.run(
        QStringLiteral("SELECT id, user_id, code_challenge, code_challenge_method, "
                       "authentication_method, issued_at FROM flow_states WHERE code_digest = ?"),
        {RandomToken::digest(code)});
    if (!query.next())
        return std::nullopt;
    FlowState flow;
    flow.id = query.value(0).toString();
    flow.userId = query.value(1).toString();
    flow.codeChallenge = query.value(2).toString();
    flow.codeChallengeMethod = query.value(3).toString();
    flow.authenticationMethod = query.value(4).toString();
    flow.issuedAt = query.value(5).toString();
    return flow;
}

void Accounts::deleteFlowState(const QString& flowStateId) {
    _db.run(QStringLiteral("DELETE FROM flow_states WHERE id = ?"), {flowStateId});
}

// Creates the link token for kind and returns it in plain form; an empty flowStateId is stored as
// NULL.
QString Accounts::createOneTimeToken(const QString& userId, const QString& kind,
                                     const QString& redirectTo, const QString& flowStateId) {
    // One live link per account and kind: a new e-mail replaces the old link.
    _db.run(QStringLiteral("DELETE FROM one_time_tokens WHERE user_id = ? AND kind = ?"),
            {userId, kind});
    const QString token = RandomToken::urlSafe(24);
    _db.run(QStringLiteral("INSERT INTO one_time_tokens (token_digest, user_id, kind, "
                           "redirect_to, flow_state_id, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
            {RandomToken::digest(token), userId, kind, redirectTo, textOrNull(flowStateId),
             Timestamp::now()});
    return token;
}

// A token matches only under the kind it was made for, and a match is deleted as soon as it is
// read, so each token can be consumed only once.
std::optional<OneTimeToken> Accounts::consumeOneTimeToken(const QString& token,
                                                          const QString& kind) {
    const QString digest = RandomToken::digest(token);
    QSqlQuery query = _db.run(QStringLiteral("SELECT user_id, kind, redirect_to, flow_state_id, "
                                             "created_at FROM one_time_tokens "
                                             "WHERE token_digest = ? AND kind = ?"),
                              {digest, kind});
    if (!query.next())
        return std::nullopt;
    OneTimeToken found;
    found.userId = query.value(0).toString();
    found.kind = query.value(1).toString();
    found.redirectTo = query.value(2).toString();
    found.flowStateId = query.value(3).toString();
    found.createdAt = query.value(4).toString();
    _db.run(QStringLiteral("DELETE FROM one_time_tokens WHERE token_digest = ?"), {digest});
    return found;
}

} // namespace localbackend
