// Running mdbtools' commands on files in a scratch folder, and reading their output back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace jettest {

// Inside single quotes the shell treats no character as special but the quote itself, which is
// written by closing, adding an escaped quote and reopening: a'b becomes 'a'\''b'.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Result {
    // Stays -1 when the command could not be started or did not exit normally.
    int status = -1;
    std::string out;
};

// Runs a shell command; stdout (and stderr when asked) captured.
inline Result Run(const std::string& command, bool with_stderr = false) {
    Result r;
    std::FILE* p = ::popen((command + (with_stderr ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!p) return r;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Closes the stream and waits for the command, so it has to follow the read loop. It returns a
    // wait status from which the exit code is unpacked.
    int s = ::pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return r;
}

inline std::vector<std::string> Split(const std::string& s, char sep) {
    // Starting with one part keeps empty fields: n separators give n + 1 parts, and an empty text
    // gives one empty part.
    std::vector<std::string> parts(1);
    for (char c : s) {
        if (c == sep)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// mdb-export as rows of fields: tab-separated, unquoted, C-escaped, NULL as \N, binary as hex,
// dates as YYYY-MM-DD HH:MM:SS. The first row holds the column names.
inline std::vector<std::vector<std::string>> Export(const std::string& file, const std::string& table) {
    Result r = Run("mdb-export -d '\\t' -Q -e -0 '\\N' -b hex -D '%Y-%m-%d %H:%M:%S' "
                   "-T '%Y-%m-%d %H:%M:%S' " + Quote(file) + " " + Quote(table));
    // ASSERT macros need a void function, so a failure is recorded here and parsing goes on with
    // whatever was printed.
    EXPECT_EQ(r.status, 0) << "mdb-export " << table;
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Split(r.out, '\n'))
        if (!line.empty()) rows.push_back(Split(line, '\t'));
    return rows;
}

inline std::vector<std::string> Tables(const std::string& file, bool system = false) {
    Result r = Run(std::string("mdb-tables -1 ") + (system ? "-S " : "") + Quote(file));
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> names;
    for (const std::string& line : Split(r.out, '\n'))
        if (!line.empty()) names.push_back(line);
    return names;
}

// mdb-schema's column lines of one table: "name" -> "type as mdb-schema prints it".
inline std::vector<std::pair<std::string, std::string>> Schema(const std::string& file,
                                                               const std::string& table) {
    Result r = Run("mdb-schema -T " + Quote(table) + " " + Quote(file) + " access");
    EXPECT_EQ(r.status, 0);
    std::vector<std::pair<std::string, std::string>> cols;
    for (std::string line : Split(r.out, '\n')) {
        // Column lines start with a tab and a bracketed name; the rest of the statement is
        // skipped.
        if (line.size() < 2 || line[0] != '\t' || line[1] != '[') continue;
        std::size_t close = line.find(']');
        std::string type = line.substr(line.find_first_not_of('\t', close + 1));
        // The space goes first because it may hide the comma that separates columns.
        if (!type.empty() && type.back() == ' ') type.pop_back();
        if (!type.empty() && type.back() == ',') type.pop_back();
        // The name starts at index 2, so its length is close - 2: for "\t[ID]" close is 4 and the
        // length 2.
        cols.emplace_back(line.substr(2, close - 2), type);
    }
    return cols;
}

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/jetwriter-test-XXXXXX";
        // mkdtemp writes the folder's name over the X's, so the template must be a writable array.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, and the result is ignored
        // so that cleanup cannot fail a test.
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

}  // namespace jettest
