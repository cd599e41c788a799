#include "DriverWorker.h"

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

void DriverWorker::waitForIdle()
{
    m_pool.waitForDone();
}

}  // namespace vorn
