/*
 * Exchanges OSC messages with a server over one loopback UDP socket, opened by the constructor and
 * closed by the destructor. The typed senders build a liblo message for Send, which serialises it
 * and hands the bytes to SendRaw; SetServer has to come before them, as the server address starts
 * zeroed. Reading rests on Receive, which takes one datagram: ReceiveFor filters its results by
 * path, and ReceiveValue filters those by value. What a filter passes over is consumed, so a later
 * call cannot find it.
 */
#include "OscClient.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

OscClient::OscClient()
{
    fSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at zero, so the system picks a free one and several clients can live side
    // by side; Port() reads it back.
    bind(fSocket, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    const int size = 1 << 22;
    setsockopt(fSocket, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
}

OscClient::~OscClient()
{
    close(fSocket);
}

uint16_t OscClient::Port() const
{
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    getsockname(fSocket, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.sin_port);
}

void OscClient::SetServer(uint16_t port)
{
    fServer.sin_family = AF_INET;
    fServer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fServer.sin_port = htons(port);
}

void OscClient::SendRaw(const void* data, size_t size)
{
    sendto(fSocket, data, size, 0, reinterpret_cast<const sockaddr*>(&fServer), sizeof(fServer));
}

// Takes over the message: it is freed here, so the caller must not use or free it afterwards.
void OscClient::Send(const char* path, lo_message message)
{
    size_t size = 0;
    void* data = lo_message_serialise(message, path, nullptr, &size);
    SendRaw(data, size);
    free(data);
    lo_message_free(message);
}

void OscClient::SendInt(const char* path, int32_t value)
{
    lo_message message = lo_message_new();
    lo_message_add_int32(message, value);
    Send(path, message);
}

void OscClient::SendFloat(const char* path, float value)
{
    lo_message message = lo_message_new();
    lo_message_add_float(message, value);
    Send(path, message);
}

void OscClient::SendStrings(const char* path, const std::vector<std::string>& values)
{
    lo_message message = lo_message_new();
    for (const std::string& value : values)
        lo_message_add_string(message, value.c_str());
    Send(path, message);
}

bool OscClient::Receive(OscReceived* received, int timeoutMs)
{
    pollfd fd{fSocket, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0)
        return false;
    // Larger than any UDP payload, so no datagram is cut on arrival.
    std::vector<char> buffer(65536);
    const ssize_t length = recv(fSocket, buffer.data(), buffer.size(), 0);
    if (length <= 0)
        return false;
    int result = 0;
    lo_message message = lo_message_deserialise(buffer.data(), size_t(length), &result);
    if (message == nullptr)
        return false;
    *received = OscReceived{};
    received->path = buffer.data();
    received->types = lo_message_get_types(message);
    lo_arg** argv = lo_message_get_argv(message);
    for (size_t i = 0; i < received->types.size(); i++) {
        // The arguments lie on 4-byte boundaries, not on lo_arg's 8.
        const char* bytes = reinterpret_cast<const char*>(argv[i]);
        int32_t number;
        float real;
        // Other types show in types but store no value, and each vector counts for itself: with
        // "if" the float is floats[0], not floats[1].
        switch (received->types[i]) {
        case 'i':
            std::memcpy(&number, bytes, sizeof(number));
            received->ints.push_back(number);
            break;
        case 'f':
            std::memcpy(&real, bytes, sizeof(real));
            received->floats.push_back(real);
            break;
        case 's':
            received->strings.push_back(bytes);
            break;
        }
    }
    lo_message_free(message);
    return true;
}

bool OscClient::ReceiveFor(const std::string& path, OscReceived* message, int timeoutMs)
{
    // The deadline is fixed once, so datagrams for other paths use up the wait instead of renewing
    // it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        // The cast drops fractions: with 0.9 ms left the count is 0 and the wait ends.
        if (left.count() <= 0 || !Receive(message, int(left.count())))
            return false;
        if (message->path == path)
            return true;
    }
}

bool OscClient::ReceiveValue(const std::string& path, int32_t value, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        OscReceived message;
        if (left.count() <= 0 || !ReceiveFor(path, &message, int(left.count())))
            return false;
        // The whole list must match: another value, or a second int beside the right one, is
        // passed over.
        if (message.ints == std::vector<int32_t>{value})
            return true;
    }
}
