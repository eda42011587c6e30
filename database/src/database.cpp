#include "database/database.h"

#include <algorithm>
#include <fstream>
#include <exception>
#include <map>

#include "jet_file.h"
#include "query.h"
#include "table_data.h"

#ifdef _WIN32
#include <filesystem>
#else
#include <sys/stat.h>
#include <time.h>
#endif

namespace db {

using detail::FoldCase;
using detail::JetFile;
using detail::Query;
using detail::Rows;
using detail::TableData;

namespace {

// What tells one version of a file from the next without reading it.
struct FileStamp {
    long long size = -1, modified = 0, changed = 0;  // times in nanoseconds
    unsigned long long inode = 0, device = 0;
    bool operator==(const FileStamp& o) const {
        return size == o.size && modified == o.modified && changed == o.changed && inode == o.inode &&
               device == o.device;
    }
};

// A file changed within this time of a look may change again inside the same tick of the
// file system's clock, unseen by its stamp: its content is compared until it is older.
constexpr long long kSettleNanoseconds = 2'000'000'000;

// The stamp of a regular file, and the time of the look; false for anything else.
bool Stamp(const std::string& path, FileStamp& stamp, long long& now) {
#ifdef _WIN32
    std::error_code error;
    const auto file = std::filesystem::u8path(path);
    if (!std::filesystem::is_regular_file(file, error)) return false;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return false;
    const auto time = std::filesystem::last_write_time(file, error);
    if (error) return false;
    stamp.size = static_cast<long long>(size);
    stamp.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    now = std::chrono::duration_cast<std::chrono::nanoseconds>(
              std::filesystem::file_time_type::clock::now().time_since_epoch())
              .count();
    return true;
#else
    struct timespec clock {};
    clock_gettime(CLOCK_REALTIME, &clock);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp.size = static_cast<long long>(info.st_size);
    stamp.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.changed = static_cast<long long>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    stamp.inode = static_cast<unsigned long long>(info.st_ino);
    stamp.device = static_cast<unsigned long long>(info.st_dev);
    now = static_cast<long long>(clock.tv_sec) * 1'000'000'000 + clock.tv_nsec;
    return true;
#endif
}

bool ReadWhole(const std::string& path, std::size_t expected, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kLargest = std::size_t{1} << 31;  // larger than any Jet file
#ifdef _WIN32
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
#else
    std::ifstream in(path, std::ios::binary);
#endif
    if (!in) return false;
    // Read straight into place; a file that grew since its stamp is read to its end.
    std::size_t size = 0;
    bytes.resize(std::min(std::max<std::size_t>(expected + 1, 1 << 16), kLargest + 1));
    for (;;) {
        in.read(reinterpret_cast<char*>(bytes.data() + size), static_cast<std::streamsize>(bytes.size() - size));
        size += static_cast<std::size_t>(in.gcount());
        if (!in || size > kLargest) break;
        bytes.resize(std::min(bytes.size() * 2, kLargest + 1));
    }
    bytes.resize(size);
    return !in.bad() && size <= kLargest;
}

}  // namespace

// The connection's state, shared with the record sets bound to it (which hold it weakly, so
// that a set outliving its connection fails its opens instead of touching freed memory).
struct ConnectionState {
    bool open = false;
    std::string path, password;
    std::unique_ptr<JetFile> file;  // nullptr while the file cannot be read
    FileStamp stamp;
    bool settled = false;  // the stamp alone tells whether the file changed
    std::map<std::string, std::shared_ptr<const TableData>> tables;  // by folded name

    void Forget() {
        file.reset();
        tables.clear();
        settled = false;
    }

    // Brings the decoded copy up to date with the file: cheap when the file is unchanged.
    bool Refresh() {
        try {
            return RefreshOrThrow();
        } catch (const std::exception&) {  // out of memory on a huge file, say: no database
            Forget();
            return false;
        }
    }

    bool RefreshOrThrow() {
        FileStamp now;
        long long clock = 0;
        if (!Stamp(path, now, clock)) {
            Forget();
            return false;
        }
        if (file && settled && now == stamp) return true;
        std::vector<std::uint8_t> bytes;
        if (!ReadWhole(path, static_cast<std::size_t>(now.size), bytes)) {
            Forget();
            return false;
        }
        const bool same = file && !file->Encoded() && bytes == file->Image();
        if (!same) {
            tables.clear();
            file = JetFile::Open(std::move(bytes), password);
        }
        stamp = now;
        settled = file && clock - now.modified >= kSettleNanoseconds && clock - now.changed >= kSettleNanoseconds;
        return file != nullptr;
    }

    // Nullptr when the file has no such table or it cannot be read (nor held in memory).
    std::shared_ptr<const TableData> Table(std::string_view name) {
        try {
            return TableOrThrow(name);
        } catch (const std::exception&) {
            return nullptr;
        }
    }

