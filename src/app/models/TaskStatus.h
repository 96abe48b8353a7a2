#pragma once

#include <optional>

/// Where a task stands. The stored row only knows done or not done, so
/// `InProgress` lives in memory alone and is written back as not done.
/// The values are the indices used by the local map form.
enum class TaskStatus {
    Pending = 0,
    InProgress = 1,
    Done = 2,
};

/// The status with the given index, or none when the index names no status.
[[nodiscard]] constexpr std::optional<TaskStatus> taskStatusFromIndex(int index) {
    switch (index) {
    case 0:
        return TaskStatus::Pending;
    case 1:
        return TaskStatus::InProgress;
    case 2:
        return TaskStatus::Done;
    default:
        return std::nullopt;
    }
}
