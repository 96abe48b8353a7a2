#pragma once

#include <QDBusVariant>
#include <QObject>

/// Whether the operating system asks for dark mode, and when that changes.
///
/// On Linux the desktop portal's "color-scheme" setting is read and watched;
/// where no portal answers, the palette's window colour decides.
class SystemColorScheme : public QObject {
    Q_OBJECT

public:
    explicit SystemColorScheme(QObject* parent = nullptr);

    [[nodiscard]] bool prefersDark() const { return _dark; }

signals:
    void changed(bool dark);

private slots:
    void onPortalSettingChanged(const QString& nameSpace, const QString& key,
                                const QDBusVariant& value);

private:
    void setDark(bool dark);
    [[nodiscard]] static bool paletteIsDark();
    bool _dark = false;
};
