#pragma once

#include "app/services/GroqResponse.h"

#include <QString>

/// Turns the assistant's reply into the text to show and the task changes it
/// proposes in tagged blocks (<CREATE_TASK>, <DELETE_TASK>, <MOVE_TASK>,
/// <UPDATE_TASK>, <ADD_SUBTASKS>, each holding one JSON object).
class GroqResponseParser {
public:
    /// Never fails: a malformed block yields nothing, and every complete block
    /// is removed from the text whether it was understood or not.
    [[nodiscard]] static GroqResponse parse(const QString& reply);
};
