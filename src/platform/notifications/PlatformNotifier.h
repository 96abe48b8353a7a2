#pragma once

#include "platform/notifications/LocalNotifier.h"

#include <memory>

/// The notifier of the platform the program runs on: scheduled toasts on
/// Windows, the desktop notification server elsewhere, with the waiting
/// notifications kept in the user's data folder.
[[nodiscard]] std::unique_ptr<LocalNotifier> createPlatformNotifier();
