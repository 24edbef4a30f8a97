#pragma once
// A message: a code and named fields, each name holding an array of one type.
// Copies are deep and carry the drop marks but not the reply route: only the
// message a looper received can answer its sender.

#include <sys/types.h>

#include <memory>

#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"
#include "TypeConstants.h"

struct entry_ref;
class BHandler;
class BMessenger;
class BString;

// Specifier forms: how a specifier picks a property's element.
enum {
    B_NO_SPECIFIER = 0,
    B_DIRECT_SPECIFIER = 1,
    // "index": counted from the first.
    B_INDEX_SPECIFIER,
    // "index": counted back from the end, 1 being the last.
    B_REVERSE_INDEX_SPECIFIER,
    // "name".
    B_NAME_SPECIFIER,
};

namespace kit_private
{
struct MessageFields;
struct MessageDelivery;
struct MessageFormat;
} // namespace kit_private

class BMessage
{
public:
    BMessage();
    explicit BMessage(uint32 what);
    BMessage(const BMessage& other);
    BMessage& operator=(const BMessage& other);
    ~BMessage();

    uint32 what;

    status_t AddInt32(const char* name, int32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddBool(const char* name, bool value);
    status_t AddFloat(const char* name, float value);
    status_t AddString(const char* name, const char* value);
    status_t AddString(const char* name, const BString& value);
    status_t AddPointer(const char* name, const void* value);
    status_t AddRect(const char* name, BRect value);
    status_t AddPoint(const char* name, BPoint value);
    status_t AddRef(const char* name, const entry_ref* ref);
    status_t AddMessage(const char* name, const BMessage* message);
    status_t AddMessenger(const char* name, const BMessenger& messenger);
    // Bytes of a type the message has no call of its own for (B_MIME_TYPE,
    // B_RAW_TYPE, ...); B_STRING_TYPE data is a string and ends at its first
    // NUL. The typed fields above refuse it (B_BAD_TYPE): use their calls.
    status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes);

    // Finding an absent field, or one of another type, fails (B_NAME_NOT_FOUND,
    // B_BAD_TYPE, B_BAD_INDEX) and leaves the output untouched.
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt64(const char* name, int64* value) const;
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindBool(const char* name, bool* value) const;
    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindFloat(const char* name, float* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindString(const char* name, const char** value) const;
    status_t FindString(const char* name, int32 index, const char** value) const;
    status_t FindString(const char* name, BString* value) const;
    status_t FindString(const char* name, int32 index, BString* value) const;
    status_t FindPointer(const char* name, void** value) const;
    status_t FindPointer(const char* name, int32 index, void** value) const;
    status_t FindRect(const char* name, BRect* value) const;
    status_t FindRect(const char* name, int32 index, BRect* value) const;
    status_t FindPoint(const char* name, BPoint* value) const;
    status_t FindPoint(const char* name, int32 index, BPoint* value) const;
    status_t FindRef(const char* name, entry_ref* ref) const;
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
    status_t FindMessage(const char* name, BMessage* message) const;
    status_t FindMessage(const char* name, int32 index, BMessage* message) const;
    status_t FindMessenger(const char* name, BMessenger* messenger) const;
    // The bytes of an element added with AddData or AddString (a string's
    // count its terminating NUL), valid while the message is unchanged.
    status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
    status_t FindData(const char* name, type_code type, int32 index, const void** data,
                      ssize_t* numBytes) const;

    // Replace the element at index 0 (or at index); the field must exist.
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceInt32(const char* name, int32 index, int32 value);
    status_t ReplaceInt64(const char* name, int64 value);
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplaceFloat(const char* name, float value);
    status_t ReplaceString(const char* name, const char* value);
    status_t ReplacePointer(const char* name, const void* value);
    status_t ReplaceRect(const char* name, BRect value);
    status_t ReplacePoint(const char* name, BPoint value);
    status_t ReplaceRef(const char* name, const entry_ref* ref);
    status_t ReplaceMessage(const char* name, const BMessage* message);

    status_t RemoveName(const char* name);
    status_t RemoveData(const char* name, int32 index = 0);
    status_t MakeEmpty();
    bool IsEmpty() const;
    bool HasField(const char* name, type_code type = B_ANY_TYPE) const;

    status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;
    status_t GetInfo(type_code type, int32 index, const char** nameFound, type_code* typeFound,
                     int32* countFound = nullptr) const;
    int32 CountNames(type_code type) const;

    // Drag and drop.
    bool WasDropped() const;
    BPoint DropPoint(BPoint* offset = nullptr) const;

    // Replies. SendReply answers a sender waiting in SendMessage, or sends
    // to the reply handler given when the message was sent (or, without one,
    // to the application). A second reply fails with B_DUPLICATE_REPLY. A
    // message whose sender waits and that is deleted unanswered sends it
    // B_NO_REPLY.
    bool IsSourceWaiting() const;
    bool IsReply() const;
    const BMessage* Previous() const;
    BMessenger ReturnAddress() const;
    status_t SendReply(uint32 command, BHandler* replyTo = nullptr);
    status_t SendReply(BMessage* reply, BHandler* replyTo = nullptr, bigtime_t timeout = INT64_MAX);
    status_t SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout = INT64_MAX);

    // Scripting. A specifier is a message of a specifier form with
    // "property" and the form's own field; the message keeps them in
    // "specifiers", the one added last being the current one, so a request
    // is written from the property outwards:
    //     get.AddSpecifier("Value");
    //     get.AddSpecifier("View", "alpha");
    //     get.AddSpecifier("Window", "Mixer UI");
    // Each handler that resolves the current specifier pops it, which makes
    // the one added before it current.
    status_t AddSpecifier(const char* property);
    status_t AddSpecifier(const char* property, int32 index);
    status_t AddSpecifier(const char* property, const char* name);
    status_t AddSpecifier(const BMessage* specifier);
    // B_BAD_SCRIPT_SYNTAX when no specifier is current; `property` points into
    // this message and stays valid while it is unchanged.
    status_t GetCurrentSpecifier(int32* index, BMessage* specifier = nullptr, int32* what = nullptr,
                                 const char** property = nullptr) const;
    // Whether specifiers were ever added, even if all have been popped.
    bool HasSpecifiers() const;
    status_t PopSpecifier();

    // The flattened form carries a message to another process: a versioned
    // little-endian layout of our own. Pointers and messengers mean nothing
    // outside the process, so a message holding one does not flatten
    // (B_BAD_TYPE from both calls). Unflatten checks every length and value
    // against `size` and leaves the message as it was on any error
    // (B_BAD_DATA, B_NOT_A_MESSAGE for another format or version).
    ssize_t FlattenedSize() const;
    status_t Flatten(char* buffer, ssize_t size) const;
    status_t Unflatten(const char* buffer, ssize_t size);

    void PrintToStream() const;

private:
    friend struct kit_private::MessageDelivery;
    friend struct kit_private::MessageFormat;
    kit_private::MessageFields& Fields();
    void PrintFields(int indent) const;
    template <typename T> status_t AddValue(const char* name, type_code type, T&& value);
    template <typename T>
    status_t FindValue(const char* name, int32 index, type_code type, const T** value) const;
    template <typename T>
    status_t ReplaceValue(const char* name, int32 index, type_code type, T&& value);

    std::unique_ptr<kit_private::MessageFields> fFields;
    std::shared_ptr<kit_private::MessageDelivery> fDelivery;
};
