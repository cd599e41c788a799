/*
 * Passes one new-table tab's record between its view and the tab model, and re-emits the model's
 * change signal for that tab's UUID alone.
 */
#include "views/tabs/NewTableTabBinding.h"

#include "views/tabs/TabModel.h"

namespace vorn {

NewTableTabBinding::NewTableTabBinding(TabModel& model, const QUuid& uuid, QObject* parent)
    : QObject(parent), m_model(&model), m_uuid(uuid)
{
    // The parameter hides the signal of the same name, so the emit has to go through this.
    connect(&model, &TabModel::newTableStateChanged, this, [this](const QUuid& changed) {
        if (changed == m_uuid)
            Q_EMIT this->changed();
    });
}

NewTableTabState NewTableTabBinding::state() const
{
    return m_model ? m_model->newTableState(m_uuid) : NewTableTabState{};
}

bool NewTableTabBinding::isStored() const
{
    return m_model && m_model->newTableStates().contains(m_uuid);
}

void NewTableTabBinding::setState(const NewTableTabState& state)
{
    if (m_model)
        m_model->setNewTableState(m_uuid, state);
}

}  // namespace vorn
