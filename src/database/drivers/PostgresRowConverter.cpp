/*
 * Passes batches from the reading thread to one converting thread through a bounded queue. The
 * mutex guards the queue and the two flags, and one condition variable signals both room and work.
 * Cells are appended without a lock, so the caller must leave them alone until finish() has joined
 * the thread.
 */
#include "PostgresRowConverter.h"

#include "database/QueryResult.h"

namespace vorn {

namespace {
// Enough to keep both threads busy without holding much memory.
constexpr size_t maximumQueuedBatches = 4;
}  // namespace

PostgresRowConverter::PostgresRowConverter(QueryResult& result, const Forms& forms)
    : m_result(result), m_forms(forms)
{
}

PostgresRowConverter::~PostgresRowConverter()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PostgresRowConverter::convert(PostgresRowBatch batch)
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.size() < maximumQueuedBatches; });
        m_queue.push_back(std::move(batch));
    }
    m_changed.notify_all();
}

void PostgresRowConverter::finish()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PostgresRowConverter::run()
{
    for (;;) {
        PostgresRowBatch batch;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_finishing || m_stopping; });
            // Stopping leaves at once with batches still queued, while finishing ends the loop
            // only when the queue is empty.
            if (m_stopping || m_queue.empty())
                return;
            batch = std::move(m_queue.front());
            m_queue.pop_front();
        }
        m_changed.notify_all();
        // Done outside the lock, so the reader can queue the next batch during the conversion.
        append(m_result, m_forms, batch);
    }
}

void PostgresRowConverter::append(QueryResult& result, const Forms& forms, const PostgresRowBatch& batch)
{
    const char* text = batch.text.data();
    size_t cell = 0;
    for (int row = 0; row < batch.rows; ++row) {
        for (PostgresValueNormaliser::Form form : forms) {
            // A length of 0 is an empty string and still goes through appendCell(); only a
            // negative one is NULL, which takes no bytes from the text.
            const int length = batch.lengths[cell++];
            if (length < 0) {
                result.appendNullCell();
                continue;
            }
            PostgresValueNormaliser::appendCell(result, form, text, length);
            text += length;
        }
        result.endRow();
    }
}

}  // namespace vorn
