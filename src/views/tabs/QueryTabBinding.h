#pragma once

#include "views/tabs/QueryTabState.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

namespace vorn {

class TabModel;

// A query tab's view of its state in the window's tab model: each getter
// reads the current entry (or the default), each setter writes through the
// model. changed() follows every change of the entry.
class QueryTabBinding : public QObject {
    Q_OBJECT

public:
    QueryTabBinding(TabModel& model, const QUuid& uuid, QObject* parent = nullptr);

    QUuid uuid() const { return m_uuid; }

    QString queryText() const { return state().queryText; }
    std::optional<QueryResult> queryResult() const { return state().queryResult; }
    bool isExecuting() const { return state().isExecuting; }
    std::optional<QString> errorMessage() const { return state().errorMessage; }
    QStringList queryHistory() const { return state().queryHistory; }

    void setQueryText(const QString& text);
    void setQueryResult(const std::optional<QueryResult>& result);
    void setIsExecuting(bool executing);
    void setErrorMessage(const std::optional<QString>& message);
    void setQueryHistory(const QStringList& history);

Q_SIGNALS:
    void changed();

private:
    QueryTabState state() const;

    QPointer<TabModel> m_model;
    QUuid m_uuid;
};

}  // namespace vorn
