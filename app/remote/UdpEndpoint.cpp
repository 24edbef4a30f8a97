/*
 * Turns "host:port" text into socket addresses and back, and sends and receives datagrams through
 * one non-blocking socket. Bind stores the socket in fSocket only after it is set up and bound, so
 * -1 means closed and makes Port, Receive and Send return early.
 */
#include "UdpEndpoint.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

// The largest datagram UDP carries.
constexpr size_t kDatagramMax = 65536;
// Room for bursts from a tablet while the remote thread is busy.
constexpr int kReceiveBuffer = 1 << 21;

} // namespace

// The endpoint is cleared and filled in before the host is checked, so its old contents are lost
// even when this returns false.
bool parse_ipv4(const std::string& host, uint16_t port, sockaddr_in* endpoint)
{
    std::memset(endpoint, 0, sizeof(*endpoint));
    endpoint->sin_family = AF_INET;
    endpoint->sin_port = htons(port);
    return inet_pton(AF_INET, host.c_str(), &endpoint->sin_addr) == 1;
}

bool parse_udp_endpoint(const std::string& text, sockaddr_in* endpoint)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size() || text.size() - colon > 6)
        return false;
    const std::string port = text.substr(colon + 1);
    // strtol would accept a sign or leading spaces, so only digits get through to it.
    if (port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long number = std::strtol(port.c_str(), nullptr, 10);
    if (number < 1 || number > 65535)
        return false;
    return parse_ipv4(text.substr(0, colon), uint16_t(number), endpoint);
}

std::string endpoint_text(const sockaddr_in& endpoint)
{
    char host[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &endpoint.sin_addr, host, sizeof(host));
    return std::string(host) + ":" + std::to_string(ntohs(endpoint.sin_port));
}

UdpEndpoint::~UdpEndpoint()
{
    Close();
}

void UdpEndpoint::Close()
{
    if (fSocket >= 0)
        close(fSocket);
    fSocket = -1;
}

status_t UdpEndpoint::Bind(const sockaddr_in& endpoint, std::string* why)
{
    // Closing first lets the same port be bound again, but a failed Bind then leaves the endpoint
    // closed.
    Close();
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        *why = std::string("no socket: ") + std::strerror(errno);
        return B_ERROR;
    }
    const int on = 1;
    // Asks the system to attach its count of dropped datagrams to what is received; Receive reads
    // it.
    setsockopt(s, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof(on));
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof(kReceiveBuffer));
    if (bind(s, reinterpret_cast<const sockaddr*>(&endpoint), sizeof(endpoint)) != 0) {
        *why = "cannot listen on " + endpoint_text(endpoint) + ": " + std::strerror(errno);
        close(s);
        return B_ERROR;
    }
    fSocket = s;
    return B_OK;
}

uint16_t UdpEndpoint::Port() const
{
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    if (fSocket < 0 || getsockname(fSocket, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return 0;
    return ntohs(bound.sin_port);
}

bool UdpEndpoint::Receive(std::vector<char>* data, sockaddr_in* from, uint32_t* dropped)
{
    if (fSocket < 0)
        return false;
    data->resize(kDatagramMax);
    iovec io{data->data(), data->size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint32_t))];
    msghdr header{};
    header.msg_name = from;
    header.msg_namelen = sizeof(*from);
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    const ssize_t length = recvmsg(fSocket, &header, MSG_DONTWAIT);
    if (length < 0)
        return false;
    // A datagram larger than the buffer cannot be, as the buffer is UDP's limit.
    data->resize(size_t(length));
    // When no count is attached, *dropped keeps the caller's value.
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL)
            std::memcpy(dropped, CMSG_DATA(c), sizeof(uint32_t));
    }
    return true;
}

void UdpEndpoint::Send(const sockaddr_in& to, const std::vector<char>& data) const
{
    if (fSocket < 0 || data.empty())
        return;
    // Delivery is not reported: a datagram the system has no room for is lost and the caller is
    // not told.
    sendto(fSocket, data.data(), data.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to),
           sizeof(to));
}
