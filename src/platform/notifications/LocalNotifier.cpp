/*
 * Gives the notifier interface its only out-of-line definition, the defaulted destructor.
 */
#include "platform/notifications/LocalNotifier.h"

LocalNotifier::~LocalNotifier() = default;
