/*
 * Tells whether a TCP connection to a host and port opens within a timeout; FromDeployment takes
 * the host and port from the deployment values.
 */
#include "printing/ConnectivityProbe.h"

#include "DeploymentValues.h"
#include "os/TcpConnect.h"

ConnectivityProbe::ConnectivityProbe(std::string host, unsigned port,
                                     std::chrono::milliseconds timeout)
    : m_host(std::move(host)), m_port(port), m_timeout(timeout) {}

ConnectivityProbe ConnectivityProbe::FromDeployment() {
    return ConnectivityProbe(deployment::kProbeHost, deployment::kProbePort);
}

bool ConnectivityProbe::TemInternet() const noexcept {
    return TcpConnectsWithin(m_host, m_port, m_timeout);
}
