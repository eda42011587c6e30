/*
 * Answers queries on a decoded table with lists of row numbers, and turns single cells into text.
 * Values lie column by column, in the array that StorageOf picks for the column's type. The full
 * row list, each sort order and each equality index are built on first use and kept in members
 * that const methods fill. Nothing here refreshes them, so the columns must be complete before the
 * first query, and two threads must not make such first calls at once.
 */
#include "table_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "text_form.h"

namespace db::detail {

// The loader appends each value to the array chosen here, and sorting and matching read the same
// one. Flag columns, OLE among them, keep only their null marks.
Storage StorageOf(int type) {
    switch (type) {
    case jet_type::Bool:
    case jet_type::Byte:
    case jet_type::Int:
    case jet_type::Long:
    case jet_type::Money:
        return Storage::Integer;
    case jet_type::Float:
    case jet_type::Double:
    case jet_type::DateTime:
    case jet_type::Numeric:
        return Storage::Real;
    case jet_type::Text:
    case jet_type::Memo:
        return Storage::Text;
    default:
        return Storage::Flag;
    }
}

// Gives the first column whose folded name matches, or -1, which Sorted and Matching accept and
// answer with nullptr.
int TableData::FindColumn(std::string_view columnName) const {
    const std::string folded = FoldCase(columnName);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].folded == folded) return static_cast<int>(i);
    return -1;
}

// Neither index is checked, so both must be in range. NULL gives an empty string, which looks the
// same as an empty text.
std::string TableData::FieldText(int column, std::uint32_t row) const {
    const ColumnData& c = columns[static_cast<std::size_t>(column)];
    if (c.nulls[row]) return std::string();
    switch (c.type) {
    case jet_type::Bool:
        return BoolText(c.integers[row] != 0);
    case jet_type::Byte:
    case jet_type::Int:
    case jet_type::Long:
        return IntegerText(c.integers[row]);
    case jet_type::Money:
        return CurrencyText(c.integers[row]);
    case jet_type::Float:
        // The value was widened from a float on loading, so narrowing it gives back exactly the
        // stored single.
        return SingleText(static_cast<float>(c.reals[row]));
    case jet_type::Double:
    case jet_type::Numeric:
        return DoubleText(c.reals[row]);
    case jet_type::DateTime:
        return DateText(c.reals[row]);
    case jet_type::Text:
    case jet_type::Memo:
        return std::string(c.TextAt(row));
    case jet_type::Ole:
        return BlobText();
    default:
        return UnknownText();
    }
}

std::shared_ptr<const Rows> TableData::AllRows() const {
    if (!all_) {
        auto rows = std::make_shared<Rows>(rowCount);
        std::iota(rows->begin(), rows->end(), 0u);
        all_ = std::move(rows);
    }
    return all_;
}

namespace {

// -1, 0, 1 with NULL before every value and NaN after every number.
int CompareReals(double a, double b) {
    // Plain < and > would make NaN equal to every number, which breaks the consistent order that
    // stable_sort requires. Here 1 against NaN gives -1, and two NaNs give 0.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) == std::isnan(b) ? 0 : std::isnan(a) ? 1 : -1;
    return a < b ? -1 : a > b ? 1 : 0;
}

// Descending flips the comparison instead of reversing the result, so equal rows keep their row
// order both ways. Values 5, 7, 5 in rows 0 to 2 sort to 0, 2, 1 ascending and 1, 0, 2 descending.
template <typename Compare>
void SortRows(Rows& rows, bool descending, Compare compare) {
    if (descending) {
        std::stable_sort(rows.begin(), rows.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return compare(a, b) > 0; });
    } else {
        std::stable_sort(rows.begin(), rows.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return compare(a, b) < 0; });
    }
}

}  // namespace

