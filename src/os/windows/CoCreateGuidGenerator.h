#pragma once

#include "os/GuidGenerator.h"

// GUIDs from CoCreateGuid, turned from the GUID structure's order (its first three fields in the
// machine's little-endian order) into the text form's order.
class CoCreateGuidGenerator : public GuidGenerator {
public:
    std::optional<Bytes> Generate() override;
};
