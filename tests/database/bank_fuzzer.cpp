// Arbitrary bytes as a bank: through the open, every table's opens and every read, both on the
// decoded tables directly and through DBConnection and RecordSet on a file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "database/database.h"
#include "jet_file.h"

namespace {

// Treats any input as a bank and drives two ways of reading it. Input that JetFile refuses ends at
// once; otherwise ThroughTables reads, sorts and matches the decoded tables, and ThroughRecordSets
// writes the same bytes to a file and reads that through the public classes. No result is
// compared, so only a crash, a hang or a sanitizer report counts as a finding. The temporary path
// is built once and contains the process ID, so fuzzers running side by side do not share a file.
const std::string& TempPath() {
    static const std::string path = "/tmp/bank_fuzzer_" + std::to_string(getpid()) + ".mdb";
    return path;
}

void ThroughTables(const db::detail::JetFile& file) {
    db::detail::Literal number, text;
    number.fitsInteger = true;
    // Both number fields get the same value, so the literal means 1 whichever of them is read.
    number.integer = 1;
    number.number = 1;
    text.isText = true;
    text.text = "a";
    for (const std::string& name : file.TableNames()) {
        const auto table = file.LoadTable(name);
        // A damaged file can list a table whose definition does not load.
        if (!table) continue;
        for (int c = 0; c < static_cast<int>(table->columns.size()); ++c) {
            for (std::uint32_t r = 0; r < table->rowCount; ++r) (void)table->FieldText(c, r);
            (void)table->Sorted(c, false);
            (void)table->Sorted(c, true);
            (void)table->Matching(c, number);
            (void)table->Matching(c, text);
        }
        (void)table->AllRows();
    }
}

void ThroughRecordSets(const db::detail::JetFile& file, const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(TempPath().c_str(), "wb");
    if (!out) return;
    std::fwrite(data, 1, size, out);
    // Closing flushes the bytes, so the open below sees the complete file.
    std::fclose(out);
    db::DBConnection connection;
    if (!connection.OpenAccessDatabase(TempPath(), "")) return;
    db::RecordSet set;
    set.SetConnection(connection);
    for (const std::string& name : file.TableNames()) {
        const auto table = file.LoadTable(name);
        // The queries below need a first column to name.
        if (!table || table->columns.empty()) continue;
        const std::string& first = table->columns[0].name;
        set.OpenSorted("[" + name + "]", "[" + first + "] DESC");
        // One condition compares with a number and the next with a text, so both kinds of literal
        // meet the column whatever its type.
        set.OpenWhere("[" + name + "]", "[" + first + "]=1");
        set.OpenWhere("[" + name + "]", "[" + first + "]='a'");
        if (!set.OpenRecordSet(name, db::RecordSet::KindTable)) continue;
        std::string value;
        for (set.MoveFirst(); set.Position() >= 0; set.MoveNext())
            for (const auto& column : table->columns) set.ReadFieldText(column.name, value);
        // The loop ended past the last row, so this steps back from the end; on an empty table it
        // simply fails.
        set.MovePrevious();
        set.MoveLast();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = db::detail::JetFile::Open(std::vector<std::uint8_t>(data, data + size), "");
    if (!file) return 0;
    ThroughTables(*file);
    ThroughRecordSets(*file, data, size);
    std::remove(TempPath().c_str());  // libFuzzer ends without running exit handlers
    return 0;
}
