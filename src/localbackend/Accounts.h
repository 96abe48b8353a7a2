#pragma once

#include "localbackend/Json.h"

#include <QString>

class QSqlQuery;

#include <optional>

namespace localbackend {

class Database;
class JwtCodec;

/// One account as stored.
struct UserRecord {
    QString id;
    QString email;
    QString passwordHash;
    QString emailConfirmedAt;
    QString confirmationSentAt;
    QString recoverySentAt;
    QString lastSignInAt;
    QString createdAt;
    QString updatedAt;
    Json userMetadata = Json::object();
    bool banned = false;
    bool isAdmin = false;
};

/// A pending PKCE exchange: who signs in, and the challenge the verifier must meet.
struct FlowState {
    QString id;
    QString userId;
    QString codeChallenge;
    QString codeChallengeMethod;
    QString authenticationMethod;
    QString issuedAt;
};

/// A link sent by e-mail (confirmation or recovery), once it is used.
struct OneTimeToken {
    QString userId;
    QString kind;
    QString redirectTo;
    QString flowStateId;
    QString createdAt;
};

/// Accounts, their identities, sessions, refresh tokens, PKCE flows and e-mail
/// links. Tokens and codes are kept only as digests.
class Accounts {
public:
    Accounts(Database& db, const JwtCodec& jwt, QString issuer, int accessTokenSeconds);

    [[nodiscard]] std::optional<UserRecord> findByEmail(const QString& email);
    [[nodiscard]] std::optional<UserRecord> findById(const QString& id);

    /// Creates an account with one identity of `provider`. `providerId` is the
    /// provider's subject (the new user's id for e-mail accounts when empty).
    UserRecord createUser(const QString& email, const QString& passwordHash, const Json& metadata,
                          bool confirmed, const QString& provider, const QString& providerId = {});
    /// Adds an identity of `provider` to an account that lacks one.
    void linkIdentity(const UserRecord& user, const QString& provider, const QString& providerId);

    void markConfirmed(const QString& userId);
    void markConfirmationSent(const QString& userId);
    void markRecoverySent(const QString& userId);
    void setBanned(const QString& userId, bool banned);
    /// Grants the administrator flag; false when no account has that e-mail.
    bool grantAdmin(const QString& email);

    /// The user object of the wire protocol.
    [[nodiscard]] Json userJson(const UserRecord& user);
    /// The decoy user returned for an already registered address.
    [[nodiscard]] static Json decoyUserJson(const QString& email, const Json& metadata);

    /// Opens a session and returns its wire form (tokens and user).
    Json startSession(const UserRecord& user, const QString& amrMethod);

    enum class RefreshOutcome { Refreshed, NotFound, AlreadyUsed, Banned };
    struct RefreshResult {
        RefreshOutcome outcome = RefreshOutcome::NotFound;
        Json session;
    };
    /// Rotates `refreshToken`: a token works once; reusing a spent one ends its session.
    RefreshResult refresh(const QString& refreshToken);

    [[nodiscard]] bool sessionExists(const QString& sessionId);
    /// Ends sessions for "local" (this one), "global" (all) or "others".
    void endSessions(const QString& userId, const QString& sessionId, const QString& scope);

    QString createFlowState(const QString& userId, const QString& challenge, const QString& method,
                            const QString& authenticationMethod);
    /// Gives the flow its user and a fresh code; returns the code.
    QString issueFlowCode(const QString& flowStateId, const QString& userId);
    [[nodiscard]] std::optional<FlowState> findFlowByCode(const QString& code);
    void deleteFlowState(const QString& flowStateId);

    QString createOneTimeToken(const QString& userId, const QString& kind,
                               const QString& redirectTo, const QString& flowStateId);
    /// Takes the link's token out of use and returns what it was for.
    std::optional<OneTimeToken> consumeOneTimeToken(const QString& token, const QString& kind);

    [[nodiscard]] int accessTokenSeconds() const { return _accessTokenSeconds; }

private:
    UserRecord readUser(const QSqlQuery& query);
    Json sessionJson(const UserRecord& user, const QString& sessionId, const QString& amrMethod,
                     qint64 amrAt, const QString& refreshToken);
    QString newRefreshToken(const QString& sessionId);

    Database& _db;
    const JwtCodec& _jwt;
    QString _issuer;
    int _accessTokenSeconds;
};

} // namespace localbackend
