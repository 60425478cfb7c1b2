// Linked into the Windows tests that open TLS sessions with the dev MariaDB's material: when a
// failure speaks of TLS, the test prints what CryptoAPI makes of that folder, so that a refusal
// under Wine names the certificate and the chain status behind it.
#include "DevTlsReport.h"

#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

bool AboutTls(const std::string& message) {
    for (const char* word : {"TLS", "SSL", "certificate", "certificado", "TRUST_E", "SEC_E"}) {
        if (message.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class TlsFailureReport : public testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const testing::TestPartResult& result) override {
        // Once per process: CTest runs each test in one.
        if (m_reported || !result.failed() || !AboutTls(result.message())) {
            return;
        }
        m_reported = true;
        std::cout << DescribeTlsFolder(AGENT_DEV_TLS_DIR) << std::flush;
    }

private:
    bool m_reported = false;
};

// Google Test owns the listener once appended.
[[maybe_unused]] const bool kRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TlsFailureReport);
    return true;
}();

} // namespace
