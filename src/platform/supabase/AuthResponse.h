#pragma once

#include "platform/supabase/Session.h"
#include "platform/supabase/User.h"

#include <optional>

/// The answer to a sign-in or sign-up: the user, and the session unless the
/// e-mail address still has to be confirmed.
struct AuthResponse {
    std::optional<Session> session;
    std::optional<User> user;
};
