/*
 * Serves the app's colours to QML as a singleton. _dark is the chosen scheme; _darkness is the
 * blend position that _animation moves between 0 and 1 over transitionMs. Every animation step
 * emits colorsChanged, so each colour property recomputes through blend. _mode decides whether
 * changes reported by SystemColorScheme are applied, while setMode applies a fixed choice at once.
 */
#include "app/main/Theme.h"

#include "app/main/SystemColorScheme.h"

#include <QQmlEngine>

Theme* Theme::instance() {
    static Theme* theme = new Theme();
    return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

Theme::Theme() {
    _system = new SystemColorScheme(this);
    _dark = _system->prefersDark();
    // Starts at the end point, so the first frame shows the right scheme without an animation.
    _darkness = _dark ? 1 : 0;
    _animation.setDuration(transitionMs);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _darkness = v.toReal();
        emit colorsChanged();
    });
    connect(_system, &SystemColorScheme::changed, this, [this](bool dark) {
        // In the Light or Dark modes, system changes are ignored; switching back to System
        // re-reads the current preference in setMode.
        if (_mode == Mode::System)
            applyDark(dark);
    });
}

Theme::Mode Theme::modeFromSetting(const QString& setting) {
    const QString s = setting.trimmed().toLower();
    if (s == QLatin1String("dark"))
        return Mode::Dark;
    if (s == QLatin1String("light"))
        return Mode::Light;
    // Any other text, including empty text, follows the system.
    return Mode::System;
}

void Theme::setMode(Mode mode) {
    _mode = mode;
    switch (mode) {
    case Mode::System:
        applyDark(_system->prefersDark());
        break;
    case Mode::Light:
        applyDark(false);
        break;
    case Mode::Dark:
        applyDark(true);
        break;
    }
}

void Theme::applyDark(bool dark) {
    if (dark == _dark)
        return;
    _dark = dark;
    emit darkChanged();
    // Restarting from the current _darkness lets a change during a transition reverse smoothly.
    // For example, at 0.4 on the way to dark, choosing light animates from 0.4 back to 0.
    _animation.stop();
    _animation.setStartValue(_darkness);
    _animation.setEndValue(dark ? 1.0 : 0.0);
    _animation.start();
}

QColor Theme::blend(QRgb light, QRgb dark) const {
    const QColor a = QColor::fromRgba(light);
    const QColor b = QColor::fromRgba(dark);
    // Linear blending per channel, alpha included: a channel going from 0.0 to 1.0 at t = 0.25
    // gives 0.25.
    const qreal t = _darkness;
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor Theme::primary() const {
    return blend(0xFF0C5E33, 0xFF6DBF92);
}
QColor Theme::onPrimary() const {
    return blend(0xFFF5EFD6, 0xFF042B15);
}
QColor Theme::secondary() const {
    // Both ends are the same value, so this colour stays constant through a transition.
    return blend(0xFFB99954, 0xFFB99954);
}
QColor Theme::background() const {
    return blend(0xFFF9F6EC, 0xFF081208);
}
QColor Theme::surface() const {
    return blend(0xFFF9F6EC, 0xFF0A1A0F);
}
QColor Theme::text() const {
    return blend(0xFF042B15, 0xFFE8D89A);
}
QColor Theme::textOnSurface() const {
    return blend(0xFF042B15, 0xFFF5EFD6);
}
QColor Theme::error() const {
    return blend(0xFFB91C1C, 0xFFFF6B6B);
}
QColor Theme::topBar() const {
    return blend(0xFF0C5E33, 0xFF0C1F11);
}