std::shared_ptr<const Rows> TableData::Sorted(int column, bool descending) const {
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) return nullptr;
    const ColumnData& c = columns[static_cast<std::size_t>(column)];
    if (c.storage == Storage::Flag) return nullptr;  // Jet sorts no OLE Object or the like
    // A reference into the cache, so the assignment at the end of the method stores the result. It
    // is taken after the checks, so a refused column leaves no entry.
    auto& cached = sorted_[{column, descending}];
    if (cached) return cached;

    auto rows = std::make_shared<Rows>(rowCount);
    std::iota(rows->begin(), rows->end(), 0u);
    // Called once at least one side is known to be NULL. NULLs come first ascending and, through
    // the flipped comparison, last descending.
    auto nullOrder = [&](std::uint32_t a, std::uint32_t b) {
        return c.nulls[a] == c.nulls[b] ? 0 : c.nulls[a] ? -1 : 1;
    };
    if (c.storage == Storage::Integer) {
        SortRows(*rows, descending, [&](std::uint32_t a, std::uint32_t b) {
            if (c.nulls[a] || c.nulls[b]) return nullOrder(a, b);
            return c.integers[a] < c.integers[b] ? -1 : c.integers[a] > c.integers[b] ? 1 : 0;
        });
    } else if (c.storage == Storage::Real) {
        SortRows(*rows, descending, [&](std::uint32_t a, std::uint32_t b) {
            if (c.nulls[a] || c.nulls[b]) return nullOrder(a, b);
            return CompareReals(c.reals[a], c.reals[b]);
        });
    } else {
        // Each text is folded once here rather than in every comparison. The order is that of the
        // folded bytes, so "apple" comes before "Zed", which raw bytes would put first.
        std::vector<std::string> keys(rowCount);
        for (std::uint32_t r = 0; r < rowCount; ++r) keys[r] = FoldCase(c.TextAt(r));
        SortRows(*rows, descending, [&](std::uint32_t a, std::uint32_t b) {
            if (c.nulls[a] || c.nulls[b]) return nullOrder(a, b);
            const int order = keys[a].compare(keys[b]);
            return order < 0 ? -1 : order > 0 ? 1 : 0;
        });
    }
    cached = std::move(rows);
    return cached;
}

// The column must already be checked, as Matching does. Rows are scanned upwards, so the list
// under each key is in ascending row order.
const TableData::EqualIndex& TableData::IndexOf(int column) const {
    auto& slot = indexes_[column];
    if (slot) return *slot;
    slot = std::make_unique<EqualIndex>();
    const ColumnData& c = columns[static_cast<std::size_t>(column)];
    for (std::uint32_t r = 0; r < rowCount; ++r) {
        if (c.nulls[r]) continue;  // NULL equals nothing
        switch (c.storage) {
        case Storage::Integer:
            slot->integers[c.integers[r]].push_back(r);
            break;
        case Storage::Real:
            // NaN equals no number and gets no entry. A negative zero is filed under 0.0, and
            // Matching treats its literal the same way, so both zeros meet under one key.
            if (!std::isnan(c.reals[r])) slot->reals[c.reals[r] == 0 ? 0.0 : c.reals[r]].push_back(r);
            break;
        case Storage::Text:
            slot->texts[FoldCase(c.TextAt(r))].push_back(r);
            break;
        case Storage::Flag:
            break;
        }
    }
    return *slot;
}

// Nullptr means that the comparison itself is refused, while an empty list means that it is valid
// but no row matches.
std::shared_ptr<const Rows> TableData::Matching(int column, const Literal& literal) const {
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) return nullptr;
    const ColumnData& c = columns[static_cast<std::size_t>(column)];
    // Jet rejects a text compared with a number, either way round.
    if (c.storage == Storage::Flag) return nullptr;
    if (literal.isText != (c.storage == Storage::Text)) return nullptr;

    const EqualIndex& index = IndexOf(column);
    // Copies the row list, so the result does not depend on the index staying alive.
    auto found = [](const auto& map, const auto& key) {
        const auto it = map.find(key);
        return std::make_shared<const Rows>(it == map.end() ? Rows() : it->second);
    };
    if (c.storage == Storage::Text) return found(index.texts, FoldCase(literal.text));
    if (c.storage == Storage::Real) return found(index.reals, literal.number == 0 ? 0.0 : literal.number);

    // No stored 64-bit integer can equal a number outside that range, so the answer is empty
    // rather than refused.
    if (!literal.fitsInteger) return std::make_shared<const Rows>();
    std::int64_t key = literal.integer;
    if (c.type == jet_type::Bool) {
        // Jet's TRUE is -1.
        if (key != 0 && key != -1) return std::make_shared<const Rows>();
        // The loader stores Yes as 1, so -1 is looked up as 1 and 0 stays 0. A literal 1 has
        // already matched nothing above.
        key = key == -1 ? 1 : 0;
    } else if (c.type == jet_type::Money) {
        // Money is held in ten-thousandths, so 5 is looked up as 50000. The limit is
        // 922337203685477. Any literal beyond it would overflow when scaled, and no stored amount
        // can equal it.
        constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 10000;
        if (key > limit || key < -limit) return std::make_shared<const Rows>();
        key *= 10000;
    }
    return found(index.integers, key);
}

}  // namespace db::detail
