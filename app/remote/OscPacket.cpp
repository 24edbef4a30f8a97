/*
 * Converts between OSC datagrams and RemoteCommands with the help of liblo. When reading,
 * read_element takes bundles apart itself, calling itself for each element, and gives single
 * messages to read_message, which appends to the one OscPacket passed down. The first error ends
 * the whole read and the commands gathered so far are dropped, so a caller gets either all the
 * commands or a reason. Writing handles one message at a time.
 */
#include "OscPacket.h"

#include <cstring>
#include <memory>

#include <lo/lo.h>

namespace
{

constexpr char kBundleTag[] = "#bundle";
constexpr size_t kBundleHeader = 16; // the tag, padded to 8, and the 8-byte time tag

// OSC sizes are big-endian. Putting them together byte by byte works at any alignment and on any
// machine: 00 00 00 14 gives 20.
uint32_t read_be32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
           uint32_t(bytes[3]);
}

// Lets unique_ptr free the message through liblo on each way out of a function.
struct MessageFree {
    void operator()(lo_message message) const { lo_message_free(message); }
};
using Message = std::unique_ptr<std::remove_pointer_t<lo_message>, MessageFree>;

bool read_message(const unsigned char* data, size_t size, OscPacket* packet)
{
    int result = 0;
    // liblo checks the lengths and the padding before it reads a field.
    Message message(lo_message_deserialise(const_cast<unsigned char*>(data), size, &result));
    if (!message) {
        packet->error =
            "not a well-formed OSC message (liblo error " + std::to_string(result) + ")";
        return false;
    }
    RemoteCommand command;
    // An OSC message begins with its path as a null-terminated string, which can be read in place
    // only now that liblo has accepted the data.
    command.path = reinterpret_cast<const char*>(data);
    const char* types = lo_message_get_types(message.get());
    lo_arg** argv = lo_message_get_argv(message.get());
    const int count = lo_message_get_argc(message.get());
    for (int i = 0; i < count; i++) {
        // liblo's arguments lie on 4-byte boundaries, not its union's 8.
        const char* bytes = reinterpret_cast<const char*>(argv[i]);
        switch (types[i]) {
        case LO_INT32: {
            int32_t number;
            // Copied as it is: liblo has already put the number into the machine's byte order.
            std::memcpy(&number, bytes, sizeof(number));
            command.arguments.emplace_back(number);
            break;
        }
        case LO_FLOAT: {
            float real;
            std::memcpy(&real, bytes, sizeof(real));
            command.arguments.emplace_back(real);
            break;
        }
        case LO_STRING:
            command.arguments.emplace_back(std::string(bytes));
            break;
        default:
            command.arguments.emplace_back(UnsupportedArgument{types[i]});
            break;
        }
    }
    packet->commands.push_back(std::move(command));
    return true;
}

bool read_element(const unsigned char* data, size_t size, int depth, OscPacket* packet)
{
    // sizeof counts the terminating null, so all 8 bytes of the tag have to match.
    if (size >= sizeof(kBundleTag) && std::memcmp(data, kBundleTag, sizeof(kBundleTag)) == 0) {
        // The outermost bundle has depth 0, so eight levels are read and a ninth is refused.
        if (depth >= kOscBundleDepth) {
            packet->error = "bundles nested deeper than " + std::to_string(kOscBundleDepth);
            return false;
        }
        if (size < kBundleHeader) {
            packet->error = "a bundle cut short in its header";
            return false;
        }
        // The time tag is passed over; the commands of a bundle carry no time from it.
        size_t at = kBundleHeader;
        while (at < size) {
            if (size - at < 4) {
                packet->error = "a bundle element cut short in its size";
                return false;
            }
            const uint32_t length = read_be32(data + at);
            at += 4;
            // The length is compared with what is left, as a sum with at could wrap around. In a
            // bundle of 36 bytes the first element starts at 20, so 16 bytes are left and a length
            // of 20 is refused.
            if (length == 0 || length % 4 != 0 || length > size - at) {
                packet->error = "a bundle element of a size that does not fit";
                return false;
            }
            if (!read_element(data + at, length, depth + 1, packet))
                return false;
            at += length;
        }
        return true;
    }
    return read_message(data, size, packet);
}

} // namespace

OscPacket read_osc_packet(const void* data, size_t size)
{
    OscPacket packet;
    if (data == nullptr || size == 0) {
        packet.error = "an empty datagram";
        return packet;
    }
    if (!read_element(static_cast<const unsigned char*>(data), size, 0, &packet))
        packet.commands.clear();
    return packet;
}

std::vector<char> write_osc_message(const RemoteCommand& command)
{
    Message message(lo_message_new());
    if (!message)
        return {};
    // An argument of another kind than these three makes the whole result empty, rather than a
    // message that lacks it.
    for (const RemoteArgument& argument : command.arguments) {
        if (const int32_t* number = std::get_if<int32_t>(&argument))
            lo_message_add_int32(message.get(), *number);
        else if (const float* real = std::get_if<float>(&argument))
            lo_message_add_float(message.get(), *real);
        else if (const std::string* text = std::get_if<std::string>(&argument))
            lo_message_add_string(message.get(), text->c_str());
        else
            return {};
    }
    // liblo does not enlarge a buffer it is given, so the length is asked for first.
    const size_t length = lo_message_length(message.get(), command.path.c_str());
    std::vector<char> bytes(length);
    size_t written = length;
    if (lo_message_serialise(message.get(), command.path.c_str(), bytes.data(), &written) ==
        nullptr)
        return {};
    bytes.resize(written);
    return bytes;
}
