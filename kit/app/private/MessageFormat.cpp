/*
 * Turns a message into a flat run of bytes and back. Flattening walks the fields twice: measure
 * finds the exact size and refuses what cannot be sent, then write_message fills a Sink.
 * Unflattening reads through a Source that stops at its end, and hands the content to the message
 * only once all of it has been checked. Both directions recurse into nested messages down to
 * kMaxDepth. ValueSize, ValueWriter, read_value and min_value_bytes describe the same layout, so a
 * change to one needs the matching change in the others.
 */
#include "private/MessageFormat.h"

#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>

#include "Entry.h"
#include "private/MessageFields.h"

namespace kit_private
{

namespace
{

constexpr char kMagic[4] = {'k', 'm', 's', 'g'};
// Magic, version, what, current specifier and field count: 20 bytes, and all that a message
// without fields takes.
constexpr size_t kHeaderBytes = 4 + 4 + 4 + 4 + 4;
// Name length, type, count and the smallest value (a bool).
constexpr size_t kMinFieldBytes = 4 + 4 + 4 + 1;

// Writes into a buffer; a write past its end is refused and remembered.
class Sink
{
public:
    Sink(char* buffer, size_t size) : fBuffer(reinterpret_cast<uint8*>(buffer)), fSize(size) {}

    void Bytes(const void* data, size_t length)
    {
        // fUsed never exceeds fSize, so this subtraction cannot wrap, while fUsed + length could.
        if (length > fSize - fUsed) {
            fOverflow = true;
            return;
        }
        memcpy(fBuffer + fUsed, data, length);
        fUsed += length;
    }
    void U32(uint32 value)
    {
        uint8 bytes[4];
        // Lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
        // Source::U32 puts it together the same way.
        for (int i = 0; i < 4; i++)
            bytes[i] = uint8(value >> (8 * i));
        Bytes(bytes, 4);
    }
    void U64(uint64 value)
    {
        U32(uint32(value));
        U32(uint32(value >> 32));
    }
    void Float(float value)
    {
        uint32 bits;
        // Copies the bit pattern, so the value comes back exactly, a NaN included.
        memcpy(&bits, &value, 4);
        U32(bits);
    }
    void String(const std::string& text)
    {
        // The length goes in front and no NUL is written at the end.
        U32(uint32(text.size()));
        Bytes(text.data(), text.size());
    }

    bool Overflow() const { return fOverflow; }

private:
    uint8* fBuffer;
    size_t fSize;
    size_t fUsed = 0;
    bool fOverflow = false;
};

// The flattened size of a message's content, or why it has none: an address
// (B_BAD_TYPE) or nesting deeper than a reader accepts (B_BAD_DATA).
status_t measure(const MessageFields* fields, int32 depth, size_t* size);

// Adds up what ValueWriter will write for the same value; each type in FieldValue has its overload
// in both.
struct ValueSize {
    int32 depth;
    size_t* size;
    status_t operator()(int32) { return Add(4); }
    status_t operator()(int64) { return Add(8); }
    status_t operator()(bool) { return Add(1); }
    status_t operator()(float) { return Add(4); }
    status_t operator()(const std::string& v) { return Add(4 + v.size()); }
    status_t operator()(BRect) { return Add(16); }
    status_t operator()(BPoint) { return Add(8); }
    // The 8 is for two string lengths: directory "/tmp" with name "a" takes 8 + 4 + 1 = 13 bytes.
    status_t operator()(const entry_ref& v) { return Add(8 + v.directory.size() + v.name.size()); }
    status_t operator()(const NestedMessage& v)
    {
        size_t nested = 0;
        // The nested message is measured from its own header on, one level deeper; the extra 4
        // bytes are its length prefix.
        status_t status = measure(MessageFormat::FieldsOf(*v.message), depth + 1, &nested);
        return status != B_OK ? status : Add(4 + nested);
    }
    status_t operator()(const void*) { return B_BAD_TYPE; }
    status_t operator()(const BMessenger&) { return B_BAD_TYPE; }

