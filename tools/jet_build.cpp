// jet-build OUT.mdb TABLE.tsv... [--password P]: a Jet 4 database from text tables.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "jet_writer.h"

namespace {

// Returns the exit status for a wrong command line, so callers can print and leave in one
// statement; --help ignores it and returns 0.
int Usage() {
    std::fprintf(stderr,
                 "usage: jet-build OUT.mdb TABLE.tsv... [--password P]\n"
                 "Each TABLE.tsv becomes the table named after the file. Its first line holds\n"
                 "name:Type column headers (Bool Byte Int Long Money Float Double DateTime Text\n"
                 "Memo Ole Numeric Numeric(p,s) Guid), each further line one row, tab-separated.\n");
    return 2;
}

// Sorts the arguments first, then reads the tables, then writes. The first argument that is no
// option is the output, the others are inputs.
int Run(int argc, char** argv) {
    std::string out, password;
    std::vector<std::string> inputs;
    bool have_password = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        }
        if (a == "--password") {
            // Takes the next argument as the value whatever it looks like, even if it starts with
            // a dash.
            if (++i == argc) {
                std::fprintf(stderr, "jet-build: --password needs a value\n");
                return Usage();
            }
            password = argv[i];
            have_password = true;
        } else if (a.rfind("--password=", 0) == 0) {
            // 11 is the length of "--password=".
            password = a.substr(11);
            have_password = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "jet-build: unknown option %s\n", a.c_str());
            return Usage();
        } else if (out.empty()) {
            out = a;
        } else {
            inputs.push_back(a);
        }
    }
    if (out.empty() || inputs.empty()) return Usage();
    // An empty password is encoded like none at all, so writing it would give a database without
    // the password the user asked for.
    if (have_password && password.empty()) {
        std::fprintf(stderr, "jet-build: the password is empty\n");
        return 1;
    }
    jet::Database db;
    db.password = password;
    // All inputs are read before anything is written, so a bad table leaves an existing output
    // file as it was.
    for (const std::string& in : inputs) {
        jet::Table t;
        std::string error;
        if (!jet::ReadTableText(in, t, &error)) {
            std::fprintf(stderr, "jet-build: %s\n", error.c_str());
            return 1;
        }
        db.tables.push_back(std::move(t));
    }
    std::string error;
    if (!jet::WriteDatabase(db, out, &error)) {
        std::fprintf(stderr, "jet-build: %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // WriteDatabase reports its own failures through its result; other exceptions end here as a
    // message and status 1.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jet-build: %s\n", e.what());
        return 1;
    }
}
