/*
 * Tracks whether the desktop prefers dark colours. The constructor starts from the palette, then
 * asks the freedesktop settings portal on the session bus for the appearance color-scheme value
 * and subscribes to its SettingChanged signal. Later changes pass through onPortalSettingChanged
 * and setDark, which emits changed only when the answer actually flips. portalValueIsDark turns
 * the raw portal value into dark, light, or no answer.
 */
#include "app/main/SystemColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The portal answers 1 for "prefer dark", 2 for "prefer light", 0 for no preference.
std::optional<bool> portalValueIsDark(const QVariant& raw) {
    QVariant v = raw;
    // The reply may wrap the value in one or more D-Bus variant layers; each loop pass peels one
    // off until a plain value remains.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    // A value that is not a number, or "no preference", gives no answer, so callers keep or fall
    // back to the palette reading.
    if (!ok || scheme == 0)
        return std::nullopt;
    return scheme == 1;
}

} // namespace

SystemColorScheme::SystemColorScheme(QObject* parent)
    : QObject(parent) {
    _dark = paletteIsDark();
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, "Read");
    call << appearance << colorScheme;
    // A blocking call with a 1000 ms timeout, so the constructor waits at most about a second when
    // no portal answers; in that case the palette reading stays.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        if (auto dark = portalValueIsDark(reply.arguments().first()))
            _dark = *dark;
    }
    bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
}

void SystemColorScheme::onPortalSettingChanged(const QString& nameSpace, const QString& key,
                                               const QDBusVariant& value) {
    if (nameSpace != appearance || key != colorScheme)
        return;
    const auto dark = portalValueIsDark(value.variant());
    // When the portal now reports "no preference", the palette's current colours decide again.
    setDark(dark.value_or(paletteIsDark()));
}

void SystemColorScheme::setDark(bool dark) {
    if (dark == _dark)
        return;
    _dark = dark;
    emit changed(dark);
}

bool SystemColorScheme::paletteIsDark() {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255; anything below the midpoint counts as dark, e.g. a window
    // colour with lightness 40 gives true.
    return window.lightness() < 128;
}
