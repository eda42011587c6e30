#include "jet_file.h"

#include <mdbtools.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "text_form.h"

namespace db::detail {

struct JetFile::Entry {
    std::string name, folded;
    MdbCatalogEntry entry{};  // what libmdb reads the table's definition from
};

namespace {

constexpr std::size_t kMinimumPages = 3;  // header, and MSysObjects' definition on page 2
constexpr std::size_t kMaximumSize = std::size_t{1} << 31;  // Jet 4's own limit: 2 GB
constexpr std::size_t kRowCountOffset = 12;  // Jet 4 data pages
constexpr std::size_t kMemoHeader = 12;

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t Get64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(Get32(p)) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32);
}
double GetDouble(const std::uint8_t* p) {
    const std::uint64_t bits = Get64(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
float GetFloat(const std::uint8_t* p) {
    const std::uint32_t bits = Get32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Rc4(const std::uint8_t* key, std::size_t keySize, std::uint8_t* data, std::size_t size) {
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keySize]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (std::size_t n = 0, i = 0, j = 0; n < size; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

// Page 0 from offset 0x18 on is kept under RC4 with a fixed key.
void DecodeHeader(std::uint8_t* page0) {
    static const std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    Rc4(key, sizeof key, page0 + 0x18, 128);
}

// What a Java-style (int) cast gives: NaN 0, and saturation at the ends.
std::int32_t SaturatingInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string StoredPassword(const std::uint8_t* page0) {
    std::uint8_t header[kPageSize];
    std::memcpy(header, page0, kPageSize);
    DecodeHeader(header);
    std::uint8_t bytes[40];
    std::memcpy(bytes, header + 0x42, sizeof bytes);
    bool any = false;
    for (std::uint8_t b : bytes) any = any || b != 0;
    if (!any) return std::string();  // nothing stored at all: no password
    // The password is masked further with the whole days of the creation date at 0x72.
    const std::uint32_t mask = static_cast<std::uint32_t>(SaturatingInt(GetDouble(header + 0x72)));
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] ^= static_cast<std::uint8_t>(mask >> (8 * (i % 4)));
    std::uint16_t units[20];
    std::size_t count = 0;
    while (count < 20 && (bytes[2 * count] | bytes[2 * count + 1]) != 0) {
        units[count] = Get16(bytes + 2 * count);
        ++count;
    }
    std::string text;
    AppendUtf16(units, count, text);
    return text;
}

HeaderCheck CheckHeader(const std::vector<std::uint8_t>& image, std::string_view password) {
    if (image.size() % kPageSize != 0 || image.size() < kMinimumPages * kPageSize ||
        image.size() > kMaximumSize)
        return HeaderCheck::NotJet4;
    const std::uint8_t* p = image.data();
    static const char signature[] = "Standard Jet DB";  // with its terminating zero
    if (p[0] != 0x00 || p[1] != 0x01 || std::memcmp(p + 4, signature, sizeof signature) != 0 ||
        p[0x14] != 0x01)
        return HeaderCheck::NotJet4;
    // A file without a password opens with any; one with a password only with that one.
    const std::string stored = StoredPassword(p);
    if (!stored.empty() && stored != password) return HeaderCheck::WrongPassword;
    return HeaderCheck::Ok;
}

std::unique_ptr<JetFile> JetFile::Open(std::vector<std::uint8_t> image, std::string_view password) {
    if (CheckHeader(image, password) != HeaderCheck::Ok) return nullptr;
    std::unique_ptr<JetFile> file(new JetFile);
    file->image_ = std::move(image);

    // An encoded file keeps every page but the first under RC4 keyed with the page number:
    // decode the image once, so that libmdb and the long-value reader see plain pages.
    std::uint8_t header[kPageSize];
    std::memcpy(header, file->image_.data(), kPageSize);
    DecodeHeader(header);
    const std::uint32_t dbKey = Get32(header + 0x3E);
    if (dbKey != 0) {
        file->encoded_ = true;
        const std::size_t pages = file->image_.size() / kPageSize;
        for (std::size_t pg = 1; pg < pages; ++pg) {
            const std::uint32_t k = dbKey ^ static_cast<std::uint32_t>(pg);
            const std::uint8_t key[4] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
                                         static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 24)};
            Rc4(key, sizeof key, file->image_.data() + pg * kPageSize, kPageSize);
        }
    }

    // MSysObjects' definition page, where libmdb starts reading.
    if (file->image_[2 * kPageSize] != 0x02) return nullptr;

    MdbHandle* mdb = mdb_open_buffer(file->image_.data(), file->image_.size(), MDB_NOFLAGS);
    if (!mdb) return nullptr;
    file->mdb_ = mdb;
    if (mdb->f->jet_version != MDB_VER_JET4) return nullptr;
    mdb->f->db_key = 0;  // the image is decoded already
    // The catalog is the table MSysObjects on page 2, read as any other table (libmdb's own
    // catalog reader follows long-value chains without end on a spoilt file).
    auto catalog = std::make_unique<Entry>();
    catalog->name = "MSysObjects";
    catalog->entry.mdb = mdb;
    catalog->entry.object_type = MDB_TABLE;
    catalog->entry.table_pg = 2;
    std::snprintf(catalog->entry.object_name, sizeof catalog->entry.object_name, "%s", "MSysObjects");
    const std::shared_ptr<TableData> objects = file->LoadTableAt(*catalog);
    if (!objects) return nullptr;
    const int id = objects->FindColumn("Id"), name = objects->FindColumn("Name"),
              type = objects->FindColumn("Type"), flags = objects->FindColumn("Flags");
    if (id < 0 || name < 0 || type < 0) return nullptr;
    const auto& ids = objects->columns[static_cast<std::size_t>(id)];
    const auto& names = objects->columns[static_cast<std::size_t>(name)];
    const auto& types = objects->columns[static_cast<std::size_t>(type)];
    if (ids.storage != Storage::Integer || names.storage != Storage::Text || types.storage != Storage::Integer)
        return nullptr;
    for (std::uint32_t r = 0; r < objects->rowCount; ++r) {
        if (ids.nulls[r] || names.nulls[r] || types.nulls[r] || types.integers[r] != MDB_TABLE) continue;
        std::uint32_t flagBits = 0;
        if (flags >= 0) {
            const auto& f = objects->columns[static_cast<std::size_t>(flags)];
            if (f.storage == Storage::Integer && !f.nulls[r]) flagBits = static_cast<std::uint32_t>(f.integers[r]);
        }
        if (flagBits & 0x80000002u) continue;  // system and hidden tables
        auto entry = std::make_unique<Entry>();
        entry->name = std::string(names.TextAt(r));
        entry->folded = FoldCase(entry->name);
        entry->entry.mdb = mdb;
        entry->entry.object_type = MDB_TABLE;
        entry->entry.table_pg = static_cast<unsigned long>(ids.integers[r]) & 0x00FFFFFF;
        entry->entry.flags = static_cast<int>(flagBits);
        std::snprintf(entry->entry.object_name, sizeof entry->entry.object_name, "%s", entry->name.c_str());
        file->tables_.push_back(std::move(entry));
    }
    return file;
}

JetFile::~JetFile() {
    if (mdb_) mdb_close(static_cast<MdbHandle*>(mdb_));
}

std::vector<std::string> JetFile::TableNames() const {
    std::vector<std::string> names;
    for (const auto& e : tables_) names.push_back(e->name);
    return names;
}

std::vector<std::uint32_t> JetFile::DataPages(const std::uint8_t* map, std::size_t size) const {
    // libmdb's own walk through the map takes no map at all for an empty one; done here, in
    // page order, each page at most once and none beyond the file.
    std::vector<std::uint32_t> found;
    const std::size_t pages = image_.size() / kPageSize;
    if (!map || size == 0) return found;
    if (map[0] == 0) {  // a first page and a bitmap of the pages from it on
        if (size < 5) return found;
        const std::size_t first = Get32(map + 1);
        for (std::size_t bit = 0; bit < (size - 5) * 8 && first + bit < pages; ++bit)
            if (map[5 + bit / 8] & (1u << (bit % 8))) found.push_back(static_cast<std::uint32_t>(first + bit));
    } else if (map[0] == 1) {  // a list of map pages, each a bitmap of its share of pages
        constexpr std::size_t bitsPerMap = (kPageSize - 4) * 8;
        for (std::size_t m = 0; m < (size - 1) / 4 && m * bitsPerMap < pages; ++m) {
            const std::size_t mapPage = Get32(map + 1 + 4 * m);
            if (mapPage == 0 || mapPage >= pages) continue;
            const std::uint8_t* bits = image_.data() + mapPage * kPageSize + 4;
            for (std::size_t bit = 0; bit < bitsPerMap && m * bitsPerMap + bit < pages; ++bit)
                if (bits[bit / 8] & (1u << (bit % 8)))
                    found.push_back(static_cast<std::uint32_t>(m * bitsPerMap + bit));
        }
    } else {  // a map of no known kind: every page, as libmdb does then
        for (std::size_t page = 1; page < pages; ++page) found.push_back(static_cast<std::uint32_t>(page));
    }
    return found;
}

bool JetFile::ReadLongValue(std::uint32_t pageRow, const std::uint8_t*& data, std::size_t& size) const {
    const std::size_t page = pageRow >> 8, row = pageRow & 0xFF;
    if (page == 0 || page >= image_.size() / kPageSize) return false;
    const std::uint8_t* p = image_.data() + page * kPageSize;
    if (p[0] != 0x01) return false;  // long values live on data pages
    const std::size_t rows = Get16(p + kRowCountOffset);
    const std::size_t table = kRowCountOffset + 2;
    if (row >= rows || table + 2 * rows > kPageSize) return false;
    const std::size_t start = Get16(p + table + 2 * row) & 0x1FFF;
    const std::size_t end = row == 0 ? kPageSize : Get16(p + table + 2 * (row - 1)) & 0x1FFF;
    if (start < table + 2 * rows || start > end || end > kPageSize) return false;
    data = p + start;
    size = end - start;
    return true;
}

void JetFile::ReadMemo(const std::uint8_t* field, std::size_t size, std::string& out) const {
    if (size < kMemoHeader) return;
    const std::uint32_t lengthAndFlags = Get32(field);
    const std::size_t length = lengthAndFlags & 0x3FFFFFFF;
    if (lengthAndFlags & 0x80000000u) {  // in the row itself
        AppendJetText(field + kMemoHeader, size - kMemoHeader, out);
        return;
    }
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    if (lengthAndFlags & 0x40000000u) {  // one long-value row
        if (ReadLongValue(Get32(field + 4), data, dataSize))
            AppendJetText(data, std::min(dataSize, length), out);
        return;
    }
    if ((lengthAndFlags & 0xFF000000u) != 0) return;
    // A chain of long-value rows, each starting with the page and row of the next.
    std::vector<std::uint8_t> bytes;
    std::uint32_t next = Get32(field + 4);
    std::size_t hops = 0;
    const std::size_t pages = image_.size() / kPageSize;
    while (next != 0 && bytes.size() < length && hops++ <= pages) {
        if (!ReadLongValue(next, data, dataSize) || dataSize < 4) break;
        next = Get32(data);
        bytes.insert(bytes.end(), data + 4, data + std::min(dataSize, 4 + (length - bytes.size())));
    }
    AppendJetText(bytes.data(), bytes.size(), out);
}

std::shared_ptr<TableData> JetFile::LoadTable(std::string_view name) const {
    const std::string folded = FoldCase(name);
    for (const auto& e : tables_)
        if (e->folded == folded) return LoadTableAt(*e);
    return nullptr;
}

std::shared_ptr<TableData> JetFile::LoadTableAt(Entry& catalogEntry) const {
    MdbCatalogEntry* entry = &catalogEntry.entry;
    MdbHandle* mdb = static_cast<MdbHandle*>(mdb_);
    MdbTableDef* def = mdb_read_table(entry);
    if (!def) return nullptr;
    struct Free {
        MdbTableDef* def;
        ~Free() { mdb_free_tabledef(def); }
    } freeDef{def};
    if (!mdb_read_columns(def) || !def->columns || def->columns->len != def->num_cols ||
        def->num_cols == 0 || def->num_cols > MDB_MAX_COLS)
        return nullptr;

    auto table = std::make_shared<TableData>();
    table->name = entry->object_name;
    table->columns.resize(def->num_cols);
    for (unsigned i = 0; i < def->num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(def->columns, i));
        ColumnData& c = table->columns[i];
        c.name = col->name;
        c.folded = FoldCase(c.name);
        c.type = col->col_type;
        // libmdb's col_prec holds byte 12 of the column entry, which is the scale.
        c.scale = col->col_prec;
        c.storage = StorageOf(c.type);
    }

    std::vector<MdbField> fields(def->num_cols);
    for (const std::uint32_t page : DataPages(def->usage_map, def->map_sz)) {
        const std::uint8_t* p = image_.data() + std::size_t{page} * kPageSize;
        if (p[0] != 0x01 || Get32(p + 4) != entry->table_pg) continue;  // not this table's data
        std::memcpy(mdb->pg_buf, p, kPageSize);  // where libmdb finds and cracks the rows
        const unsigned rows = std::min<unsigned>(Get16(mdb->pg_buf + kRowCountOffset), 1000);
        for (unsigned r = 0; r < rows; ++r) {
            int start = 0;
            std::size_t size = 0;
            if (mdb_find_row(mdb, static_cast<int>(r), &start, &size) != 0 || size == 0) continue;
            // Deleted rows, and rows that only point to where an updated row moved.
            if (start & 0xC000) continue;
            start &= 0x1FFF;
            if (mdb_crack_row(def, start, size, fields.data()) < 0) continue;
            const std::size_t rowEnd = static_cast<std::size_t>(start) + size;
            if (rowEnd > kPageSize) continue;
            for (unsigned i = 0; i < def->num_cols; ++i) {
                ColumnData& c = table->columns[i];
                const MdbField& f = fields[i];
                const bool inRow = f.siz >= 0 && f.start >= start &&
                                   static_cast<std::size_t>(f.start) + static_cast<std::size_t>(f.siz) <= rowEnd;
                const std::uint8_t* v = mdb->pg_buf + (inRow ? f.start : 0);
                const std::size_t n = inRow ? static_cast<std::size_t>(f.siz) : 0;
                // Yes/No keeps its value in the null mask and is never NULL.
                bool isNull = c.type == jet_type::Bool ? false : (f.is_null || !inRow);
                std::int64_t integer = 0;
                double real = 0;
                if (c.type == jet_type::Bool) {
                    integer = f.is_null ? 0 : 1;
                } else if (!isNull) {
                    switch (c.type) {
                    case jet_type::Byte: if (n >= 1) integer = v[0]; else isNull = true; break;
                    case jet_type::Int: if (n >= 2) integer = static_cast<std::int16_t>(Get16(v)); else isNull = true; break;
                    case jet_type::Long: if (n >= 4) integer = static_cast<std::int32_t>(Get32(v)); else isNull = true; break;
                    case jet_type::Money: if (n >= 8) integer = static_cast<std::int64_t>(Get64(v)); else isNull = true; break;
                    case jet_type::Float: if (n >= 4) real = GetFloat(v); else isNull = true; break;
                    case jet_type::Double:
                    case jet_type::DateTime: if (n >= 8) real = GetDouble(v); else isNull = true; break;
                    case jet_type::Numeric: if (n >= 17) real = DecimalToDouble(v, c.scale); else isNull = true; break;
                    default: break;
                    }
                }
                c.nulls.push_back(isNull ? 1 : 0);
                switch (c.storage) {
                case Storage::Integer: c.integers.push_back(integer); break;
                case Storage::Real: c.reals.push_back(real); break;
                case Storage::Text:
                    if (!isNull) {
                        if (c.type == jet_type::Memo) ReadMemo(v, n, c.chars);
                        else AppendJetText(v, n, c.chars);
                    }
                    c.ends.push_back(static_cast<std::uint32_t>(c.chars.size()));
                    break;
                case Storage::Flag: break;
                }
            }
            ++table->rowCount;
        }
    }
    return table;
}

}  // namespace db::detail
