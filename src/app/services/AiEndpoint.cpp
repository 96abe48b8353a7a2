/*
 * Builds the AI service's base address and authorisation header from the settings. Both values are
 * checked once in fromConfig, so url and authorization can rely on a web base without a trailing
 * slash and a key made only of header-safe characters.
 */
#include "app/services/AiEndpoint.h"

#include "app/main/Config.h"
#include "app/services/FriendlyAiException.h"

#include <algorithm>

AiEndpoint::AiEndpoint(QString base, QString key)
    : _base(std::move(base))
    , _key(std::move(key)) {}

AiEndpoint AiEndpoint::fromConfig() {
    const Config& config = Config::current();
    QString base = config.value(Config::Key::AiUrl).trimmed();
    const QString key = config.value(Config::Key::AiKey).trimmed();
    if (base.isEmpty() || key.isEmpty())
        throw FriendlyAiException(
            QStringLiteral("O assistente não está configurado. Defina o endereço e a chave do "
                           "serviço de IA nas configurações."));

    // Trailing slashes are dropped so appended paths do not double them: ".../v1//" becomes
    // ".../v1".
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    // Only http or https with a host and no query or fragment is accepted, because url appends
    // paths to the text as it stands.
    const bool webAddress = url.isValid() && !url.host().isEmpty() &&
                            (url.scheme() == u"http" || url.scheme() == u"https") &&
                            !url.hasQuery() && !url.hasFragment();
    if (!webAddress)
        throw FriendlyAiException(QStringLiteral(
            "O endereço do serviço de IA nas configurações não é válido. Corrija-o e tente "
            "novamente."));
    // A key is a token: anything outside visible ASCII would end up in the header line.
    const bool token = std::all_of(
        key.cbegin(), key.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
    if (!token)
        throw FriendlyAiException(QStringLiteral(
            "A chave do serviço de IA nas configurações não é válida. Corrija-a e tente "
            "novamente."));
    return AiEndpoint(base, key);
}

QUrl AiEndpoint::url(const QString& path) const {
    // Plain concatenation: path is expected to begin with a slash, since the base keeps none at
    // its end.
    return QUrl(_base + path);
}

QByteArray AiEndpoint::authorization() const {
    // toLatin1 loses nothing here, because fromConfig admits only visible ASCII in the key.
    return "Bearer " + _key.toLatin1();
}
