// libFuzzer target: arbitrary bytes as a datagram at the remote control's
// port. Whatever is read must write back and read again as the same.

#include <cstdio>
#include <cstdlib>

#include "OscPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const OscPacket packet = read_osc_packet(data, size);
    if (!packet.error.empty() && !packet.commands.empty()) {
        std::fprintf(stderr, "broken promise: commands beside an error\n");
        std::abort();
    }
    for (const RemoteCommand& command : packet.commands) {
        const std::vector<char> bytes = write_osc_message(command);
        if (bytes.empty())
            continue; // arguments of types we read but never write
        const OscPacket again = read_osc_packet(bytes.data(), bytes.size());
        if (again.commands.size() != 1 || again.commands[0].path != command.path ||
            remote_type_tags(again.commands[0]) != remote_type_tags(command)) {
            std::fprintf(stderr, "broken promise: %s does not read back\n", command.path.c_str());
            std::abort();
        }
    }
    return 0;
}
