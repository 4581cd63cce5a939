#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace zendrilo {

// SHA-256 (FIPS 180-4) over bytes handed in pieces of any size: what names
// an icon's full-fidelity file, so that the same icon has the same name in
// every file. Our own, as the command line would otherwise load a whole
// crypto library at every start for one hash.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256& add(std::span<const char> bytes);
    // The digest of everything added; the object is spent afterwards.
    Digest finish();

    // 64 lower-case hex digits.
    static std::string hex(const Digest& digest);

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<std::uint8_t, 64> block_{};
    size_t filled_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace zendrilo
