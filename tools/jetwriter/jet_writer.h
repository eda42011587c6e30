// Writes Jet 4 (Access 2000-2003) database files: the question banks of the tests, benchmarks
// and the demo. Tables are written whole, in memory, then saved in one go.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace jet {

enum class ColumnType {
    Bool,       // Yes/No
    Byte,
    Int,        // Integer, 16 bits
    Long,       // Long Integer, 32 bits
    Money,      // Currency
    Float,      // Single
    Double,
    DateTime,   // Date/Time
    Text,       // up to 255 characters
    Memo,
    Ole,        // OLE Object
    Numeric,    // Decimal
    Guid,       // Replication ID
};

// A cell. std::monostate is NULL (not allowed in Yes/No columns).
//  Bool: bool; Byte/Int/Long: int64_t; Money: int64_t in ten-thousandths (12.5 -> 125000);
//  Float/Double: double; DateTime: double (days since 1899-12-30, as Jet stores it);
//  Text/Memo: std::string (UTF-8); Ole: Bytes; Numeric: std::string decimal ("-12.345");
//  Guid: std::string "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
struct Bytes {
    std::vector<std::uint8_t> data;
    friend bool operator==(const Bytes& a, const Bytes& b) { return a.data == b.data; }
    friend bool operator!=(const Bytes& a, const Bytes& b) { return a.data != b.data; }
};
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes>;

struct Column {
    std::string name;
    ColumnType type;
    int precision = 18, scale = 4;  // Numeric only
};

struct Table {
    std::string name;
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
};

struct Database {
    std::vector<Table> tables;
    // Empty: none. At most 20 characters. Stored at 0x42 of page 0 as Jet 4 keeps it: in the
    // header region 0x18..0x97 that is XORed with the RC4 keystream of the key C7 DA 39 6B, as
    // UCS-2LE zero-padded to 40 bytes, byte i XORed with byte i % 4 of the little-endian int32
    // (int)creation_date, creation_date being the double at 0x72 of that unmasked region.
    std::string password;
};

// Writes the file; false with a message in error when it cannot.
bool WriteDatabase(const Database& database, const std::string& path, std::string* error = nullptr);

// Reads tables from tab-separated UTF-8 text: the first line holds "name:Type" column headers
// (Type one of Bool Byte Int Long Money Float Double DateTime Text Memo Ole Numeric Guid), each
// further line one row. \N is NULL; an empty field is the empty text in Text and Memo columns
// and NULL elsewhere; \t, \n and \\ escape a tab, a line break and a backslash. The table is
// named after the file, without its extension.
// Values: Bool TRUE/FALSE (also 1/0, yes/no); integers in decimal; Money a decimal with at most
// four places; Float/Double as C numbers; DateTime "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS";
// Ole hex digits (an optional 0x); Numeric a decimal, "Numeric(p,s)" in the header sets
// precision and scale (default 18,4); Guid "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}". \r also
// escapes a carriage return; a leading UTF-8 byte order mark and CRLF line ends are accepted.
bool ReadTableText(const std::string& path, Table& table, std::string* error = nullptr);

}  // namespace jet
