/*
 * Runs a one-thread HTTP/1.1 test server. The constructor binds an ephemeral loopback port,
 * listens and starts Serve, which accepts connections one after another and hands each to
 * HandleConnection. HandleConnection reads the request through a Stream, over a TLS session when
 * one is configured, and decodes a chunked or Content-Length body. It then records a
 * CapturedRequest and writes the configured reply, or parks in WaitForStop when told never to
 * answer. The reply settings, captured requests and connection count are shared by the test thread
 * and the serving thread under m_mutex. The destructor sets m_stopping, wakes a parked handler and
 * connects to its own port so the blocked Accept returns.
 */
#include "LoopbackHttpServer.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // std::equal over both ranges returns false when the lengths differ, so a prefix of the name
    // never matches; the cast to unsigned char keeps bytes above 127 from reaching tolower as
    // negative values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Only spaces and tabs are stripped; a stray CR or other whitespace stays in the value.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Header values of a request head, by name.
std::vector<std::string> HeaderValues(std::string_view head, std::string_view name) {
    std::vector<std::string> values;
    // Header lines begin after the first CRLF, so the request line is never matched; the blank
    // line ending a head has no colon and is skipped.
    std::size_t start = head.find("\r\n");
    // Stops when no CRLF is left or the CRLF found is the last two bytes of the head, leaving
    // nothing after it.
    while (start != std::string_view::npos && start + 2 < head.size()) {
        start += 2;
        const std::size_t end = head.find("\r\n", start);
        const std::string_view line = head.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && EqualsIgnoringCase(line.substr(0, colon), name)) {
            // Only the first colon splits, so a value keeps its own colons; for example
            // "content-length:  12 " matches "Content-Length" and yields "12".
            values.emplace_back(Trim(line.substr(colon + 1)));
        }
        // A final line without CRLF leaves end at npos, which ends the loop.
        start = end;
    }
    return values;
}

} // namespace

std::string CapturedRequest::RequestLine() const {
    // A head with no CRLF is returned whole.
    return head.substr(0, head.find("\r\n"));
}

std::vector<std::string> CapturedRequest::Headers(std::string_view name) const {
    return HeaderValues(head, name);
}

std::string CapturedRequest::Header(std::string_view name) const {
    const auto values = Headers(name);
    // A missing or repeated header fails the test, but a value (empty, or the first one) is still
    // returned so the test can go on.
    EXPECT_EQ(values.size(), 1u) << "header " << name << " in:\n" << head;
    return values.empty() ? std::string() : values.front();
}

// A connection's byte stream, plain or TLS, recording everything it reads.
struct LoopbackHttpServer::Stream {
    // Reads and writes go through tls when it is set, otherwise through socket.
    const LoopbackSocket* socket = nullptr;
    ServerTlsSession* tls = nullptr;
    std::string received;
    // received keeps every byte read, including bytes past the current request; consumed is where
    // the next ReadThrough or ReadExactly starts.
    std::size_t consumed = 0; // bytes of `received` already handed out

    // Returns false at end of stream, on an error or when the receive timeout expires, since each
    // of these gives a count of zero or less.
    bool Fill() {
        char buffer[64 * 1024];
        const int got = tls != nullptr ? tls->Read(buffer, sizeof buffer)
                                       : socket->Receive(buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        received.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
    bool Write(std::string_view data) {
        // Loops because a send can take only part of the data; bytes already sent stay sent when a
        // later send fails.
        while (!data.empty()) {
            const int size = static_cast<int>(data.size());
            const int sent =
                tls != nullptr ? tls->Write(data.data(), size) : socket->Send(data.data(), size);
            if (sent <= 0) {
                return false;
            }
            data.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }
    // The bytes up to and including the delimiter.
    std::optional<std::string> ReadThrough(std::string_view delimiter) {
        for (;;) {
            // The search starts at consumed, so a delimiter in bytes already handed out is not
            // found again.
            const std::size_t at = received.find(delimiter, consumed);
            if (at != std::string::npos) {
                // For example, with received "ab\r\ncd", consumed 0 and delimiter "\r\n": at is 2,
                // part is "ab\r\n" and consumed becomes 4.
                std::string part = received.substr(consumed, at + delimiter.size() - consumed);
                consumed = at + delimiter.size();
                return part;
            }
            if (!Fill()) {
                return std::nullopt;
            }
        }
    }
    std::optional<std::string> ReadExactly(std::size_t count) {
        // On failure the partial bytes stay in received but nothing is consumed.
        while (received.size() - consumed < count) {
            if (!Fill()) {
                return std::nullopt;
            }
        }
        std::string part = received.substr(consumed, count);
        consumed += count;
        return part;
    }
};

LoopbackHttpServer::LoopbackHttpServer(std::optional<Tls> tls) {
    if (tls) {
        // The TLS identity is loaded first, so a bad certificate throws before a port is bound or
        // the thread exists.
        m_tls = std::make_unique<ServerTls>(tls->certificateFile, tls->keyFile);
    }
    m_listener = LoopbackSocket::Bound(m_port);
    m_listener.Listen(8);
    // The thread starts only once the listener is listening, so a client can connect as soon as
    // the constructor returns.
    m_thread = std::thread([this] { Serve(); });
}

// The serving thread waits in accept: a connection of our own wakes it to see the stop.
LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that Serve and WaitForStop, which read it under the same lock, see
        // it.
        m_stopping = true;
    }
    m_stopped.notify_all();
    // The blocked Accept returns with this connection, and Serve drops it on seeing m_stopping.
    // The flag must be set before this connect, or Serve would handle it and block again. The
    // socket closes only after join.
    const LoopbackSocket wake = LoopbackSocket::ConnectedTo(m_port);
    m_thread.join();
}

std::string LoopbackHttpServer::Url(std::string_view path) const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) +
           std::string(path);
}