    std::shared_ptr<const TableData> TableOrThrow(std::string_view name) {
        const std::string folded = FoldCase(name);
        const auto it = tables.find(folded);
        if (it != tables.end()) return it->second;
        std::shared_ptr<const TableData> table = file->LoadTable(name);
        tables.emplace(folded, table);
        return table;
    }
};

struct DBConnection::Impl {
    std::shared_ptr<ConnectionState> core = std::make_shared<ConnectionState>();
    std::string connectionString;
};

DBConnection::DBConnection() : impl_(std::make_unique<Impl>()) {}
DBConnection::~DBConnection() = default;

bool DBConnection::OpenAccessDatabase(std::string_view path, std::string_view password) {
    ConnectionState& core = *impl_->core;
    core.open = false;
    core.Forget();
    impl_->connectionString = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=";
    impl_->connectionString += path;
    if (!password.empty()) {
        impl_->connectionString += ";Jet OLEDB:Database Password=";
        impl_->connectionString += password;
    }
    core.path.assign(path);
    core.password.assign(password);
    // A path with a zero byte in it would name another file to the system.
    core.open = path.find('\0') == std::string_view::npos && core.Refresh();
    if (!core.open) core.Forget();
    return core.open;
}

bool DBConnection::IsOpen() const { return impl_->core->open; }

const std::string& DBConnection::ConnectionString() const { return impl_->connectionString; }

struct RecordSet::Impl {
    bool bound = false;
    std::weak_ptr<ConnectionState> connection;
    bool open = false;
    std::shared_ptr<const TableData> table;
    std::shared_ptr<const Rows> rows;
    // 0..n-1 a row; -1 before the first row; n after the last.
    long long current = 0;

    long long Count() const { return open ? static_cast<long long>(rows->size()) : 0; }

    void Close() {
        open = false;
        table.reset();
        rows.reset();
        current = 0;
    }

    bool Open(const std::optional<Query>& query) {
        if (!bound) return false;  // never bound: the set stays as it was
        Close();
        if (!query) return false;
        const std::shared_ptr<ConnectionState> core = connection.lock();
        if (!core || !core->open || !core->Refresh()) return false;
        std::shared_ptr<const TableData> found = core->Table(query->table);
        if (!found) return false;
        std::shared_ptr<const Rows> delivered;
        try {
            if (query->form == Query::Form::Whole) {
                delivered = found->AllRows();
            } else {
                const int column = found->FindColumn(query->column);
                if (column < 0) return false;
                delivered = query->form == Query::Form::Where ? found->Matching(column, query->literal)
                                                              : found->Sorted(column, query->descending);
            }
        } catch (const std::exception&) {
            return false;
        }
        if (!delivered) return false;
        table = std::move(found);
        rows = std::move(delivered);
        current = 0;
        open = true;
        return true;
    }
};

RecordSet::RecordSet() : impl_(std::make_unique<Impl>()) {}
RecordSet::~RecordSet() = default;

bool RecordSet::SetConnection(DBConnection& connection) {
    impl_->connection = connection.impl()->core;
    impl_->bound = true;
    return true;
}

bool RecordSet::OpenRecordSet(std::string_view source, int kind) {
    std::optional<Query> query;
    if (kind == KindQuery) {
        query = detail::ParseQuery(source);
    } else if (kind == KindTable) {
        query.emplace();
        if (source.size() > 2 && source.front() == '[' && source.back() == ']')
            source = source.substr(1, source.size() - 2);
        query->table.assign(source);
        if (query->table.empty()) query.reset();
    }
    return impl_->Open(query);
}

bool RecordSet::OpenSorted(std::string_view table, std::string_view order) {
    std::string sql = "select * from ";
    sql += table;
    sql += " order by ";
    sql += order;
    return impl_->Open(detail::ParseQuery(sql));
}

bool RecordSet::OpenWhere(std::string_view table, std::string_view condition) {
    std::string sql = "select * from ";
    sql += table;
    sql += " where ";
    sql += condition;
    return impl_->Open(detail::ParseQuery(sql));
}

bool RecordSet::MoveFirst() {
    if (impl_->Count() == 0) return false;
    impl_->current = 0;
    return true;
}

bool RecordSet::MoveLast() {
    if (impl_->Count() == 0) return false;
    impl_->current = impl_->Count() - 1;
    return true;
}

bool RecordSet::MoveNext() {
    const long long n = impl_->Count();
    if (n == 0 || impl_->current >= n) return false;
    ++impl_->current;
    return true;
}

bool RecordSet::MovePrevious() {
    const long long n = impl_->Count();
    if (n == 0 || impl_->current < 0) return false;
    --impl_->current;
    return true;
}

bool RecordSet::ReadFieldText(std::string_view field, std::string& text) const {
    text.clear();
    const long long n = impl_->Count();
    if (impl_->current < 0 || impl_->current >= n) return false;
    const int column = impl_->table->FindColumn(field);
    if (column < 0) return false;
    text = impl_->table->FieldText(column, (*impl_->rows)[static_cast<std::size_t>(impl_->current)]);
    return true;
}

int RecordSet::RecordCount() const {
    return impl_->open ? static_cast<int>(impl_->rows->size()) : -1;
}

int RecordSet::Position() const {
    const long long n = impl_->Count();
    if (n == 0) return -2;
    if (impl_->current < 0) return -3;
    if (impl_->current >= n) return -4;
    return static_cast<int>(impl_->current);
}

bool RecordSet::IsOpen() const { return impl_->open; }

}  // namespace db
