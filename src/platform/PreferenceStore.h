#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

/// Small local choices (sort mode, saved chat, skipped update...) kept as an
/// INI file in the user's config folder. Integers, strings and booleans.
class PreferenceStore {
public:
    static PreferenceStore& instance();

    [[nodiscard]] std::optional<int> getInt(const QString& key) const;
    [[nodiscard]] std::optional<QString> getString(const QString& key) const;
    [[nodiscard]] std::optional<bool> getBool(const QString& key) const;
    void setInt(const QString& key, int value);
    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void remove(const QString& key);
    [[nodiscard]] bool contains(const QString& key) const;

    /// Path of the backing file, for diagnostics.
    [[nodiscard]] QString fileName() const;

private:
    PreferenceStore();
    ~PreferenceStore();
    std::unique_ptr<QSettings> _settings;
};
