#pragma once

#include "sql/SqlDialect.h"
#include "sql/SqlScanner.h"

#include <optional>
#include <string>

namespace vorn {

// Follows one statement token by token and tells whether a ";" ends it.
// Without a dialect every ";" does. With one, a ";" inside a body that the
// database reads as part of one statement does not:
// - PostgreSQL (as psql reads it): inside parentheses, and inside the
//   BEGIN … END body of CREATE [OR REPLACE] FUNCTION or PROCEDURE;
// - MySQL/MariaDB: inside the BEGIN … END blocks of CREATE TRIGGER,
//   PROCEDURE, FUNCTION or EVENT (CASE … END and END IF, END LOOP, … kept
//   apart, and an END followed by an operator taken for a column name);
// - SQLite: inside CREATE [TEMP] TRIGGER until ";" END ";" closes it.
class StatementTerminator {
public:
    StatementTerminator(const SqlScanner& scanner, std::optional<SqlDialect> dialect);

    // Takes the statement's next token. Returns true when it is a ";" that
    // ends the statement; the next token then starts a new one.
    bool endsStatement(const SqlScanner::Token& token);

private:
    enum class Head { undecided,
                      plain,
                      routine,
                      trigger };

    bool semicolonEnds() const;
    void takeInnerSemicolon();
    void takePostgres(const SqlScanner::Token& token);
    void takeMySql(const SqlScanner::Token& token);
    void settleMySqlEnd(const SqlScanner::Token& next);
    void takeSqlite(const SqlScanner::Token& token);
    Head postgresHead(const SqlScanner::Token& word) const;
    Head mySqlHead(const SqlScanner::Token& word) const;
    Head sqliteHead(const SqlScanner::Token& word) const;
    bool isAnyKeyword(const SqlScanner::Token& token, std::initializer_list<const char*> keywords) const;

    const SqlScanner& m_scanner;
    std::optional<SqlDialect> m_dialect;
    // What is known of the current statement.
    struct State {
        Head head = Head::undecided;
        int wordCount = 0;
        int parenDepth = 0;  // PostgreSQL: open parentheses
        int blockDepth = 0;  // PostgreSQL: open BEGIN (and CASE) in a routine body
        std::string mySqlBlocks;  // MySQL: the open blocks, innermost last: BEGIN 'b', CASE 'c'
        bool pendingEnd = false;  // MySQL: the last token was an END inside a BEGIN block
        bool afterCaseEnd = false;  // MySQL: the last token was an END that closed a CASE
        bool afterSemicolon = false;  // SQLite trigger: the last token was an inner ";"
        bool closingTrigger = false;  // SQLite trigger: the last tokens were ";" END
    } m_state;
};

}  // namespace vorn