void LoopbackHttpServer::Respond(std::string statusLine, std::string body) {
    std::lock_guard lock(m_mutex);
    // Takes effect for each request handled after this call, since the reply is built per request
    // under the lock.
    m_statusLine = std::move(statusLine);
    m_replyBody = std::move(body);
}

void LoopbackHttpServer::NeverAnswer() {
    std::lock_guard lock(m_mutex);
    m_neverAnswer = true;
}

std::vector<CapturedRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the test can inspect it while the serving thread appends.
    return m_requests;
}

int LoopbackHttpServer::Connections() const {
    std::lock_guard lock(m_mutex);
    return m_connections;
}

void LoopbackHttpServer::Serve() {
    for (;;) {
        LoopbackSocket connection = m_listener.Accept();
        {
            std::lock_guard lock(m_mutex);
            // Checked after every accept, so the destructor's wake connection is never handled.
            if (m_stopping) {
                return;
            }
            if (connection) {
                // Counted before any TLS handshake, which is why failed handshakes are included.
                ++m_connections;
            }
        }
        if (connection) {
            HandleConnection(std::move(connection));
        }
    }
}

void LoopbackHttpServer::WaitForStop() {
    std::unique_lock lock(m_mutex);
    // The predicate also covers a stop set before the wait began.
    m_stopped.wait(lock, [this] { return m_stopping; });
}

void LoopbackHttpServer::HandleConnection(LoopbackSocket connection) {
    // A client that stops sending cannot hold the server forever.
    connection.SetReceiveTimeout(std::chrono::seconds(10));

    Stream stream;
    stream.socket = &connection;
    // The session is destroyed when this function returns, before the connection parameter closes
    // the socket.
    std::unique_ptr<ServerTlsSession> tls;
    if (m_tls) {
        tls = m_tls->Accept(connection);
        if (!tls) {
            return;
        }
        stream.tls = tls.get();
    }

    CapturedRequest request;
    // A client that closes or times out before the blank line leaves nothing recorded.
    const auto head = stream.ReadThrough("\r\n\r\n");
    if (!head) {
        return;
    }
    request.head = *head;
    // The interim reply goes out before the body is read, because a client waiting for it would
    // otherwise not send the body.
    for (const auto& expect : HeaderValues(request.head, "Expect")) {
        if (EqualsIgnoringCase(expect, "100-continue")) {
            stream.Write("HTTP/1.1 100 Continue\r\n\r\n");
        }
    }
    const auto encodings = HeaderValues(request.head, "Transfer-Encoding");
    const auto lengths = HeaderValues(request.head, "Content-Length");
    bool complete = true;
    // Chunked framing wins over Content-Length; only the first Transfer-Encoding value is checked,
    // and it must be exactly "chunked" in any case.
    if (!encodings.empty() && EqualsIgnoringCase(encodings.front(), "chunked")) {
        for (;;) {
            const auto sizeLine = stream.ReadThrough("\r\n");
            if (!sizeLine) {
                complete = false;
                break;
            }
            // Base 16 parsing stops at the first non-hex character, so "1a\r\n" gives 26 and an
            // extension after ';' is ignored.
            const std::size_t size = std::stoul(*sizeLine, nullptr, 16);
            if (size == 0) {
                complete = stream.ReadThrough("\r\n").has_value(); // no trailers expected
                break;
            }
            // Each chunk's data is followed by CRLF, read together: "5\r\nhello\r\n" reads
            // "hello\r\n" and appends "hello".
            const auto chunk = stream.ReadExactly(size + 2);
            if (!chunk) {
                complete = false;
                break;
            }
            request.body.append(*chunk, 0, size);
        }
    } else if (!lengths.empty()) {
        // Only the first Content-Length is used; with neither header the body stays empty and the
        // request counts as complete.
        const auto body = stream.ReadExactly(std::stoul(lengths.front()));
        complete = body.has_value();
        request.body = body.value_or(std::string());
    }
    // Includes the head and any bytes read past the body; with TLS these are the decrypted bytes.
    request.raw = stream.received;

    std::string reply;
    bool neverAnswer = false;
    {
        std::lock_guard lock(m_mutex);
        // Recorded even when incomplete, so a test can see what arrived.
        m_requests.push_back(std::move(request));
        neverAnswer = m_neverAnswer;
        // For example, "HTTP/1.1 201 Created" with body "{}" gives "HTTP/1.1 201
        // Created\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}".
        reply = m_statusLine + "\r\nContent-Length: " + std::to_string(m_replyBody.size()) +
                "\r\nConnection: close\r\n\r\n" + m_replyBody;
    }
    if (!complete) {
        return;
    }
    if (neverAnswer) {
        // Holds the connection open until the destructor; meanwhile no other connection is
        // accepted.
        WaitForStop();
        return;
    }
    // The closing alert is sent only after the whole reply went out.
    if (stream.Write(reply) && tls) {
        tls->Shutdown();
    }
}

// m_port is declared before m_socket, so it is already initialized when Bound writes the chosen
// port into it.
RefusingPort::RefusingPort() : m_socket(LoopbackSocket::Bound(m_port)) {}

std::string RefusingPort::Url() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/api/messages/send";
}
