#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zendrilo {

// The files handed out by drag and copy. A file must outlive the drop or
// paste that reads it, so each use keeps its last one until the next of the
// same use; the rest go when the run ends.
//
// They live in base/run-<random>/<n>/<name>, with base/run-<random>.lock
// held (flock) while the run lives, so a run folder whose lock can be taken
// belongs to no running copy and is removed by the next run that sets up.
//
// base may sit in a folder others can write (a shared cache folder), so it
// is used only while it is ours: made 0700 when missing, and refused when it
// is a symbolic link, belongs to another user or is writable by group or
// others. Every step after that goes through descriptors opened without
// following links, and clean-up removes only names this class makes: it
// never deletes through a link, and never anything of someone else's.
class OfferFolder {
public:
    enum class Use { Drag, Copy };

    // The first of bases that is usable is taken.
    explicit OfferFolder(std::vector<std::string> bases = defaultBases());
    ~OfferFolder();
    OfferFolder(const OfferFolder&) = delete;
    OfferFolder& operator=(const OfferFolder&) = delete;

    // zendrilo-offers in the user's runtime folder (a private tmpfs), then in
    // the cache folder; a location whose variable is unset, empty or relative
    // is left out.
    static std::vector<std::string> defaultBases();

    // The run's folder; empty while no base is usable.
    const std::string& runFolder() const { return runFolder_; }

    // Hands what content writes to the sink it is given.
    using Sink = std::function<void(std::span<const char>)>;

    // Writes a file of this name in a folder of its own (two icons may share
    // a caption) and returns its path; the last file of the same use is
    // removed. When content returns false, what it wrote is removed and the
    // result is empty. No usable base is tried again first.
    //
    // Throws PlatformError: "Cannot create file <path>" when no base is
    // usable or the file can't be made, "Stream write error" when the file
    // takes fewer bytes. Nothing is left behind then. What content throws
    // passes through, with the same clean-up.
    std::string write(Use use, const std::string& name,
                      const std::function<bool(const Sink&)>& content);

private:
    bool setUp();

    std::vector<std::string> bases_;
    int baseFd_ = -1;
    int runFd_ = -1;
    int lockFd_ = -1;
    std::string runName_;
    std::string runFolder_;
    std::string last_[2];
    unsigned long long written_ = 0;
};

} // namespace zendrilo
