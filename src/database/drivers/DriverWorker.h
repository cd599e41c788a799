#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace vorn {

// The one thread on which a network driver's client library runs. Work runs
// there one job at a time, in submission order; the awaiting coroutine
// resumes on its own (GUI) thread. An exception thrown by a job is rethrown
// to the awaiting coroutine.
//
// Start the task in a statement of its own (`auto task = worker.run([..] {
// .. }); co_await task;`), never with the lambda inside the co_await
// expression: g++ 12 keeps a stray bitwise copy of a lambda temporary of a
// co_await expression and destroys it too, releasing what it captured twice.
// The same holds inside run() itself, which is why the future is named.
class DriverWorker {
public:
    DriverWorker();
    ~DriverWorker();

    DriverWorker(const DriverWorker&) = delete;
    DriverWorker& operator=(const DriverWorker&) = delete;

    template <typename Job>
    QCoro::Task<std::invoke_result_t<Job>> run(Job job)
    {
        using Result = std::invoke_result_t<Job>;
        if constexpr (std::is_void_v<Result>) {
            auto future = QtConcurrent::run(&m_pool, [job = std::move(job)]() mutable {
                try {
                    job();
                    return std::exception_ptr();
                } catch (...) {
                    return std::current_exception();
                }
            });
            std::exception_ptr error = co_await future;
            if (error)
                std::rethrow_exception(error);
        } else {
            auto future = QtConcurrent::run(&m_pool, [job = std::move(job)]() mutable {
                Outcome<Result> result;
                try {
                    result.value.emplace(job());
                } catch (...) {
                    result.error = std::current_exception();
                }
                return result;
            });
            Outcome<Result> outcome = co_await future;
            if (outcome.error)
                std::rethrow_exception(outcome.error);
            co_return std::move(*outcome.value);
        }
    }

    // Runs a connection's `close` job, which waits its turn behind a
    // statement that still runs. When it has not ended after the grace
    // period (a server that stopped answering answers no cancel either),
    // `cutOff` is called on this thread to end the wait at the socket.
    QCoro::Task<void> close(std::function<void()> closeJob, std::function<void()> cutOff);

    // Blocks until every submitted job has finished.
    void waitForIdle();

    // How long a close lets a cancelled statement end on its own.
    static constexpr std::chrono::milliseconds closeGracePeriod{500};

private:
    template <typename Result>
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };

    QThreadPool m_pool;
};

}  // namespace vorn
