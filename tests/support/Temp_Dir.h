// Temp_Dir.h - a folder of its own under the temporary directory, gone with the
// object: tests and whole runs side by side never share one.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace testkit {

class TempDir {
public:
    TempDir() {
        static int n = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("playday-test-" + std::to_string(getpid()) + "-" + std::to_string(++n));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string operator/(const std::string& f) const { return (path_ / f).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace testkit
