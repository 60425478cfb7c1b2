/*
 * Generates a GUID with CoCreateGuid and writes Data1, Data2 and Data3 out most significant byte
 * first, then copies Data4's eight bytes as they are.
 */
#include "os/windows/CoCreateGuidGenerator.h"

#include <objbase.h>

std::optional<GuidGenerator::Bytes> CoCreateGuidGenerator::Generate() {
    GUID guid{};
    if (CoCreateGuid(&guid) != S_OK) {
        return std::nullopt;
    }
    Bytes bytes{};
    // Data1 0x00112233 gives bytes 00 11 22 33, using shifts of 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(guid.Data1 >> (24 - 8 * i));
    }
    bytes[4] = static_cast<std::uint8_t>(guid.Data2 >> 8);
    bytes[5] = static_cast<std::uint8_t>(guid.Data2);
    bytes[6] = static_cast<std::uint8_t>(guid.Data3 >> 8);
    bytes[7] = static_cast<std::uint8_t>(guid.Data3);
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[8 + i] = guid.Data4[i];
    }
    return bytes;
}
