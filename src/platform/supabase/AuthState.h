#pragma once

#include "platform/supabase/Session.h"

#include <optional>

/// Why the session changed.
enum class AuthChangeEvent {
    /// The session found at start (or none); the first event of every run.
    InitialSession,
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
    /// A session obtained from a password-recovery link.
    PasswordRecovery,
};

/// One entry of the auth state stream: what happened and the session after it.
struct AuthState {
    AuthChangeEvent event = AuthChangeEvent::InitialSession;
    std::optional<Session> session;
};
