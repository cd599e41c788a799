#pragma once

#include <QList>
#include <QString>

namespace vorn {

// The elements of a JSON array, found in its text by brackets and strings
// alone, so one element that a JSON parser rejects (a number out of range,
// nesting too deep) never hides the others. Nothing is decoded here.
class JsonArrayText {
public:
    struct Element {
        QString text;  // as it stands, without the white space around it
        bool isOneValue;  // one balanced JSON value, nothing beside it
    };

    static JsonArrayText split(const QString& text);

    // The text starts, after white space, with "[".
    bool isArray = false;
    QList<Element> elements;
    // From the first element whose string or bracket never closes to the end
    // of the text: it would swallow anything written after it.
    QString cutOffTail;
    // Whatever follows the array's closing bracket.
    QString trailingText;
    // The closing bracket was found.
    bool isClosed = false;
};

}  // namespace vorn
