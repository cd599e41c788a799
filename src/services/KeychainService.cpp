#include "KeychainService.h"

#include "KeychainError.h"
#include "models/ConnectionPasswordReader.h"
#include "utilities/UuidText.h"

#include <QCoro/QCoroSignal>
#include <QStringDecoder>
#include <qt6keychain/keychain.h>

namespace vorn {

const QString KeychainService::serviceName = QStringLiteral("com.tolvin.vorn.connections");

namespace {
using namespace std::chrono_literals;

std::chrono::milliseconds& currentTimeout()
{
    static std::chrono::milliseconds timeout = 10s;
    return timeout;
}

struct JobResult {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;  // what a read job found
};

// Starts the job, which this takes over, and waits for its end for at most
// the timeout: nothing then. A job that did not finish in time is left to
// finish, and delete itself, on its own.
QCoro::Task<std::optional<JobResult>> run(QKeychain::Job* job)
{
    job->setAutoDelete(false);
    // Started from the event loop, so the wait below is connected before the
    // job can finish.
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, currentTimeout());
    if (!finished) {
        job->setAutoDelete(true);
        co_return std::nullopt;
    }
    JobResult result{job->error(), job->errorString(), {}};
    if (const auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job))
        result.data = read->binaryData();
    job->deleteLater();
    co_return result;
}

KeychainError::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::EntryNotFound: return KeychainError::Status::itemNotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: return KeychainError::Status::accessDenied;
    case QKeychain::NoBackendAvailable: return KeychainError::Status::noSecretService;
    default: return KeychainError::Status::otherError;
    }
}

QCoro::Task<QString> passwordOrNothing(QUuid id)
{
    try {
        co_return co_await KeychainService::loadPassword(id);
    } catch (const KeychainError&) {
        co_return QString();
    }
}

}  // namespace

void KeychainService::installAsPasswordReader()
{
    ConnectionPasswordReader::install(&passwordOrNothing);
}

QCoro::Task<void> KeychainService::savePassword(QString password, QUuid id)
{
    // A text with an unpaired surrogate has no UTF-8 form: converting it
    // would silently store another password.
    if (!password.isValidUtf16())
        throw KeychainError::dataConversionFailed();
    auto* job = new QKeychain::WritePasswordJob(serviceName);
    job->setKey(uuidText(id));
    job->setTextData(password);
    const std::optional<JobResult> result = co_await run(job);
    if (!result)
        throw KeychainError::saveFailed(KeychainError::Status::timedOut);
    if (result->error != QKeychain::NoError)
        throw KeychainError::saveFailed(statusOf(result->error), result->errorString);
}

QCoro::Task<QString> KeychainService::loadPassword(QUuid id)
{
    auto* job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(uuidText(id));
    const std::optional<JobResult> result = co_await run(job);
    if (!result)
        throw KeychainError::loadFailed(KeychainError::Status::timedOut);
    if (result->error != QKeychain::NoError)
        throw KeychainError::loadFailed(statusOf(result->error), result->errorString);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString password = decoder.decode(result->data);
    if (decoder.hasError())
        throw KeychainError::dataConversionFailed();
    co_return password;
}

QCoro::Task<void> KeychainService::deletePassword(QUuid id)
{
    auto* job = new QKeychain::DeletePasswordJob(serviceName);
    job->setKey(uuidText(id));
    const std::optional<JobResult> result = co_await run(job);
    if (!result)
        throw KeychainError::deleteFailed(KeychainError::Status::timedOut);
    if (result->error != QKeychain::NoError && result->error != QKeychain::EntryNotFound)
        throw KeychainError::deleteFailed(statusOf(result->error), result->errorString);
}

std::chrono::milliseconds KeychainService::timeout()
{
    return currentTimeout();
}

void KeychainService::setTimeout(std::chrono::milliseconds timeout)
{
    currentTimeout() = timeout;
}

}  // namespace vorn
