#pragma once
// A UDP socket bound to one IPv4 address and port, for OSC datagrams. It
// never blocks: receiving takes what is waiting, sending drops what the
// system has no room for.

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include <SupportDefs.h>

// "host:port" with a numeric IPv4 host; no names are looked up.
bool parse_udp_endpoint(const std::string& text, sockaddr_in* endpoint);
bool parse_ipv4(const std::string& host, uint16_t port, sockaddr_in* endpoint);
std::string endpoint_text(const sockaddr_in& endpoint);

class UdpEndpoint
{
public:
    UdpEndpoint() = default;
    ~UdpEndpoint();
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    // Closes what was bound before. Port 0 lets the system choose one.
    status_t Bind(const sockaddr_in& endpoint, std::string* why);
    void Close();
    bool IsBound() const { return fSocket >= 0; }
    int Descriptor() const { return fSocket; }
    // The port it is bound to, as the system chose it.
    uint16_t Port() const;

    // One waiting datagram; false when none is. *dropped is how many
    // datagrams the system has thrown away, since the bind, for want of room.
    bool Receive(std::vector<char>* data, sockaddr_in* from, uint32_t* dropped);
    void Send(const sockaddr_in& to, const std::vector<char>& data) const;

private:
    int fSocket = -1;
};
