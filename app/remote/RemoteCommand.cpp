/*
 * Spells a command's arguments as OSC type tags, one character each in their order; an unsupported
 * argument gives the tag it holds.
 */
#include "RemoteCommand.h"

std::string remote_type_tags(const RemoteCommand& command)
{
    std::string tags;
    for (const RemoteArgument& argument : command.arguments) {
        if (std::holds_alternative<int32_t>(argument))
            tags += 'i';
        else if (std::holds_alternative<float>(argument))
            tags += 'f';
        else if (std::holds_alternative<std::string>(argument))
            tags += 's';
        else
            tags += std::get<UnsupportedArgument>(argument).tag;
    }
    return tags;
}