    status_t Add(size_t bytes)
    {
        *size += bytes;
        return B_OK;
    }
};

status_t measure(const MessageFields* fields, int32 depth, size_t* size)
{
    // The outermost message has depth 0 and kMaxDepth itself still passes. read_message makes the
    // same test, so nesting that can be written can also be read.
    if (depth > MessageFormat::kMaxDepth)
        return B_BAD_DATA;
    *size = kHeaderBytes;
    if (fields == nullptr)
        return B_OK;
    // The 12 bytes are the name's length, the type and the count. A message with one int32 named
    // "argc" takes 20 + 12 + 4 + 4 = 40 bytes.
    for (const Field& field : fields->fields) {
        *size += 12 + field.name.size();
        for (const FieldValue& value : field.values) {
            status_t status = std::visit(ValueSize{depth, size}, value);
            if (status != B_OK)
                return status;
        }
    }
    return B_OK;
}

void write_message(Sink& sink, uint32 what, const MessageFields* fields);

// Only measured messages are written, so addresses never reach it.
struct ValueWriter {
    Sink& sink;
    void operator()(int32 v) { sink.U32(uint32(v)); }
    void operator()(int64 v) { sink.U64(uint64(v)); }
    void operator()(bool v)
    {
        uint8 byte = v ? 1 : 0;
        sink.Bytes(&byte, 1);
    }
    void operator()(float v) { sink.Float(v); }
    void operator()(const std::string& v) { sink.String(v); }
    void operator()(BRect v)
    {
        sink.Float(v.left);
        sink.Float(v.top);
        sink.Float(v.right);
        sink.Float(v.bottom);
    }
    void operator()(BPoint v)
    {
        sink.Float(v.x);
        sink.Float(v.y);
    }
    void operator()(const entry_ref& v)
    {
        sink.String(v.directory);
        sink.String(v.name);
    }
    void operator()(const NestedMessage& v)
    {
        const MessageFields* fields = MessageFormat::FieldsOf(*v.message);
        size_t size = 0;
        // Depth starts at 0 again because only the size matters here: Flatten has already measured
        // the whole tree, so this part of it cannot fail.
        measure(fields, 0, &size);
        sink.U32(uint32(size));
        write_message(sink, v.message->what, fields);
    }
    void operator()(const void*) {}
    void operator()(const BMessenger&) {}
};

void write_message(Sink& sink, uint32 what, const MessageFields* fields)
{
    sink.Bytes(kMagic, 4);
    sink.U32(MessageFormat::kVersion);
    sink.U32(what);
    // No current specifier is written as 0xFFFFFFFF, which the reader's cast to int32 turns back
    // into -1.
    sink.U32(uint32(fields != nullptr ? fields->currentSpecifier : -1));
    sink.U32(fields != nullptr ? uint32(fields->fields.size()) : 0);
    if (fields == nullptr)
        return;
    for (const Field& field : fields->fields) {
        sink.String(field.name);
        // The type is written once for the whole field and the values carry no tag of their own,
        // so it must agree with what the values hold or the reader decodes them wrongly.
        sink.U32(field.type);
        sink.U32(uint32(field.values.size()));
        for (const FieldValue& value : field.values)
            std::visit(ValueWriter{sink}, value);
    }
}

// Reads from a buffer; any read past the end marks the source failed and
// yields zeros, so callers check Failed() once per value.
class Source
{
public:
    Source(const uint8* data, size_t size) : fData(data), fLeft(size) {}

    bool Bytes(void* out, size_t length)
    {
        // A read that does not fit consumes nothing and leaves `out` as it was; U32 clears its
        // bytes beforehand, which is where the zeros come from.
        if (length > fLeft) {
            fFailed = true;
            return false;
        }
        memcpy(out, fData, length);
        fData += length;
        fLeft -= length;
        return true;
    }
    uint32 U32()
    {
        uint8 bytes[4] = {};
        Bytes(bytes, 4);
        return uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 |
               uint32(bytes[3]) << 24;
    }
    uint64 U64()
    {
        // The low half needs a statement of its own: within one expression the order of the two
        // reads would be unspecified.
        uint64 low = U32();
        return low | uint64(U32()) << 32;
    }
    float Float()
    {
        uint32 bits = U32();
        float value;
        memcpy(&value, &bits, 4);
        return value;
    }
    // Bytes of no more than what is left; a string holds no NUL.
    bool String(std::string* text, bool mayHoldNul = false)
    {
        uint32 length = U32();
        // The length is compared with what is left before memchr and assign touch the data, so a
        // huge length neither reads too far nor allocates.
        if (fFailed || length > fLeft || (!mayHoldNul && memchr(fData, '\0', length) != nullptr)) {
            fFailed = true;
            return false;
        }
        text->assign(reinterpret_cast<const char*>(fData), length);
        fData += length;
        fLeft -= length;
        return true;
    }
    // Hands out the next `length` bytes as a source of their own.
    bool Take(size_t length, Source* part)
    {
        // The part ends after `length` bytes, so a nested message cannot read on into the fields
        // of its parent.
        if (length > fLeft) {
            fFailed = true;
            return false;
        }
        *part = Source(fData, length);
        fData += length;
        fLeft -= length;
        return true;
    }

