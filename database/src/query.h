// The query forms the console issues, parsed rather than handed to an SQL engine:
//   select * from <table>
//   select * from <table> where <column>=<literal>      literal: -?digits or 'text' ('' = ')
//   select * from <table> order by <column> [ASC|DESC]
// Keywords in any case; names plain or in [brackets]. Anything else is no query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace db::detail {

struct Literal {
    bool isText = false;
    std::string text;           // isText
    bool fitsInteger = false;   // a number that fits 64 bits
    std::int64_t integer = 0;
    double number = 0;          // the number as a double, also when it does not fit
};

struct Query {
    enum class Form { Whole, Where, Order };
    Form form = Form::Whole;
    std::string table;
    std::string column;         // Where, Order
    Literal literal;            // Where
    bool descending = false;    // Order
};

std::optional<Query> ParseQuery(std::string_view sql);

// ASCII letters folded to lower case: Jet's names and text comparisons ignore case.
std::string FoldCase(std::string_view text);

}  // namespace db::detail
