#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>

namespace vorn::test {

namespace detail {
template <typename T>
QCoro::Task<std::optional<T>> catchingFailure(QCoro::Task<T> task, std::exception_ptr* failure)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<bool> catchingFailure(QCoro::Task<void> task, std::exception_ptr* failure)
{
    try {
        co_await std::move(task);
        co_return true;
    } catch (...) {
        *failure = std::current_exception();
    }
    co_return false;
}
}  // namespace detail

// Waits for the task like QCoro::waitFor, and rethrows the exception the task
// ended with: QCoro 0.8's waitFor never returns from a task that throws.
template <typename T>
T await(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    std::optional<T> result = QCoro::waitFor(detail::catchingFailure(std::move(task), &failure));
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

inline void await(QCoro::Task<void> task)
{
    std::exception_ptr failure;
    QCoro::waitFor(detail::catchingFailure(std::move(task), &failure));
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace vorn::test
