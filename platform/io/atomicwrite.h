#pragma once

#include <memory>
#include <span>
#include <string>
#include <utility>

namespace zendrilo {

// How soon a written file must be on the disk.
enum class Durability {
    // Synced before the call returns.
    Now,
    // Left to the caller, who writes many files and then calls
    // syncFileSystem() once. Each file is still replaced whole or not at all
    // while the program runs; only a power loss before that sync can lose it.
    Deferred,
};

// What a symbolic link at the target's name means.
enum class Links {
    // The link is followed and its target replaced: a name the user chose.
    Follow,
    // The link itself is replaced by the new file and what it points at is
    // never touched: names a command makes up in a folder others may write.
    Replace,
};

// A whole file written through an atomic replace, one piece at a time: the
// constructor makes a temporary file beside the target, write() appends to
// it and commit() puts it in the target's place. Until commit() the target
// is left as it was, and an object destroyed without commit() removes its
// temporary file: a failure on the way, or a reason of the caller's to give
// up, leaves an existing file exactly as it was and nothing behind.
//
// A replaced file keeps its permission bits, except set-user-ID and
// set-group-ID, which are dropped: a file rewritten by us is not the program
// its owner marked. It keeps its owner and group where the system allows
// (running as root, or as its owner); a file replaced through group or other
// write permission by another user belongs to that user afterwards, as with
// any program that saves by replacing. A new file gets the umask's
// permissions. A path through a symbolic link replaces the link's target
// (Links::Follow) or the link itself (Links::Replace). The temporary file's
// name is bounded, so any name the file system takes can be written.
//
// Throws PlatformError:
// - "Cannot create file <full path>" (constructor, commit()) when the file
//   or its folder can't be written: a file without write permission for its
//   owner (also for root, who could otherwise write anything), a folder
//   without write access, a missing folder, an invalid name, or something
//   that is not a regular file;
// - "Stream write error" (write(), commit()) when fewer bytes reach the disk
//   (a full disk).
class AtomicFile {
public:
    // The path as the file system's bytes (names that are not UTF-8 kept).
    AtomicFile(const std::string& nativePath, Durability durability, Links links = Links::Follow);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::span<const char> bytes);
    // A string literal's span would take its terminating NUL along.
    template <size_t n> void write(const char (&literal)[n]) = delete;
    void commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A whole file through AtomicFile. content() gives the bytes (any contiguous
// run of char) and is called once the target is known to be writable, so a
// target that can't be written fails first, before any bytes are produced;
// what it throws cancels the write and passes through.
template <typename Content>
void writeFileAtomically(const std::string& nativePath, Content&& content, Durability durability,
                         Links links = Links::Follow) {
    AtomicFile file(nativePath, durability, links);
    file.write(std::forward<Content>(content)());
    file.commit();
}

// Removes temporary files that writes to this path left behind when they were
// killed. Only for a path whose writers hold a lock while they write: any
// temporary file found then is stale.
void removeStaleTemporaries(const std::string& nativePath);

// Makes a folder and its missing parents; false when it can't be made.
bool makeFolders(const std::string& nativePath);

// Puts everything written to the file system that holds the folder on the
// disk; false when the system reports a failure.
bool syncFileSystem(const std::string& nativeFolder);

} // namespace zendrilo
