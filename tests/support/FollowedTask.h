#pragma once

#include "database/QueryResult.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <exception>
#include <memory>

namespace vorn::test {

// A task followed without being waited for, so a test can give up on one
// that never ends.
struct FollowedTask {
    bool finished = false;
    std::exception_ptr failure;

    bool endsWithin(int milliseconds) const
    {
        return QTest::qWaitFor([this] { return finished; }, milliseconds);
    }
};

namespace detail {
inline QCoro::Task<void> followTo(QCoro::Task<void> task, std::shared_ptr<FollowedTask> followed)
{
    try {
        co_await std::move(task);
    } catch (...) {
        followed->failure = std::current_exception();
    }
    followed->finished = true;
}

template <typename T>
QCoro::Task<void> withoutResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}
}  // namespace detail

inline std::shared_ptr<FollowedTask> follow(QCoro::Task<void> task)
{
    auto followed = std::make_shared<FollowedTask>();
    detail::followTo(std::move(task), followed);
    return followed;
}

template <typename T>
std::shared_ptr<FollowedTask> follow(QCoro::Task<T> task)
{
    return follow(detail::withoutResult(std::move(task)));
}

}  // namespace vorn::test
