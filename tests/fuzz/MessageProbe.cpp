/*
 * Feeds raw bytes to BMessage::Unflatten and collects a line of text for each promise that does
 * not hold. Accepted bytes must flatten back to themselves, survive a copy and let their
 * specifiers be popped; refused bytes must leave the target message as it was. The seeds are built
 * as real messages and go through the same flattening helper that the checks use.
 */
#include "MessageProbe.h"

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>

namespace fuzz
{

namespace
{

std::string flattened(const BMessage& message)
{
    ssize_t size = message.FlattenedSize();
    if (size < 0)
        return std::string();
    // Flatten writes into storage that must already be there, so the string is sized first. Both
    // failure paths return an empty string.
    std::string bytes(size_t(size), '\0');
    if (message.Flatten(bytes.data(), size) != B_OK)
        return std::string();
    return bytes;
}

} // namespace

std::vector<std::string> ProbeMessageBytes(const uint8_t* data, size_t size)
{
    std::vector<std::string> broken;
    // The 'keep' code and the empty body are a marker: a refused read that altered either is
    // caught below.
    BMessage message('keep');
    status_t status = message.Unflatten(reinterpret_cast<const char*>(data), ssize_t(size));
    if (status != B_OK) {
        if (status != B_BAD_DATA && status != B_NOT_A_MESSAGE && status != B_BAD_VALUE)
            broken.push_back("a refusal with an unexpected status");
        if (message.what != 'keep' || !message.IsEmpty())
            broken.push_back("a refused input changed the message");
        return broken;
    }
    // The whole input is compared, so a message followed by leftover bytes that were accepted
    // counts as broken too.
    if (flattened(message) != std::string(reinterpret_cast<const char*>(data), size))
        broken.push_back("the message does not flatten back to the bytes it was read from");
    BMessage copy(message);
    if (flattened(copy) != flattened(message))
        broken.push_back("a copy flattens differently");
    // The walk stops at the first status other than B_OK, and 64 steps bound it should popping
    // never reach an end.
    for (int32 steps = 0; steps < 64; steps++) {
        int32 index = -1;
        BMessage specifier;
        int32 form = 0;
        const char* property = nullptr;
        if (copy.GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK)
            break;
        if (copy.PopSpecifier() != B_OK) {
            broken.push_back("a current specifier that cannot be popped");
            break;
        }
    }
    return broken;
}

std::vector<MessageSeed> MessageSeeds()
{
    std::vector<MessageSeed> seeds;
    BMessage get(B_GET_PROPERTY);
    // Specifiers are stacked, so the target is named from the inside out: the last one added, the
    // window, is the first to be resolved.
    get.AddSpecifier("Value");
    get.AddSpecifier("View", "alpha");
    get.AddSpecifier("Window", "Mixer UI");
    seeds.push_back({"get", flattened(get)});

    BMessage set(B_SET_PROPERTY);
    set.AddSpecifier("Frame");
    set.AddSpecifier("Window", 3);
    set.AddRect("data", BRect(10, 20, 329, 259));
    seeds.push_back({"set", flattened(set)});

    BMessage every('evry');
    every.AddInt32("int32", -7);
    every.AddInt32("int32", 1 << 30);
    // A magnitude of 2^40 does not fit in 32 bits, so a field cut to half its width would show.
    every.AddInt64("int64", -(int64(1) << 40));
    every.AddBool("bool", true);
    every.AddFloat("float", 0.5f);
    every.AddString("string", "Source 1");
    every.AddString("string", "");
    every.AddRect("rect", BRect(0, 0, 319, 239));
    every.AddPoint("point", BPoint(1.5f, -2));
    const entry_ref ref("/tmp", "clip.mp4");
    every.AddRef("refs", &ref);
    // The zero in the middle shows up code that treats data as a C string; sizeof gives 3, as the
    // array has no terminator.
    const char bytes[] = {'a', 0, '\xff'};
    every.AddData("text/plain", B_MIME_TYPE, bytes, sizeof bytes);
    BMessage nested('in__');
    nested.AddString("name", "BasePack");
    // The get message, specifiers included, ends up two levels deep inside the outer one.
    nested.AddMessage("deeper", &get);
    every.AddMessage("nested", &nested);
    seeds.push_back({"every", flattened(every)});

    seeds.push_back({"empty", flattened(BMessage())});
    return seeds;
}

} // namespace fuzz
