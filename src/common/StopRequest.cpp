#include "common/StopRequest.h"

namespace {
// Constant-initialised: a signal may come before anything else has run.
constinit StopRequest g_stopRequest;
} // namespace

StopRequest& TheStopRequest() noexcept {
    return g_stopRequest;
}
