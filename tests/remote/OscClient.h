#pragma once
// A tablet in a test: a UDP socket on 127.0.0.1 that sends OSC messages
// written by liblo and reads what comes back.

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include <lo/lo.h>

struct OscReceived {
    std::string path;
    std::string types;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;
};

class OscClient
{
public:
    OscClient();
    ~OscClient();

    uint16_t Port() const;
    void SetServer(uint16_t port);

    // Sends the message; liblo's own writer makes the datagram.
    void Send(const char* path, lo_message message);
    void SendInt(const char* path, int32_t value);
    void SendFloat(const char* path, float value);
    void SendStrings(const char* path, const std::vector<std::string>& values);
    void SendRaw(const void* data, size_t size);

    // The next datagram, waiting up to timeoutMs; false if none came.
    bool Receive(OscReceived* message, int timeoutMs);
    // Reads until a message for path arrives; false if none within timeoutMs.
    bool ReceiveFor(const std::string& path, OscReceived* message, int timeoutMs);
    // Reads until path arrives with the one int value; false if not within timeoutMs.
    bool ReceiveValue(const std::string& path, int32_t value, int timeoutMs);

private:
    int fSocket = -1;
    sockaddr_in fServer{};
};
