#pragma once

#include "database/SqlDialect.h"
#include "utilities/SqlScanner.h"

#include <optional>

namespace vorn {

// Follows one statement token by token and tells whether a ";" ends it.
// Without a dialect every ";" does. With one, a ";" inside a body that the
// database reads as part of one statement does not:
// - PostgreSQL (as psql reads it): inside parentheses, and inside the
//   BEGIN … END body of CREATE [OR REPLACE] FUNCTION or PROCEDURE;
// - MySQL/MariaDB: inside the BEGIN … END blocks of CREATE TRIGGER,
//   PROCEDURE, FUNCTION or EVENT (CASE … END and END IF, END LOOP, … kept
//   apart);
// - SQLite: inside CREATE [TEMP] TRIGGER until ";" END ";" closes it.
class StatementTerminator {
public:
    StatementTerminator(const SqlScanner& scanner, std::optional<SqlDialect> dialect);

    // Takes the statement's next token. Returns true when it is a ";" that
    // ends the statement; the next token then starts a new one.
    bool endsStatement(const SqlScanner::Token& token);

private:
    enum class Head { undecided, plain, routine, trigger };

    bool semicolonEnds() const;
    void takeInnerSemicolon();
    void takePostgres(const SqlScanner::Token& token);
    void takeMySql(const SqlScanner::Token& token);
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
        int parenDepth = 0;
        int blockDepth = 0;
        bool afterBlockEnd = false;   // MySQL: the last token was an END that closed a block
        bool afterSemicolon = false;  // SQLite trigger: the last token was an inner ";"
        bool closingTrigger = false;  // SQLite trigger: the last tokens were ";" END
    } m_state;
};

}  // namespace vorn
