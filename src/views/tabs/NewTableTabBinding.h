#pragma once

#include "views/tabs/NewTableTabState.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

namespace vorn {

class TabModel;

// A new-table tab's view of its whole state record in the window's tab model.
class NewTableTabBinding : public QObject {
    Q_OBJECT

public:
    NewTableTabBinding(TabModel& model, const QUuid& uuid, QObject* parent = nullptr);

    QUuid uuid() const { return m_uuid; }
    // A new empty record, with an id of its own on every read, when the tab
    // has no entry.
    NewTableTabState state() const;
    // Whether the tab model holds a record for the tab.
    bool isStored() const;
    // Replaces the record whole, its id included.
    void setState(const NewTableTabState& state);

Q_SIGNALS:
    void changed();

private:
    QPointer<TabModel> m_model;
    QUuid m_uuid;
};

}  // namespace vorn
