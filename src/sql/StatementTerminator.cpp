/*
 * Decides token by token whether a semicolon ends the current statement. endsStatement passes over
 * comments, settles a MySQL END still held open, then either judges a semicolon by the state so
 * far or hands the token to the rules of the dialect. Those rules first sort the statement by its
 * leading words into a Head, then follow the blocks of a routine or trigger. Tokens must arrive in
 * order, as much of the state describes only the token before.
 */
#include "sql/StatementTerminator.h"

namespace vorn {

using Token = SqlScanner::Token;
using TokenKind = SqlScanner::TokenKind;

// Only a reference to the scanner is kept, so the scanner must outlive this object.
StatementTerminator::StatementTerminator(const SqlScanner& scanner, std::optional<SqlDialect> dialect)
    : m_scanner(scanner), m_dialect(dialect)
{
}

bool StatementTerminator::endsStatement(const Token& token)
{
    // Leaves before any state changes, so a comment between END and ";" does not part them.
    if (token.kind == TokenKind::comment)
        return false;
    // Must run before the semicolon test: in "END;" the BEGIN block has to be closed first for
    // semicolonEnds to find no block open.
    if (m_state.pendingEnd)
        settleMySqlEnd(token);
    if (m_scanner.isSymbol(token, u';')) {
        if (semicolonEnds()) {
            m_state = {};
            return true;
        }
        takeInnerSemicolon();
        return false;
    }
    // Without a dialect the state keeps its defaults, with which semicolonEnds accepts every
    // semicolon.
    if (!m_dialect)
        return false;
    switch (*m_dialect) {
    case SqlDialect::postgres: takePostgres(token); break;
    case SqlDialect::mysql: takeMySql(token); break;
    case SqlDialect::sqlite: takeSqlite(token); break;
    }
    // Counted after the dialect's rules, so they see the number of words before this one: 0 at
    // CREATE.
    if (token.kind == TokenKind::word)
        ++m_state.wordCount;
    return false;
}

bool StatementTerminator::semicolonEnds() const
{
    if (m_state.head == Head::trigger)
        return m_state.closingTrigger;
    // Each dialect moves only its own counters and leaves the others at zero or empty, so one test
    // serves them all.
    return m_state.parenDepth == 0 && m_state.blockDepth == 0 && m_state.mySqlBlocks.empty();
}

void StatementTerminator::takeInnerSemicolon()
{
    // Semicolons do not reach takeMySql, which clears this flag for other tokens. Left set, it
    // would make the CASE in "END; CASE" pass for END CASE.
    m_state.afterCaseEnd = false;
    m_state.afterSemicolon = true;
    m_state.closingTrigger = false;
}

void StatementTerminator::takePostgres(const Token& token)
{
    if (m_scanner.isSymbol(token, u'(')) {
        ++m_state.parenDepth;
    } else if (m_scanner.isSymbol(token, u')')) {
        // A stray ")" must not take the depth below zero, or later semicolons would no longer find
        // it at 0.
        m_state.parenDepth = std::max(0, m_state.parenDepth - 1);
    } else if (token.kind == TokenKind::word) {
        if (m_state.head == Head::undecided)
            m_state.head = postgresHead(token);
        else if (m_state.head == Head::routine && m_state.parenDepth == 0) {
            // CASE closes with END as well; it only counts inside a body.
            if (m_scanner.isKeyword(token, QLatin1String("BEGIN")))
                ++m_state.blockDepth;
            else if (m_scanner.isKeyword(token, QLatin1String("CASE")) && m_state.blockDepth > 0)
                ++m_state.blockDepth;
            else if (m_scanner.isKeyword(token, QLatin1String("END")) && m_state.blockDepth > 0)
                --m_state.blockDepth;
        }
    }
}

StatementTerminator::Head StatementTerminator::postgresHead(const Token& word) const
{
    // CREATE FUNCTION, CREATE PROCEDURE, CREATE OR REPLACE FUNCTION, ….
    const bool routine = isAnyKeyword(word, {"FUNCTION", "PROCEDURE"});
    // Later cases are reached only while the head is undecided, so case 2 follows CREATE OR and
    // the default follows CREATE OR REPLACE.
    switch (m_state.wordCount) {
    case 0: return m_scanner.isKeyword(word, QLatin1String("CREATE")) ? Head::undecided : Head::plain;
    case 1: return routine ? Head::routine : m_scanner.isKeyword(word, QLatin1String("OR")) ? Head::undecided
                                                                                            : Head::plain;
    case 2: return m_scanner.isKeyword(word, QLatin1String("REPLACE")) ? Head::undecided : Head::plain;
    default: return routine ? Head::routine : Head::plain;
    }
}

void StatementTerminator::takeMySql(const Token& token)
{
    // The flag holds for one token only, so it is read and cleared before anything else, also when
    // the token is no word.
    const bool afterCaseEnd = m_state.afterCaseEnd;
    m_state.afterCaseEnd = false;
    if (token.kind != TokenKind::word)
        return;
    if (m_state.head == Head::undecided) {
        m_state.head = mySqlHead(token);
        return;
    }
    if (m_state.head != Head::routine)
        return;
    std::string& blocks = m_state.mySqlBlocks;
    if (m_scanner.isKeyword(token, QLatin1String("BEGIN"))) {
        blocks += 'b';
    } else if (m_scanner.isKeyword(token, QLatin1String("CASE"))) {
        // A CASE right after the END that closed one is END CASE.
        if (!afterCaseEnd)
            blocks += 'c';
    } else if (m_scanner.isKeyword(token, QLatin1String("END")) && !blocks.empty()) {
        // END closes a CASE whatever follows; whether it closes a BEGIN
        // block, the next token tells.
        if (blocks.back() == 'c') {
            blocks.pop_back();
            m_state.afterCaseEnd = true;
        } else {
            m_state.pendingEnd = true;
        }
    }
}

void StatementTerminator::settleMySqlEnd(const Token& next)
{
    // END IF, END LOOP, …: their openers are not counted, so this END
    // closes none of ours. An END before an operator is a column name
    // ("SET end = 1"). Before ";" or a label it closes the BEGIN block.
    m_state.pendingEnd = false;
    const bool closesOtherBlock = isAnyKeyword(next, {"IF", "LOOP", "WHILE", "REPEAT"});
    const bool isName = next.kind == TokenKind::symbol && !m_scanner.isSymbol(next, u';');
    // The list is not empty here: pendingEnd is set only with a BEGIN block innermost, and no
    // token comes between. In "BEGIN IF a THEN SET b = 1; END IF; END;" the first END leaves the
    // 'b' and the second removes it.
    if (!closesOtherBlock && !isName)
        m_state.mySqlBlocks.pop_back();
}

StatementTerminator::Head StatementTerminator::mySqlHead(const Token& word) const
{
    // CREATE [OR REPLACE] [DEFINER = …] [AGGREGATE] {TRIGGER | PROCEDURE | …}:
    // the first word that names the kind of object decides.
    if (m_state.wordCount == 0)
        return m_scanner.isKeyword(word, QLatin1String("CREATE")) ? Head::undecided : Head::plain;
    if (isAnyKeyword(word, {"TRIGGER", "PROCEDURE", "FUNCTION", "EVENT"}))
        return Head::routine;
    if (isAnyKeyword(word, {"TABLE", "VIEW", "INDEX", "UNIQUE", "FULLTEXT", "SPATIAL", "DATABASE", "SCHEMA", "USER", "ROLE", "SEQUENCE", "SERVER", "TABLESPACE", "LOGFILE", "PACKAGE"}))
        return Head::plain;
    // Words such as OR, REPLACE or DEFINER keep the question open, however many there are.
    return Head::undecided;
}

void StatementTerminator::takeSqlite(const Token& token)
{
    // Only an END directly after a semicolon can close the trigger. The END of a CASE expression
    // follows some other token, so the semicolon after it stays an inner one.
    const bool afterSemicolon = m_state.afterSemicolon;
    m_state.afterSemicolon = false;
    m_state.closingTrigger = false;
    if (token.kind != TokenKind::word)
        return;
    if (m_state.head == Head::undecided)
        m_state.head = sqliteHead(token);
    else if (m_state.head == Head::trigger && afterSemicolon && m_scanner.isKeyword(token, QLatin1String("END")))
        m_state.closingTrigger = true;
}

StatementTerminator::Head StatementTerminator::sqliteHead(const Token& word) const
{
    // CREATE [TEMP | TEMPORARY] TRIGGER, as SQLite's own sqlite3_complete reads it.
    if (m_state.wordCount == 0)
        return m_scanner.isKeyword(word, QLatin1String("CREATE")) ? Head::undecided : Head::plain;
    if (m_scanner.isKeyword(word, QLatin1String("TRIGGER")))
        return Head::trigger;
    // TEMP counts only directly after CREATE; any other word in front of TRIGGER makes the
    // statement plain.
    if (m_state.wordCount == 1 && isAnyKeyword(word, {"TEMP", "TEMPORARY"}))
        return Head::undecided;
    return Head::plain;
}

bool StatementTerminator::isAnyKeyword(const Token& token, std::initializer_list<const char*> keywords) const
{
    for (const char* keyword : keywords) {
        if (m_scanner.isKeyword(token, QLatin1String(keyword)))
            return true;
    }
    return false;
}

}  // namespace vorn
