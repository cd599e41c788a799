#pragma once

#include "database/VornError.h"

namespace vorn {

// The failure of a keychain operation. Its text never holds the password.
class KeychainError : public VornError {
public:
    enum class Case { saveFailed,
                      loadFailed,
                      deleteFailed,
                      dataConversionFailed };

    // Why the Secret Service refused or failed.
    enum class Status { itemNotFound,
                        accessDenied,
                        noSecretService,
                        timedOut,
                        otherError };

    static KeychainError saveFailed(Status status, QString detail = {});
    static KeychainError loadFailed(Status status, QString detail = {});
    static KeychainError deleteFailed(Status status, QString detail = {});
    static KeychainError dataConversionFailed();

    Case errorCase() const { return m_case; }
    // Meaningless for dataConversionFailed.
    Status status() const { return m_status; }
    bool isItemNotFound() const { return m_case != Case::dataConversionFailed && m_status == Status::itemNotFound; }
    QString description() const override;

private:
    KeychainError(Case errorCase, Status status, QString detail);

    Case m_case;
    Status m_status;
    QString m_detail;  // the keychain library's own text, when it gave one
};

}  // namespace vorn
