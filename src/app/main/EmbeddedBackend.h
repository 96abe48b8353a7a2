#pragma once

#include <QString>

#include <memory>

namespace localbackend {
class LocalBackend;
}

/// The local backend the program runs in-process when no backend address is
/// configured: same protocols, on a free loopback port, with its data and
/// signing secret in the user's data folder (readable by the user only).
class EmbeddedBackend {
public:
    EmbeddedBackend();
    ~EmbeddedBackend();

    /// Starts the backend; false (with `errorString`) when it cannot run.
    bool start();
    [[nodiscard]] QString url() const;
    [[nodiscard]] QString publishableKey() const;
    [[nodiscard]] QString errorString() const;
    /// Where its database lives.
    static QString dataFolder();

private:
    std::unique_ptr<localbackend::LocalBackend> _backend;
};
