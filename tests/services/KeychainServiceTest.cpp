/*
 * Checks storing, loading and deleting passwords against a real Secret Service, waiting for each
 * asynchronous call to end before the next step. A fresh id per test keeps the stored items apart,
 * and tear-down deletes the item again. Expected failures are turned into KeychainError values by
 * failureOf(), so a test can look at the case and status. The timeout is shared by the whole class
 * under test and has to be put back after a change.
 */
#include "services/KeychainError.h"
#include "services/KeychainService.h"
#include "support/AwaitTask.h"
#include "support/TestEnvironment.h"
#include "utilities/UuidText.h"

#include <QProcess>
#include <QStandardPaths>

using namespace std::chrono_literals;
using vorn::KeychainError;
using vorn::KeychainService;
using vorn::test::await;

namespace {

class KeychainServiceTest : public ::testing::Test {
protected:
    void SetUp() override { VORN_REQUIRE(vorn::test::TestEnvironment::hasSecretService(), "The Secret Service"); }
    void TearDown() override
    {
        // Set through a static call, so a shortened timeout would outlive the test that set it and
        // also cut off the delete below.
        KeychainService::setTimeout(10s);
        if (!vorn::test::TestEnvironment::hasSecretService())
            return;
        // A KeychainError during clean-up is dropped, so it does not turn a passed test into a
        // failed one.
        try {
            await(KeychainService::deletePassword(id));
        } catch (const KeychainError&) {
        }
    }

    void save(const QString& password) { await(KeychainService::savePassword(password, id)); }
    QString load() { return await(KeychainService::loadPassword(id)); }

    // Takes a callable, not a started task, so an error thrown while making the call is caught
    // just like one thrown while awaiting it.
    template <typename Operation>
    KeychainError failureOf(Operation operation)
    {
        try {
            await(operation());
        } catch (const KeychainError& error) {
            return error;
        }
        // ADD_FAILURE records the failure without leaving the function, so a placeholder error
        // still has to be returned.
        ADD_FAILURE() << "the operation did not fail";
        return KeychainError::dataConversionFailed();
    }

    const QUuid id = QUuid::createUuid();
};

TEST_F(KeychainServiceTest, SavesOverwritesLoadsAndDeletes)
{
    save(QStringLiteral("first secret"));
    EXPECT_EQ(load(), QStringLiteral("first secret"));
    save(QStringLiteral("second"));
    EXPECT_EQ(load(), QStringLiteral("second"));
    save(QString());
    EXPECT_EQ(load(), QString()) << "an empty password is a password";

    await(KeychainService::deletePassword(id));
    const KeychainError error = failureOf([this] { return KeychainService::loadPassword(id); });
    EXPECT_EQ(error.errorCase(), KeychainError::Case::loadFailed);
    EXPECT_TRUE(error.isItemNotFound());
}

TEST_F(KeychainServiceTest, RoundTripsNonAsciiPasswordsAsUtf8)
{
    // Holds UTF-8 sequences of two, three and four bytes; the four-byte one takes two QChars, a
    // surrogate pair.
    const QString password = QString::fromUtf8("p\xC3\xA4ss w\xC3\xB6rd \xE2\x82\xAC \xF0\x9F\x94\x91 :@/%");
    save(password);
    EXPECT_EQ(load(), password);

    // One item per connection under the service, keyed by the upper-case id,
    // holding the UTF-8 bytes, as another Secret Service client sees it.
    const QString secretTool = QStandardPaths::findExecutable(QStringLiteral("secret-tool"));
    ASSERT_FALSE(secretTool.isEmpty()) << "secret-tool (libsecret-tools) is needed";
    QProcess lookup;
    lookup.start(secretTool, {QStringLiteral("lookup"), QStringLiteral("server"), KeychainService::serviceName, QStringLiteral("user"), vorn::uuidText(id)});
    ASSERT_TRUE(lookup.waitForFinished(10000));
    EXPECT_EQ(lookup.readAllStandardOutput(), password.toUtf8());
}

TEST_F(KeychainServiceTest, AMissingItemFailsToLoadButDeletesSilently)
{
    const KeychainError error = failureOf([this] { return KeychainService::loadPassword(id); });
    EXPECT_EQ(error.errorCase(), KeychainError::Case::loadFailed);
    EXPECT_EQ(error.status(), KeychainError::Status::itemNotFound);
    EXPECT_EQ(error.description(),
              QStringLiteral("The password could not be read from the keychain: no password is stored for this connection"));
    EXPECT_NO_THROW(await(KeychainService::deletePassword(id)));
}

TEST_F(KeychainServiceTest, APasswordWithoutUtf8FormIsRefused)
{
    // A high surrogate with no low one after it has no valid UTF-8 encoding.
    const QString unpairedSurrogate = QStringLiteral("abc") + QChar(0xD800);
    const KeychainError error = failureOf([&] { return KeychainService::savePassword(unpairedSurrogate, id); });
    EXPECT_EQ(error.errorCase(), KeychainError::Case::dataConversionFailed);
    EXPECT_TRUE(failureOf([this] { return KeychainService::loadPassword(id); }).isItemNotFound()) << "nothing stored";
}

TEST_F(KeychainServiceTest, AnUnansweredCallEndsWithATimeoutError)
{
    save(QStringLiteral("kept"));
    // The item is stored under the normal timeout first, so the load cannot fail for want of an
    // item.
    KeychainService::setTimeout(0ms);
    const KeychainError error = failureOf([this] { return KeychainService::loadPassword(id); });
    EXPECT_EQ(error.errorCase(), KeychainError::Case::loadFailed);
    EXPECT_EQ(error.status(), KeychainError::Status::timedOut);
    EXPECT_FALSE(error.description().contains(QStringLiteral("kept")));

    // The abandoned call does not block the next one.
    KeychainService::setTimeout(10s);
    EXPECT_EQ(load(), QStringLiteral("kept"));
}

}  // namespace
