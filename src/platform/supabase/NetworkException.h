#pragma once

#include "platform/supabase/SupabaseException.h"

/// The backend could not be reached, or its answer could not be read
/// (connection refused, time-out, a body that is not the promised JSON).
class NetworkException : public SupabaseException {
public:
    using SupabaseException::SupabaseException;
};
