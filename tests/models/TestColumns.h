#pragma once

#include "database/ColumnInfo.h"

#include <QString>

namespace vorn::test {

inline ColumnInfo column(const QString& name, const QString& type, bool isPrimaryKey = false)
{
    ColumnInfo info;
    info.name = name;
    info.type = type;
    info.isPrimaryKey = isPrimaryKey;
    return info;
}

}  // namespace vorn::test
