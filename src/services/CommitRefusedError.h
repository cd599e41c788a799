#pragma once

#include "database/VornError.h"

#include <QString>

namespace vorn {

// A commit of pending edits that was not started, with why; nothing was sent.
class CommitRefusedError : public VornError {
public:
    explicit CommitRefusedError(QString reason)
        : m_reason(std::move(reason)) {}

    QString description() const override { return m_reason; }

private:
    QString m_reason;
};

}  // namespace vorn
