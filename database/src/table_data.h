// A table as one open of a record set sees it: the columns, each a flat typed array decoded
// once from the file, and the look-ups that the opens need, built on first use and kept with
// the table. A table is never changed after loading; a changed file gives a new one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "query.h"

namespace db::detail {

// Jet's column type codes.
namespace jet_type {
constexpr int Bool = 0x01, Byte = 0x02, Int = 0x03, Long = 0x04, Money = 0x05, Float = 0x06,
              Double = 0x07, DateTime = 0x08, Binary = 0x09, Text = 0x0A, Ole = 0x0B, Memo = 0x0C,
              RepId = 0x0F, Numeric = 0x10;
}

// How a column's values are kept.
enum class Storage : std::uint8_t {
    Integer,  // Yes/No (0, 1), Byte, Integer, Long Integer, Currency (ten-thousandths)
    Real,     // Single, Double, Date/Time, Decimal
    Text,     // Text, Memo (UTF-8)
    Flag,     // OLE Object and every other type: only whether the value is NULL
};

struct ColumnData {
    std::string name;
    std::string folded;  // FoldCase(name)
    int type = 0;        // the Jet column type code
    int scale = 0;       // Decimal only
    Storage storage = Storage::Flag;
    std::vector<std::uint8_t> nulls;  // one a row: 1 when NULL
    std::vector<std::int64_t> integers;
    std::vector<double> reals;
    std::string chars;                // Text: every row's text, one after the other
    std::vector<std::uint32_t> ends;  // Text: where each row's text ends in chars

    std::string_view TextAt(std::uint32_t row) const {
        const std::uint32_t begin = row == 0 ? 0 : ends[row - 1];
        return std::string_view(chars).substr(begin, ends[row] - begin);
    }
};

Storage StorageOf(int type);

using Rows = std::vector<std::uint32_t>;  // row numbers, in the order of delivery

class TableData {
public:
    std::string name;
    std::vector<ColumnData> columns;
    std::uint32_t rowCount = 0;

    // The column of that name, ignoring ASCII case; -1 when there is none.
    int FindColumn(std::string_view columnName) const;
    // The text form of one value.
    std::string FieldText(int column, std::uint32_t row) const;

    // The rows that each form of query delivers; nullptr when the query is one that Jet
    // rejects (no such column, a type that the form cannot take).
    std::shared_ptr<const Rows> AllRows() const;
    std::shared_ptr<const Rows> Sorted(int column, bool descending) const;
    std::shared_ptr<const Rows> Matching(int column, const Literal& literal) const;

private:
    struct EqualIndex {
        std::unordered_map<std::int64_t, Rows> integers;
        std::unordered_map<double, Rows> reals;
        std::unordered_map<std::string, Rows> texts;
    };
    const EqualIndex& IndexOf(int column) const;

    // Built on first use. The console runs on one thread, and so do these.
    mutable std::shared_ptr<const Rows> all_;
    mutable std::map<std::pair<int, bool>, std::shared_ptr<const Rows>> sorted_;
    mutable std::map<int, std::unique_ptr<EqualIndex>> indexes_;
};

}  // namespace db::detail