    size_t Left() const { return fLeft; }
    bool Failed() const { return fFailed; }

private:
    const uint8* fData;
    size_t fLeft;
    bool fFailed = false;
};

// Types that hold something else than bytes, or nothing another process
// could use.
bool typed_field(type_code type)
{
    switch (type) {
    case B_INT32_TYPE:
    case B_INT64_TYPE:
    case B_BOOL_TYPE:
    case B_FLOAT_TYPE:
    case B_STRING_TYPE:
    case B_POINTER_TYPE:
    case B_RECT_TYPE:
    case B_POINT_TYPE:
    case B_REF_TYPE:
    case B_MESSAGE_TYPE:
    case B_MESSENGER_TYPE:
    case B_ANY_TYPE:
        return true;
    default:
        return false;
    }
}

// The fewest bytes one value of `type` takes; 0 for a type the format lacks.
size_t min_value_bytes(type_code type)
{
    // Type codes the kit has no value type for travel as raw bytes behind a length, so an empty
    // one takes 4 bytes.
    if (!typed_field(type))
        return 4;
    switch (type) {
    case B_BOOL_TYPE:
        return 1;
    case B_INT32_TYPE:
    case B_FLOAT_TYPE:
    case B_STRING_TYPE:
        return 4;
    case B_INT64_TYPE:
    case B_POINT_TYPE:
    case B_REF_TYPE:
        return 8;
    case B_RECT_TYPE:
        return 16;
    case B_MESSAGE_TYPE:
        return 4 + kHeaderBytes;
    // Pointers, messengers and B_ANY_TYPE end here; the 0 makes read_message refuse the field.
    default:
        return 0;
    }
}

status_t read_message(Source& in, int32 depth, BMessage* message);

status_t read_value(Source& in, type_code type, int32 depth, FieldValue* value)
{
    switch (type) {
    case B_INT32_TYPE:
        *value = int32(in.U32());
        break;
    case B_INT64_TYPE:
        *value = int64(in.U64());
        break;
    case B_BOOL_TYPE: {
        uint8 byte = 0;
        in.Bytes(&byte, 1);
        // Only 0 and 1 are truths, so each has a single encoding.
        if (byte > 1)
            return B_BAD_DATA;
        *value = byte == 1;
        break;
    }
    case B_FLOAT_TYPE:
        *value = in.Float();
        break;
    case B_STRING_TYPE: {
        std::string text;
        // The result can be ignored: a failure stays marked in the source and is caught by the
        // return at the end.
        in.String(&text);
        *value = std::move(text);
        break;
    }
    case B_POINT_TYPE: {
        // Read before the call, because the order in which arguments are evaluated is unspecified;
        // only the last coordinate is read inside it.
        float x = in.Float();
        *value = BPoint(x, in.Float());
        break;
    }
    case B_RECT_TYPE: {
        float left = in.Float();
        float top = in.Float();
        float right = in.Float();
        *value = BRect(left, top, right, in.Float());
        break;
    }
    case B_REF_TYPE: {
        entry_ref ref;
        if (!in.String(&ref.directory) || !in.String(&ref.name))
            return B_BAD_DATA;
        // A directory is empty or absolute and a name is a single path component: "/tmp" with "a"
        // passes, "tmp" or a name "a/b" does not.
        if ((!ref.directory.empty() && ref.directory[0] != '/') ||
            ref.name.find('/') != std::string::npos)
            return B_BAD_DATA;
        *value = std::move(ref);
        break;
    }
    case B_MESSAGE_TYPE: {
        uint32 length = in.U32();
        Source part(nullptr, 0);
        if (in.Failed() || !in.Take(length, &part))
            return B_BAD_DATA;
        BMessage nested;
        status_t status = read_message(part, depth + 1, &nested);
        // Inside a message that was already recognized, a wrong magic or version means damaged
        // data, so B_NOT_A_MESSAGE is kept for the outermost one.
        if (status != B_OK)
            return status == B_NOT_A_MESSAGE ? B_BAD_DATA : status;
        // The length prefix must match the nested message exactly; spare bytes are refused, as
        // Unflatten does for the whole buffer.
        if (part.Left() != 0)
            return B_BAD_DATA;
        *value = NestedMessage(nested);
        break;
    }
    default: {
        // Typed codes without a case above cannot be read; any other code is raw bytes, which may
        // hold NULs.
        if (typed_field(type))
            return B_BAD_DATA;
        std::string bytes;
        in.String(&bytes, true);
        *value = std::move(bytes);
        break;
    }
    }
    return in.Failed() ? B_BAD_DATA : B_OK;
}

} // namespace

ssize_t MessageFormat::FlattenedSize(const BMessage& message)
{
    size_t size = 0;
    status_t status = measure(FieldsOf(message), 0, &size);
    // Errors share the return value with sizes; Flatten tells them apart by the sign.
    if (status != B_OK)
        return status;
    // This limit also makes every length and nested size fit the 32 bits it is written in, since
    // none can exceed the total.
    if (size > size_t(std::numeric_limits<int32>::max()))
        return B_BAD_DATA;
    return ssize_t(size);
}

status_t MessageFormat::Flatten(const BMessage& message, char* buffer, ssize_t size)
{
    ssize_t needed = FlattenedSize(message);
    if (needed < 0)
        return status_t(needed);
    // A larger buffer is accepted and its tail left untouched, but Unflatten wants the exact size,
    // so pass on FlattenedSize and not the buffer's capacity.
    if (buffer == nullptr || size < needed)
        return B_BAD_VALUE;
    Sink sink(buffer, size_t(size));
    write_message(sink, message.what, FieldsOf(message));
    return sink.Overflow() ? B_BAD_VALUE : B_OK;
}

status_t MessageFormat::Unflatten(const char* buffer, ssize_t size, BMessage* message)
{
    if (buffer == nullptr || size < 0 || message == nullptr)
        return B_BAD_VALUE;
    Source in(reinterpret_cast<const uint8*>(buffer), size_t(size));
    status_t status = read_message(in, 0, message);
    if (status != B_OK)
        return status;
    return in.Left() == 0 ? B_OK : B_BAD_DATA;
}

namespace
{

status_t read_message(Source& in, int32 depth, BMessage* message)
{
    if (depth > MessageFormat::kMaxDepth)
        return B_BAD_DATA;
    char magic[4] = {};
    // A buffer too short for the magic is reported the same way as one with other bytes there.
    if (!in.Bytes(magic, 4) || memcmp(magic, kMagic, 4) != 0)
        return B_NOT_A_MESSAGE;
    if (in.U32() != MessageFormat::kVersion)
        return B_NOT_A_MESSAGE;
    const uint32 what = in.U32();
    const int32 current = int32(in.U32());
    const uint32 fieldCount = in.U32();
    // Checked before the reserve below, so a false count cannot ask for huge memory: with 130
    // bytes left at most 130 / 13 = 10 fields fit. Dividing avoids the overflow a multiplication
    // could have.
    if (in.Failed() || fieldCount > in.Left() / kMinFieldBytes || current < -1)
        return B_BAD_DATA;

    auto fields = std::make_unique<MessageFields>();
    fields->fields.reserve(fieldCount);
    std::unordered_set<std::string> names;
    for (uint32 f = 0; f < fieldCount; f++) {
        Field field;
        // Find goes by name, so a second field of the same name is refused.
        if (!in.String(&field.name) || !names.insert(field.name).second)
            return B_BAD_DATA;
        field.type = in.U32();
        const uint32 count = in.U32();
        const size_t smallest = min_value_bytes(field.type);
        // A field holds at least one value, and the count is bounded like the field count: with 40
        // bytes left, 40 / 16 = 2 rectangles fit and a count of 3 fails.
        if (in.Failed() || smallest == 0 || count == 0 || count > in.Left() / smallest)
            return B_BAD_DATA;
        field.values.reserve(count);
        for (uint32 v = 0; v < count; v++) {
            FieldValue value;
            status_t status = read_value(in, field.type, depth, &value);
            if (status != B_OK)
                return status;
            field.values.push_back(std::move(value));
        }
        fields->fields.push_back(std::move(field));
    }
    // The index comes from the buffer, so it must point at an existing element of "specifiers" and
    // that field must hold messages; -1 needs no such field.
    if (current >= 0) {
        const Field* specifiers = fields->Find("specifiers");
        if (specifiers == nullptr || specifiers->type != B_MESSAGE_TYPE ||
            size_t(current) >= specifiers->values.size())
            return B_BAD_DATA;
    }
    fields->currentSpecifier = current;
    // Everything was built aside until here, so each failure above leaves `message` as it was.
    MessageFormat::SetContent(message, what, std::move(fields));
    return B_OK;
}

} // namespace

} // namespace kit_private
