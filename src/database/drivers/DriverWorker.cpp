#include "DriverWorker.h"

#include <QTimer>

namespace vorn {

DriverWorker::DriverWorker()
{
    m_pool.setMaxThreadCount(1);
    // Keep the thread for the driver's lifetime: libpq and Connector/C
    // connections are used from this one thread only.
    m_pool.setExpiryTimeout(-1);
}

DriverWorker::~DriverWorker()
{
    m_pool.waitForDone();
}

QCoro::Task<void> DriverWorker::close(std::function<void()> closeJob, std::function<void()> cutOff)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, std::move(cutOff));
    deadline.start(closeGracePeriod);
    auto closing = run(std::move(closeJob));
    co_await closing;
}

void DriverWorker::waitForIdle()
{
    m_pool.waitForDone();
}

}  // namespace vorn
