#include "DatabaseEdit.h"

#include <QRandomGenerator>

namespace vorn {

DatabaseEdit::Header DatabaseEdit::Header::fresh(std::optional<QString> table, std::optional<QString> schema)
{
    return Header{freshId(), QDateTime::currentDateTimeUtc(), std::move(table), std::move(schema)};
}

// Edit ids only tell this process's edits apart. They come from the shared,
// securely seeded generator: QUuid::createUuid() reads the system's random
// source for every id, which costs a microsecond or more, and the buffer makes
// an id for every merged cell edit.
QUuid DatabaseEdit::freshId()
{
    const quint64 high = QRandomGenerator::global()->generate64();
    const quint64 low = QRandomGenerator::global()->generate64();
    const auto byte = [low](int index) { return uchar(low >> (56 - 8 * index)); };
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0fff) | 0x4000), uchar((byte(0) & 0x3f) | 0x80),
                 byte(1), byte(2), byte(3), byte(4), byte(5), byte(6), byte(7));
}

DatabaseEdit::DatabaseEdit(Kind kind, Header header)
    : id(header.id), timestamp(std::move(header.timestamp)), table(std::move(header.table)), schema(std::move(header.schema)), m_kind(kind)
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
