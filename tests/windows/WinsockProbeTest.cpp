// The connectivity probe through Winsock: a connection to a port that listens is online, one that
// is refused or cannot be attempted is offline, and the probe never raises.
#include "printing/ConnectivityProbe.h"
#include "support/LoopbackPort.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(WinsockProbeTest, OnlineOnlyWhenTheEndpointTakesTheConnection) {
    const LoopbackPort listening(true);
    const LoopbackPort refusing(false);
    struct Case {
        const char* name;
        std::string host;
        unsigned port;
        bool online;
    };
    const Case cases[] = {
        {"a port that listens", "127.0.0.1", listening.port(), true},
        {"a port that refuses", "127.0.0.1", refusing.port(), false},
        {"a host name, which the probe does not look up", "localhost", listening.port(), false},
        {"not an IPv4 address", "127.0.0.256", listening.port(), false},
        {"port 0", "127.0.0.1", 0, false},
        {"a port beyond 65535", "127.0.0.1", 65536 + listening.port(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConnectivityProbe(c.host, c.port).TemInternet(), c.online);
    }
}

} // namespace
