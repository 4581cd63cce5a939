#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zendrilo {

// One regular file opened for reading, read piece by piece (pread, never
// mapped: a file cut short under us must not bring us down). What it holds
// is checked against the size it had when opened; a read past what the file
// still holds fails cleanly.
// Whether nothing is found at path: true only when the system says so
// (ENOENT), not when a folder on the way can't be searched or isn't one.
bool noSuchFile(const std::string& nativePath);
// The size of the regular file at path itself; nullopt for a symbolic link
// (not followed), anything else that is no regular file, or nothing.
std::optional<std::uint64_t> regularFileSize(const std::string& nativePath);

class OpenedFile {
public:
    // A path as the file system takes it: its bytes. Opening a FIFO or
    // device neither blocks nor reads; it fails like a missing or unreadable
    // file. reason, when given, receives the system's reason ("Permission
    // denied", "Not a regular file", ...).
    static std::optional<OpenedFile> open(const std::string& nativePath,
                                          std::string* reason = nullptr);

    OpenedFile(OpenedFile&& other) noexcept
        : fd_(other.fd_), size_(other.size_), cutShort_(other.cutShort_) {
        other.fd_ = -1;
    }
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile();

    // The size when opened.
    std::uint64_t size() const { return size_; }
    // Exactly length bytes from offset into out; false when they lie beyond
    // the size or the file no longer holds them.
    bool read(std::uint64_t offset, std::uint64_t length, char* out) const;
    // Whether a read found the file shorter than when it was opened.
    bool cutShort() const { return cutShort_; }

private:
    OpenedFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
    mutable bool cutShort_ = false;
};

} // namespace zendrilo
