#pragma once
// Ports on 127.0.0.1 that nothing listens on, for test servers to take.

namespace testservers
{

// A port free for TCP (datagram false) or UDP (true) at the time of the call; 0 if none.
int FreeLocalPort(bool datagram = false);

} // namespace testservers
