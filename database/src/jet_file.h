// One image of a Jet 4 file, read whole into memory, checked, and parsed through libmdb
// (opened read-only on the image). Tables are decoded from it on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table_data.h"


namespace db::detail {

constexpr std::size_t kPageSize = 4096;

// The header checks made before libmdb sees a byte: a whole number of pages, at least the
// pages every Jet 4 file has, the Jet signature and version 4. Then the database password.
enum class HeaderCheck { Ok, NotJet4, WrongPassword };
HeaderCheck CheckHeader(const std::vector<std::uint8_t>& image, std::string_view password);

// The database password stored in a Jet 4 header (page 0), as UTF-8; empty when none.
std::string StoredPassword(const std::uint8_t* page0);

class JetFile {
public:
    // Nullptr when the image is no Jet 4 database that libmdb can read, or its password is
    // not the one given.
    static std::unique_ptr<JetFile> Open(std::vector<std::uint8_t> image, std::string_view password);
    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    const std::vector<std::uint8_t>& Image() const { return image_; }
    // Whether the file was encoded, so that Image() differs from the file's bytes.
    bool Encoded() const { return encoded_; }
    // The names of the user tables, as the catalog lists them.
    std::vector<std::string> TableNames() const;
    // The user table of that name (ignoring ASCII case), decoded; nullptr when the file has
    // none or it cannot be read.
    std::shared_ptr<TableData> LoadTable(std::string_view name) const;

private:
    JetFile() = default;
    struct Entry;
    std::shared_ptr<TableData> LoadTableAt(Entry& entry) const;
    // The pages that a table's usage map lists, in order, within the file.
    std::vector<std::uint32_t> DataPages(const std::uint8_t* map, std::size_t size) const;
    bool ReadLongValue(std::uint32_t pageRow, const std::uint8_t*& data, std::size_t& size) const;
    void ReadMemo(const std::uint8_t* field, std::size_t size, std::string& out) const;

    std::vector<std::uint8_t> image_;  // pages decrypted when the file is encoded
    bool encoded_ = false;
    void* mdb_ = nullptr;              // MdbHandle over image_
    std::vector<std::unique_ptr<Entry>> tables_;
};

}  // namespace db::detail
