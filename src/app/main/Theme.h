#pragma once

#include <QColor>
#include <QObject>
#include <QVariantAnimation>
#include <qqmlintegration.h>

class SystemColorScheme;
class QJSEngine;
class QQmlEngine;

/// The light and dark colour themes. Follows the operating system's choice
/// (or the "theme" setting: light, dark, system) and blends every colour over
/// 200 ms when the choice changes, so everything bound to a colour animates.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor text READ text NOTIFY colorsChanged)
    Q_PROPERTY(QColor textOnSurface READ textOnSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor topBar READ topBar NOTIFY colorsChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    enum class Mode { System, Light, Dark };

    static Theme* instance();
    static Theme* create(QQmlEngine*, QJSEngine*);

    /// Fixes the theme or lets it follow the system again.
    void setMode(Mode mode);
    static Mode modeFromSetting(const QString& setting);

    [[nodiscard]] bool dark() const { return _dark; }
    [[nodiscard]] QColor primary() const;
    [[nodiscard]] QColor onPrimary() const;
    [[nodiscard]] QColor secondary() const;
    [[nodiscard]] QColor background() const;
    [[nodiscard]] QColor surface() const;
    [[nodiscard]] QColor text() const;
    [[nodiscard]] QColor textOnSurface() const;
    [[nodiscard]] QColor error() const;
    [[nodiscard]] QColor topBar() const;
    [[nodiscard]] QString fontFamily() const { return QStringLiteral("Libre Baskerville"); }

    /// Blend position between light (0) and dark (1); animates on a change.
    [[nodiscard]] qreal darkness() const { return _darkness; }
    static constexpr int transitionMs = 200;

signals:
    void darkChanged();
    void colorsChanged();

private:
    Theme();
    void applyDark(bool dark);
    [[nodiscard]] QColor blend(QRgb light, QRgb dark) const;

    Mode _mode = Mode::System;
    bool _dark = false;
    qreal _darkness = 0;
    SystemColorScheme* _system = nullptr;
    QVariantAnimation _animation;
};
