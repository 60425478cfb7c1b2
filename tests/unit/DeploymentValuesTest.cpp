#include "DeploymentValues.h"

#include "EscapingSamples.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// Every deployment value reaches the agent byte for byte, whatever it holds: quotes, backslashes
// that would start an escape, control characters, characters CMake or the preprocessor give a
// meaning to, and text that is not ASCII.
TEST(DeploymentValuesTest, LiteralsHoldExactlyTheBytesGiven) {
    for (const EscapingSample& sample : kEscapingSamples) {
        SCOPED_TRACE(sample.hex);
        EXPECT_EQ(std::string(sample.literal), FromHex(sample.hex));
    }
    // The samples really hold what the function must escape.
    EXPECT_EQ(std::string(kEscapingSamples[0].literal), "senha\"com\\aspas\\");
    EXPECT_EQ(std::string(kEscapingSamples[1].literal), "tab\te cr\re linha\nnova");
}

TEST(DeploymentValuesTest, TheBuildsOwnValuesAreThere) {
    EXPECT_GT(deployment::kDbPort, 0U);
    EXPECT_GT(deployment::kProbePort, 0U);
    EXPECT_NE(std::string(deployment::kDbHost), "");
}

} // namespace
