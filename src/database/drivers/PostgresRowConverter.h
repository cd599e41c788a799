#pragma once

#include "PostgresValueNormaliser.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorn {

class QueryResult;

// Rows as the server sent them: every value's text back to back, and its
// length (-1 for NULL), cell by cell and row by row.
struct PostgresRowBatch {
    std::string text;
    std::vector<int> lengths;
    int rows = 0;
};

// Turns batches of rows into a result's cells. With a thread of its own it
// converts the rows already read while the next ones arrive from the
// server; a result of one batch is converted where it was read.
class PostgresRowConverter {
public:
    using Forms = std::vector<PostgresValueNormaliser::Form>;

    // The result and forms must outlive the converter.
    PostgresRowConverter(QueryResult& result, const Forms& forms);
    // Stops the thread, dropping what is not converted yet.
    ~PostgresRowConverter();

    PostgresRowConverter(const PostgresRowConverter&) = delete;
    PostgresRowConverter& operator=(const PostgresRowConverter&) = delete;

    // Queues a batch, waiting while several are queued already.
    void convert(PostgresRowBatch batch);
    // Returns once every queued batch is in the result.
    void finish();

    static void append(QueryResult& result, const Forms& forms, const PostgresRowBatch& batch);

private:
    void run();

    QueryResult& m_result;
    const Forms& m_forms;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PostgresRowBatch> m_queue;
    bool m_finishing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace vorn
