/*
 * Gives one query tab access to its record in the shared tab model and reports changes of that
 * record alone. Reads fetch the whole record through state(), while each setter passes the model a
 * member pointer naming the one field to write. The model is held weakly: once it is destroyed,
 * reads give a default record and writes do nothing.
 */
#include "views/tabs/QueryTabBinding.h"

#include "views/tabs/TabModel.h"

namespace vorn {

QueryTabBinding::QueryTabBinding(TabModel& model, const QUuid& uuid, QObject* parent)
    : QObject(parent), m_model(&model), m_uuid(uuid)
{
    // The model's signal carries the UUID of whichever query tab changed, so other tabs' changes
    // are filtered out here.
    connect(&model, &TabModel::queryStateChanged, this, [this](const QUuid& changed) {
        if (changed == m_uuid)
            Q_EMIT this->changed();
    });
}

QueryTabState QueryTabBinding::state() const
{
    return m_model ? m_model->queryState(m_uuid) : QueryTabState{};
}

void QueryTabBinding::setQueryText(const QString& text)
{
    if (m_model)
        m_model->setQueryField(m_uuid, &QueryTabState::queryText, text);
}

void QueryTabBinding::setQueryResult(const std::optional<QueryResult>& result)
{
    if (m_model)
        m_model->setQueryField(m_uuid, &QueryTabState::queryResult, result);
}

void QueryTabBinding::setIsExecuting(bool executing)
{
    if (m_model)
        m_model->setQueryField(m_uuid, &QueryTabState::isExecuting, executing);
}

void QueryTabBinding::setErrorMessage(const std::optional<QString>& message)
{
    if (m_model)
        m_model->setQueryField(m_uuid, &QueryTabState::errorMessage, message);
}

void QueryTabBinding::setQueryHistory(const QStringList& history)
{
    if (m_model)
        m_model->setQueryField(m_uuid, &QueryTabState::queryHistory, history);
}

}  // namespace vorn
