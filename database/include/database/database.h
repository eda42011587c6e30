// The database controls over a Jet 4 question bank, read-only: one DBConnection per bank and
// RecordSets bound to it. Every operation reports success or failure and never shows or throws.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace db {

class RecordSet;

class DBConnection {
public:
    DBConnection();
    ~DBConnection();
    DBConnection(const DBConnection&) = delete;
    DBConnection& operator=(const DBConnection&) = delete;

    // Closes the connection if open, then opens the Jet file at path (the connection string
    // "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" followed by the path). A file whose
    // database password differs from password is refused. False leaves the connection closed.
    bool OpenAccessDatabase(std::string_view path, std::string_view password);
    bool IsOpen() const;
    const std::string& ConnectionString() const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};

class RecordSet {
public:
    RecordSet();
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    // Binds the set to the connection for its later opens. Always true.
    bool SetConnection(DBConnection& connection);

    // kind 1: source is a query; kind 2: source is a table name, opened whole.
    static constexpr int KindQuery = 1, KindTable = 2;
    bool OpenRecordSet(std::string_view source, int kind);
    // "select * from <table> order by <order>"
    bool OpenSorted(std::string_view table, std::string_view order);
    // "select * from <table> where <condition>"
    bool OpenWhere(std::string_view table, std::string_view condition);

    bool MoveFirst();
    bool MoveLast();
    bool MoveNext();
    bool MovePrevious();

    // Replaces text with the text form of the field of the current record (true), or with the
    // empty text (false) when there is no current record or no such field.
    bool ReadFieldText(std::string_view field, std::string& text) const;

    // -1 when not open.
    int RecordCount() const;
    // 0-based; -2 when empty or not open, -3 before the first row, -4 after the last.
    int Position() const;
    bool IsOpen() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace db
