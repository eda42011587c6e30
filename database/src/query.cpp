/*
 * Turns one line of SQL text into a Query, or into nothing when the text has none of the accepted
 * forms. Tokenize splits the whole text first, so a character that can start no token rejects it
 * before the grammar is looked at. ParseQuery then walks the tokens left to right with a single
 * index, which its two lambdas and TakeName move only when they accept a token. FoldCase is shared
 * with the table code, so names and texts are folded alike on both sides of a comparison.
 */
#include "query.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace db::detail {

namespace {

// Word and Name stay apart so that [order] can name a table or column while a bare order is read
// as a keyword.
struct Token {
    enum class Kind { Word, Name, Number, Text, Symbol } kind;
    std::string value;  // Word and Name: the name; Number: the digits; Text: the text
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Letters, digits, '_' and every byte of a multi-byte UTF-8 character.
bool IsNameByte(char c) {
    // isalnum is undefined for negative values, so the byte is made unsigned and those from 0x80
    // up are settled before the call.
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) || c == '_';
}

// When this returns false, tokens may already hold the part read so far, and the caller has to
// drop it.
bool Tokenize(std::string_view sql, std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (IsSpace(c)) {
            ++i;
        } else if (c == '*' || c == '=') {
            tokens.push_back({Token::Kind::Symbol, std::string(1, c)});
            ++i;
        } else if (c == '[') {
            // The name ends at the first closing bracket, as there is no escape for one. Both an
            // unclosed bracket and an empty [] are refused.
            const std::size_t end = sql.find(']', i + 1);
            if (end == std::string_view::npos || end == i + 1) return false;
            tokens.push_back({Token::Kind::Name, std::string(sql.substr(i + 1, end - i - 1))});
            i = end + 1;
        } else if (c == '\'') {
            std::string text;
            ++i;
            for (;;) {
                if (i >= sql.size()) return false;
                if (sql[i] == '\'') {
                    // A doubled quote stands for one quote and the text goes on: 'it''s' yields
                    // it's. A quote followed by anything else, or by the end of the input, closes
                    // the text, so '' alone is an empty text.
                    if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                        text.push_back('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text.push_back(sql[i++]);
            }
            tokens.push_back({Token::Kind::Text, std::move(text)});
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t end = i + (c == '-' ? 1 : 0);
            const std::size_t digits = end;
            while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) ++end;
            // A minus must be followed directly by a digit, so "-" and "- 5" both fail here.
            if (end == digits) return false;
            // A number runs into no name: "12ab" is neither.
            if (end < sql.size() && IsNameByte(sql[end])) return false;
            // The substring starts at i rather than at digits, which keeps the minus sign in the
            // value.
            tokens.push_back({Token::Kind::Number, std::string(sql.substr(i, end - i))});
            i = end;
        } else if (IsNameByte(c)) {
            std::size_t end = i;
            while (end < sql.size() && IsNameByte(sql[end])) ++end;
            tokens.push_back({Token::Kind::Word, std::string(sql.substr(i, end - i))});
            i = end;
        } else {
            return false;
        }
    }
    return true;
}

// Only the token is folded, so keyword must be passed in lower case.
bool IsKeyword(const Token& token, std::string_view keyword) {
    return token.kind == Token::Kind::Word && FoldCase(token.value) == keyword;
}

bool IsReserved(const Token& token) {
    static const char* const kReserved[] = {"select", "from", "where", "order", "by", "asc", "desc"};
    for (const char* word : kReserved)
        if (IsKeyword(token, word)) return true;
    return false;
}

// A name: a word that is no keyword, or a [bracketed] name.
bool TakeName(const std::vector<Token>& tokens, std::size_t& at, std::string& name) {
    // When no name is taken, at and name keep their old values.
    if (at >= tokens.size()) return false;
    const Token& token = tokens[at];
    if (token.kind == Token::Kind::Name || (token.kind == Token::Kind::Word && !IsReserved(token))) {
        // A word that starts with a digit is a number gone wrong, not a name.
        if (token.kind == Token::Kind::Word && std::isdigit(static_cast<unsigned char>(token.value[0])))
            return false;
        name = token.value;
        ++at;
        return true;
    }
    return false;
}

Literal NumberLiteral(const std::string& digits) {
    Literal literal;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would make
    // a good number look too large.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    // Read before strtod runs, since that call may set errno too. For 9223372036854775808, one
    // above the 64-bit maximum, fitsInteger is false and integer 0, while number still holds the
    // value for columns of reals.
    literal.fitsInteger = errno == 0;
    literal.integer = literal.fitsInteger ? static_cast<std::int64_t>(value) : 0;
    literal.number = std::strtod(digits.c_str(), nullptr);
    return literal;
}

}  // namespace

// Bytes outside A to Z stay as they are, so UTF-8 sequences survive and the length does not
// change.
std::string FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::optional<Query> ParseQuery(std::string_view sql) {
    std::vector<Token> tokens;
    if (!Tokenize(sql, tokens)) return std::nullopt;
    std::size_t at = 0;
    auto keyword = [&](std::string_view word) {
        if (at < tokens.size() && IsKeyword(tokens[at], word)) {
            ++at;
            return true;
        }
        return false;
    };
    auto symbol = [&](char c) {
        if (at < tokens.size() && tokens[at].kind == Token::Kind::Symbol && tokens[at].value[0] == c) {
            ++at;
            return true;
        }
        return false;
    };

    Query query;
    if (!keyword("select") || !symbol('*') || !keyword("from") || !TakeName(tokens, at, query.table))
        return std::nullopt;
    if (keyword("where")) {
        query.form = Query::Form::Where;
        // The size check comes last in this chain and guards the read of tokens[at] just below.
        if (!TakeName(tokens, at, query.column) || !symbol('=') || at >= tokens.size())
            return std::nullopt;
        const Token& value = tokens[at++];
        if (value.kind == Token::Kind::Number) {
            query.literal = NumberLiteral(value.value);
        } else if (value.kind == Token::Kind::Text) {
            query.literal.isText = true;
            query.literal.text = value.value;
        } else {
            return std::nullopt;
        }
    } else if (keyword("order")) {
        query.form = Query::Form::Order;
        if (!keyword("by") || !TakeName(tokens, at, query.column)) return std::nullopt;
        if (keyword("desc")) {
            query.descending = true;
        } else {
            // The result is ignored because ascending is the default. The call only consumes an
            // optional asc, which would otherwise count as left over below.
            keyword("asc");
        }
    }
    // Leftover tokens make the whole text invalid: "select * from t order by a desc x" stops at x
    // and gives no query.
    if (at != tokens.size()) return std::nullopt;
    return query;
}

}  // namespace db::detail
