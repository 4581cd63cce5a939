#include "platform/io/pathtext.h"

#include <climits>
#include <unistd.h>
#include <vector>

namespace zendrilo {

namespace {

bool continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte >= low && byte <= high;
}

} // namespace

size_t utf8SequenceLength(std::string_view text) {
    const auto at = [&](size_t i) { return i < text.size() ? (unsigned char)text[i] : 0; };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(at(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(at(1), low, high) && continuation(at(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(at(1), low, high) && continuation(at(2)) && continuation(at(3)) ? 4 : 0;
    }
    return 0;
}

namespace {

std::string currentFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

} // namespace

std::string displayPath(std::string_view nativePath) {
    std::string text;
    text.reserve(nativePath.size());
    while (!nativePath.empty()) {
        const size_t length = utf8SequenceLength(nativePath);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            nativePath.remove_prefix(1);
        } else {
            text += nativePath.substr(0, length);
            nativePath.remove_prefix(length);
        }
    }
    return text;
}

std::string absolutePath(std::string_view nativePath) {
    if (nativePath.empty())
        return {};
    std::string full;
    if (nativePath.front() != '/')
        full = currentFolder();
    if (nativePath != ".") {
        if (!full.empty() && full.back() != '/')
            full += '/';
        full += nativePath;
    }
    if (full == "/")
        return full;
    // These views point into full, which must stay unchanged until cleaned is built. With the
    // current folder /home/u, "../x/./y/" leaves home, x and y, and gives "/home/x/y/".
    std::vector<std::string_view> names;
    for (std::string_view rest = full; !rest.empty();) {
        const size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (name.empty() || name == ".")
            continue;
        if (name == ".." && !names.empty() && names.back() != "..")
            names.pop_back();
        else
            names.push_back(name);
    }
    std::string cleaned = full.front() == '/' ? "/" : "";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            cleaned += '/';
        cleaned += names[i];
    }
    // A folder's path keeps its slash, also the root's ("//").
    if (full.back() == '/')
        cleaned += '/';
    return cleaned;
}

} // namespace zendrilo
