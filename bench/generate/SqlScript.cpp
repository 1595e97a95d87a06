/*
 * Splits an SQL script into trimmed statements at semicolons, dropping comments and empty
 * statements. One pass copies text into the current statement, taking quoted parts whole so that a
 * semicolon or comment mark inside them has no effect.
 */
#include "SqlScript.h"

namespace quendra::shopgen {

namespace {

std::string trimmed(const std::string& s)
{
    const char* blanks = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

void finish(std::string& current, std::vector<std::string>& out)
{
    auto statement = trimmed(current);
    if (!statement.empty())
        out.push_back(std::move(statement));
    current.clear();
}

} // namespace

std::vector<std::string> splitSqlScript(std::string_view script)
{
    std::vector<std::string> statements;
    std::string current;
    const size_t n = script.size();
    size_t i = 0;
    while (i < n) {
        const char c = script[i];
        if (c == '\'' || c == '"') {
            // A doubled quote inside a literal is the quote character itself.
            size_t j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated literal runs to the end of the script.
            const size_t end = j < n ? j + 1 : n;
            current.append(script.substr(i, end - i));
            i = end;
        } else if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            // The newline itself is kept and copied on the next turn, so it still separates the
            // words around the comment.
            const size_t eol = script.find('\n', i);
            i = eol == std::string_view::npos ? n : eol;
        } else if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            const size_t close = script.find("*/", i + 2);
            i = close == std::string_view::npos ? n : close + 2;
            current.push_back(' ');
        } else if (c == ';') {
            finish(current, statements);
            ++i;
        } else {
            current.push_back(c);
            ++i;
        }
    }
    // Picks up a last statement that has no closing semicolon.
    finish(current, statements);
    return statements;
}

} // namespace quendra::shopgen
