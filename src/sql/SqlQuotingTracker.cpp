#include "sql/SqlQuotingTracker.h"

#include "sql/SqlNameCharacters.h"

namespace vorn {

namespace {

bool isDollarTagCharacter(QChar c)
{
    return isSqlNameStart(c) || isAsciiDigit(c);
}

}  // namespace

SqlQuotingTracker::SqlQuotingTracker(SqlDialect dialect, QStringView text, qsizetype start)
    : dialect(dialect), text(text), position(start), insideName(start > 0 && isSqlNameCharacter(text[start - 1])), nameStart(-1)
{
}

SqlQuotingTracker::Place SqlQuotingTracker::placeAt(qsizetype target)
{
    while (position < target)
        step();
    if (position != target)
        return Place::insideText;  // an escape or a comment marker runs over it
    if (state == State::code) {
        // Between two characters of one name is no place to put a blank.
        const bool insideOneName = (insideName || insideNumber) && target < text.size() && isSqlNameCharacter(text[target]);
        return insideOneName || splitsLiteralPrefix(target) ? Place::insideText : Place::code;
    }
    if (state == State::lineComment && (target == text.size() || text[target] == u'\n'))
        return Place::lineCommentEnd;
    return Place::insideText;
}

// PostgreSQL reads a lone E, X, B or N before a quote as the literal's
// prefix (E'\n', X'1F'), even where it ends a longer token of another
// server's reading, as in @E'...': a blank between them changes the literal.
bool SqlQuotingTracker::splitsLiteralPrefix(qsizetype target) const
{
    return dialect == SqlDialect::postgres && insideName && nameStart == target - 1 && at(target) == u'\''
        && QStringView(u"EeXxBbNn").contains(text[target - 1]);
}

bool SqlQuotingTracker::readsToTheEnd()
{
    placeAt(text.size());
    const bool insideQuotes = state == State::singleQuoted || state == State::doubleQuoted || state == State::backQuoted
        || state == State::bracketQuoted || state == State::dollarQuoted;
    return !insideQuotes && !rejected;
}

QChar SqlQuotingTracker::at(qsizetype index) const
{
    return index < text.size() ? text[index] : QChar();
}

void SqlQuotingTracker::step()
{
    switch (state) {
    case State::code:
        stepInCode();
        break;
    case State::singleQuoted:
        stepInQuotes(u'\'');
        break;
    case State::doubleQuoted:
        stepInQuotes(u'"');
        break;
    case State::backQuoted:
        stepInQuotes(u'`');
        break;
    case State::bracketQuoted:
        if (text[position++] == u']')
            state = State::code;
        break;
    case State::lineComment:
        if (text[position++] == u'\n')
            state = State::code;
        break;
    case State::blockComment:
        stepInBlockComment();
        break;
    case State::dollarQuoted:
        stepInDollarQuotes();
        break;
    }
}

void SqlQuotingTracker::stepInCode()
{
    const QChar c = text[position];
    const QChar next = at(position + 1);
    const bool mysql = dialect == SqlDialect::mysql;
    const bool postgres = dialect == SqlDialect::postgres;
    const bool afterName = insideName;
    const bool afterNumber = insideNumber;
    insideName = false;
    insideNumber = false;
    if (c == u'\'') {
        // PostgreSQL reads backslash escapes only in E'...' literals.
        const bool escapeLiteral = postgres && afterName && nameStart == position - 1
            && (text[position - 1] == u'E' || text[position - 1] == u'e');
        enterQuotes(State::singleQuoted, mysql || escapeLiteral);
    } else if (c == u'"') {
        enterQuotes(State::doubleQuoted, mysql);
    } else if (c == u'`' && !postgres) {
        enterQuotes(State::backQuoted, false);
    } else if (c == u'[' && dialect == SqlDialect::sqlite) {
        state = State::bracketQuoted;
        ++position;
    } else if (c == u'-' && next == u'-' && (!mysql || startsMysqlLineComment())) {
        state = State::lineComment;
        position += 2;
    } else if (c == u'#' && mysql) {
        state = State::lineComment;
        ++position;
    } else if (c == u'\\' && !mysql) {
        // In PostgreSQL only a psql command (\echo) may begin with a backslash.
        const bool psqlCommand = postgres && next.isLetter() && next.unicode() < 0x80;
        if (psqlCommand)
            state = State::lineComment;
        else
            rejected = true;
        ++position;
    } else if (mysql && mysqlCodeCommentMarkerEnd(text, position) > position) {
        // Its contents are code. The marker is one piece, also where its "/"
        // closes another server's comment.
        insideMysqlExecutableComment = true;
        position = mysqlCodeCommentMarkerEnd(text, position);
        insideNumber = isAsciiDigit(text[position - 1]);
    } else if (c == u'/' && next == u'*') {
        state = State::blockComment;
        commentDepth = 1;
        position += 2;
    } else if (c == u'*' && next == u'/' && insideMysqlExecutableComment) {
        insideMysqlExecutableComment = false;
        position += 2;
    } else if (c == u'$' && postgres && !afterName && dollarTagLength() > 0) {
        const qsizetype tagLength = dollarTagLength();
        dollarTag = text.sliced(position, tagLength);
        state = State::dollarQuoted;
        position += tagLength;
    } else {
        // Letters straight after digits belong to the number (1e5, 0x1F), as
        // the lexer reads them, so 0E'...' holds no E'...' literal.
        insideNumber = (isAsciiDigit(c) && !afterName) || (afterNumber && isSqlNameCharacter(c));
        // A "$" inside a name (a$b) belongs to the name.
        insideName = !insideNumber && (isSqlNameStart(c) || (afterName && isSqlNameCharacter(c)));
        if (insideName && !afterName)
            nameStart = position;
        ++position;
    }
}

void SqlQuotingTracker::enterQuotes(State quotes, bool escapes)
{
    state = quotes;
    backslashEscapes = escapes;
    ++position;
}

void SqlQuotingTracker::stepInQuotes(QChar quote)
{
    const QChar c = text[position];
    if (c == u'\\' && backslashEscapes) {
        position = qMin(position + 2, text.size());
    } else if (c == quote) {
        if (at(position + 1) == quote) {
            position += 2;  // a doubled quote stands for itself
        } else {
            state = State::code;
            ++position;
        }
    } else {
        ++position;
    }
}

void SqlQuotingTracker::stepInBlockComment()
{
    const QChar c = text[position];
    const QChar next = at(position + 1);
    if (c == u'*' && next == u'/') {
        position += 2;
        if (--commentDepth == 0)
            state = State::code;
    } else if (c == u'/' && next == u'*' && dialect == SqlDialect::postgres) {
        position += 2;  // PostgreSQL nests block comments
        ++commentDepth;
    } else {
        ++position;
    }
}

void SqlQuotingTracker::stepInDollarQuotes()
{
    if (text[position] == u'$' && text.sliced(position).startsWith(dollarTag)) {
        position += dollarTag.size();
        state = State::code;
    } else {
        ++position;
    }
}

bool SqlQuotingTracker::startsMysqlLineComment() const
{
    // MySQL reads "--" as a comment only before a blank or a control character.
    const qsizetype after = position + 2;
    return after >= text.size() || text[after].unicode() <= 0x20;
}

qsizetype SqlQuotingTracker::dollarTagLength() const
{
    qsizetype end = position + 1;
    if (end < text.size() && isSqlNameStart(text[end])) {
        while (end < text.size() && isDollarTagCharacter(text[end]))
            ++end;
    }
    return end < text.size() && text[end] == u'$' ? end + 1 - position : 0;
}

}  // namespace vorn
