#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The SHA-1 digest of a byte string. Kept for the database's challenge-response login, which is
// built on it; not for anything that needs a collision-resistant hash.
using Sha1Digest = std::array<std::uint8_t, 20>;

Sha1Digest Sha1(std::string_view bytes);
