#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

/// Runs `task` to its end in a local event loop and returns its result, or
/// rethrows what it threw. (QCoro::waitFor never returns when a task throws
/// before its first suspension.)
template <typename T> T runTask(QCoro::Task<T> task) {
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
        }());
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                result = co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
        }());
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}
