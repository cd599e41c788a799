#include "DatabaseEdit.h"

namespace vorn {

DatabaseEdit::Header DatabaseEdit::Header::fresh(std::optional<QString> table, std::optional<QString> schema)
{
    return Header{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), std::move(table), std::move(schema)};
}

DatabaseEdit::DatabaseEdit(Kind kind, Header header)
    : id(header.id)
    , timestamp(std::move(header.timestamp))
    , table(std::move(header.table))
    , schema(std::move(header.schema))
    , m_kind(kind)
{
}

bool DatabaseEdit::isStructureKind(Kind kind)
{
    switch (kind) {
    case Kind::insertRow:
    case Kind::insertRowWithID:
    case Kind::updateRow:
    case Kind::deleteRow:
        return false;
    default:
        return true;
    }
}

}  // namespace vorn
