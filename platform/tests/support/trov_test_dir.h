// Temporary folders of tests: each test program runs with private HOME,
// XDG folders, TMPDIR and TEMP below one folder that is removed when the
// program ends (see test_main.cpp). TempDir is a folder of one test that is
// removed with everything in it when the test ends, passed or failed.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The private folder of this test program (empty before main).
const char* trov_test_private_root();

class TempDir {
public:
    explicit TempDir(const char* prefix = "trov") {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base == '/' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    // Folders a test made unwritable or unreadable are opened up first, so
    // that everything goes.
    ~TempDir() {
        if (path_.empty()) return;
        std::error_code ec;
        namespace fs = std::filesystem;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

// The whole content of a file, byte for byte (empty when it cannot be read).
inline std::string trov_read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes content as the whole file, byte for byte; false when it cannot.
inline bool trov_write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    return static_cast<bool>(out);
}
