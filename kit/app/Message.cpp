/*
 * Keeps a message as a command code plus named lists of typed values, together with the delivery
 * state needed to answer it. The typed accessors funnel into AddValue, FindValue and ReplaceValue,
 * which check name, type and index in one place. Fields and delivery data are separate allocations
 * made on first need, so either may be absent. When a sender blocks for an answer, the delivery
 * data holds its ReplyWaiter. SendReply settles that waiter, or ReleaseWaiter does so with
 * B_NO_REPLY when the message is destroyed or overwritten. Specifiers are ordinary nested messages
 * in one field, with a cursor marking the current one.
 */
#include "Message.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "AppDefs.h"
#include "Application.h"
#include "DisplayDelivery.h"
#include "Messenger.h"
#include "String.h"
#include "private/LooperPrivate.h"
#include "private/MessageFields.h"
#include "private/MessageFormat.h"
#include "private/MessagePrivate.h"

using kit_private::Field;
using kit_private::FieldValue;
using kit_private::MessageDelivery;
using kit_private::MessageFields;
using kit_private::NestedMessage;

namespace kit_private
{

// Searches linearly in the order the fields were added. The result points into the list itself, so
// treat it as stale once fields are added or removed.
Field* MessageFields::Find(const char* name)
{
    for (Field& field : fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

const Field* MessageFields::Find(const char* name) const
{
    // The other overload only searches, so the cast modifies nothing, and the result becomes const
    // again on return.
    return const_cast<MessageFields*>(this)->Find(name);
}

// The first reply wins and later ones are destroyed on return. A real answer and the B_NO_REPLY of
// a stopping listener may therefore arrive in either order.
void ReplyWaiter::Deliver(std::unique_ptr<BMessage> reply)
{
    {
        std::lock_guard<std::mutex> guard(fMutex);
        if (fDone)
            return;
        fDone = true;
        fReply = std::move(reply);
    }
    // Notified after the guard is released, so the woken thread does not run straight into a mutex
    // still held here.
    fAnswered.notify_all();
}

// Returns null when the time runs out. A reply is moved out, so a waiter serves one successful
// Wait; a second would get null.
std::unique_ptr<BMessage> ReplyWaiter::Wait(bigtime_t timeout)
{
    std::unique_lock<std::mutex> lock(fMutex);
    // The condition is fDone and not the wakeup itself, so a reply delivered before the wait began
    // is still seen.
    if (!wait_for(fAnswered, lock, timeout, [this] { return fDone; }))
        return nullptr;
    return std::move(fReply);
}

// Creates the delivery data on demand. Code that only asks about a message uses Find instead,
// which allocates nothing and returns null when there is none.
MessageDelivery& MessageDelivery::Of(BMessage& message)
{
    if (!message.fDelivery)
        message.fDelivery = std::make_shared<MessageDelivery>();
    return *message.fDelivery;
}

const MessageDelivery* MessageDelivery::Find(const BMessage& message)
{
    return message.fDelivery.get();
}

// Sets the routing for one trip and clears the replied mark, but leaves the drop data, isReply and
// previous as they are. An older waiter would be overwritten without an answer, so callers pass a
// fresh copy or a message just parsed.
void MessageDelivery::Prepare(BMessage& message, const BMessenger& replyTo,
                              std::shared_ptr<ReplyWaiter> waiter, bool remote)
{
    MessageDelivery& d = Of(message);
    d.targetToken = kPreferredHandlerToken;
    d.replyTo = replyTo;
    d.waiter = std::move(waiter);
    d.replied = false;
    d.remote = remote;
}

// Turns one message into another without copying fields. Moving fDelivery leaves the source
// without a waiter, so destroying the source later does not answer a sender that now depends on
// the target.
void MessageDelivery::Adopt(BMessage& to, BMessage&& from)
{
    // The target may itself owe an answer, which would be lost once its delivery data is replaced.
    ReleaseWaiter(to);
    to.what = from.what;
    to.fFields = std::move(from.fFields);
    to.fDelivery = std::move(from.fDelivery);
}

// Unblocks a sender whose message goes away unanswered; otherwise it would sit out its full
// timeout. It does nothing when nobody waits or a reply was already sent, so it can be called
// repeatedly.
void MessageDelivery::ReleaseWaiter(BMessage& message)
{
    MessageDelivery* d = message.fDelivery.get();
    if (d == nullptr || !d->waiter || d->replied)
        return;
    d->replied = true;
    auto noReply = std::make_unique<BMessage>(B_NO_REPLY);
    // The substitute reply has no waiter of its own, so its own destruction ends here and does not
    // start another round.
    Of(*noReply).isReply = true;
    d->waiter->Deliver(std::move(noReply));
    d->waiter.reset();
}

void mark_dropped(BMessage* message, BPoint dropPoint, BPoint offset)
{
    MessageDelivery& d = MessageDelivery::Of(*message);
    d.dropped = true;
    d.dropPoint = dropPoint;
    d.dropOffset = offset;
}

// Sends a copy, so the caller keeps its message and that message's delivery state. The copy has
// neither a reply target nor a waiter, and its remote mark is what is_remote_message reads later.
status_t post_remote_message(const BMessenger& target, const BMessage* message, bigtime_t timeout)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    auto copy = std::make_unique<BMessage>(*message);
    MessageDelivery::Prepare(*copy, BMessenger(), nullptr, true);
    return deliver(target, std::move(copy), timeout);
}

bool is_remote_message(const BMessage* message)
{
    // A message without delivery data counts as local.
    const MessageDelivery* d = MessageDelivery::Find(*message);
    return d != nullptr && d->remote;
}

} // namespace kit_private

BMessage::BMessage() : what(0) {}

BMessage::BMessage(uint32 what) : what(what) {}

// Both pointers start out empty, so the assignment finds no waiter to release and only copies.
BMessage::BMessage(const BMessage& other) : what(0)
{
    *this = other;
}

// Copies the command, the fields and the drop information, but not the reply route, waiter,
// replied mark, remote mark or previous message. Two copies can therefore not both answer the same
// sender.
BMessage& BMessage::operator=(const BMessage& other)
{
    if (this == &other)
        return *this;
    // Must come before fDelivery is reset below, while the waiter can still be reached.
    MessageDelivery::ReleaseWaiter(*this);
    what = other.what;
    fFields = other.fFields ? std::make_unique<MessageFields>(*other.fFields) : nullptr;
    fDelivery.reset();
    if (other.WasDropped()) {
        BPoint offset;
        BPoint where = other.DropPoint(&offset);
        kit_private::mark_dropped(this, where, offset);
    }
    return *this;
}

BMessage::~BMessage()
{
    // A handler that simply deletes a message thereby still answers a blocked sender, with
    // B_NO_REPLY.
    MessageDelivery::ReleaseWaiter(*this);
}

MessageFields& BMessage::Fields()
{
    if (!fFields)
        fFields = std::make_unique<MessageFields>();
    return *fFields;
}

// Appends to the field of that name or starts a new one. A name has one type for all its values:
// adding a string to an existing int32 field gives B_BAD_TYPE and leaves the field as it was.
template <typename T> status_t BMessage::AddValue(const char* name, type_code type, T&& value)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    MessageFields& fields = Fields();
    Field* field = fields.Find(name);
    if (field == nullptr) {
        fields.fields.push_back(Field{name, type, {}});
        field = &fields.fields.back();
    } else if (field->type != type) {
        return B_BAD_TYPE;
    }
    field->values.emplace_back(std::forward<T>(value));
    return B_OK;
}

// Yields a pointer to the stored value, not a copy, valid only while that value stays in place. T
// must be the alternative stored for the type code, because std::get throws on a mismatch; the
// type check before it guards this as long as the Add methods keep the same pairing.
template <typename T>
status_t BMessage::FindValue(const char* name, int32 index, type_code type, const T** value) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    const Field* field = fFields ? fFields->Find(name) : nullptr;
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (field->type != type)
        return B_BAD_TYPE;
    // With three values, indexes 0 to 2 pass, while -1 and 3 give B_BAD_INDEX.
    if (index < 0 || static_cast<size_t>(index) >= field->values.size())
        return B_BAD_INDEX;
    *value = &std::get<T>(field->values[index]);
    return B_OK;
}

// Overwrites an existing value and does not add one: a missing name, another type or an index out
// of range returns the error of FindValue with the message unchanged.
template <typename T>
status_t BMessage::ReplaceValue(const char* name, int32 index, type_code type, T&& value)
{
    const std::decay_t<T>* found = nullptr;
    status_t status = FindValue(name, index, type, &found);
    if (status != B_OK)
        return status;
    // FindValue gave only a const view, so the field is looked up again for writing. Its success
    // guarantees that fFields, the name and the index exist.
    fFields->Find(name)->values[index] = FieldValue(std::forward<T>(value));
    return B_OK;
}

// For types stored directly as their own C++ type. Find writes the result only on success, so a
// caller can preset a default and ignore the status. The forms without an index use the first
// value.
#define TC_SIMPLE_FIELD(Name, CType, Code)                                                         \
    status_t BMessage::Add##Name(const char* name, CType value)                                    \
    {                                                                                              \
        return AddValue(name, Code, value);                                                        \
    }                                                                                              \
    status_t BMessage::Find##Name(const char* name, CType* value) const                            \
    {                                                                                              \
        return Find##Name(name, 0, value);                                                         \
    }                                                                                              \
    status_t BMessage::Find##Name(const char* name, int32 index, CType* value) const               \
    {                                                                                              \
        if (value == nullptr)                                                                      \
            return B_BAD_VALUE;                                                                    \
        const CType* found = nullptr;                                                              \
        status_t status = FindValue(name, index, Code, &found);                                    \
        if (status == B_OK)                                                                        \
            *value = *found;                                                                       \
        return status;                                                                             \
    }                                                                                              \
    status_t BMessage::Replace##Name(const char* name, CType value)                                \
    {                                                                                              \
        return ReplaceValue(name, 0, Code, value);                                                 \
    }

// The C type must be exactly the alternative held under the code, since the generated Find reads
// it back with std::get of that type.
TC_SIMPLE_FIELD(Int32, int32, B_INT32_TYPE)
TC_SIMPLE_FIELD(Int64, int64, B_INT64_TYPE)
TC_SIMPLE_FIELD(Bool, bool, B_BOOL_TYPE)
TC_SIMPLE_FIELD(Float, float, B_FLOAT_TYPE)
TC_SIMPLE_FIELD(Rect, BRect, B_RECT_TYPE)
TC_SIMPLE_FIELD(Point, BPoint, B_POINT_TYPE)

#undef TC_SIMPLE_FIELD

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
    return ReplaceValue(name, index, B_INT32_TYPE, value);
}

status_t BMessage::AddString(const char* name, const char* value)
{
    if (value == nullptr)
        return B_BAD_VALUE;
    // The text is copied into a std::string, so the caller's buffer may go away afterwards.
    return AddValue(name, B_STRING_TYPE, std::string(value));
}

status_t BMessage::FindString(const char* name, const char** value) const
{
    return FindString(name, 0, value);
}

status_t BMessage::FindString(const char* name, int32 index, const char** value) const
{
    if (value == nullptr)
        return B_BAD_VALUE;
    // The pointer handed out belongs to the stored string. It dies when that value is replaced or
    // removed, or when the message is emptied, assigned to or destroyed.
    const std::string* found = nullptr;
    status_t status = FindValue(name, index, B_STRING_TYPE, &found);
    if (status == B_OK)
        *value = found->c_str();
    return status;
}

status_t BMessage::AddString(const char* name, const BString& value)
{
    return AddString(name, value.String());
}

status_t BMessage::FindString(const char* name, BString* value) const
{
    return FindString(name, 0, value);
}

status_t BMessage::FindString(const char* name, int32 index, BString* value) const
{
    if (value == nullptr)
        return B_BAD_VALUE;
    // Goes through the C string lookup and touches the target only when the text was found.
    const char* found = nullptr;
    status_t status = FindString(name, index, &found);
    if (status == B_OK)
        value->SetTo(found);
    return status;
}

status_t BMessage::ReplaceString(const char* name, const char* value)
{
    if (value == nullptr)
        return B_BAD_VALUE;
    return ReplaceValue(name, 0, B_STRING_TYPE, std::string(value));
}

status_t BMessage::AddPointer(const char* name, const void* value)
{
    // Only the address is stored; the message neither owns nor frees what it points to.
    return AddValue(name, B_POINTER_TYPE, value);
}

status_t BMessage::FindPointer(const char* name, void** value) const
{
    return FindPointer(name, 0, value);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** value) const
{
    if (value == nullptr)
        return B_BAD_VALUE;
    // Values are kept as const void*, so the lookup yields a pointer to that const pointer. The
    // const is cast away on the way out to fit the signature.
    const void* const* found = nullptr;
    status_t status = FindValue(name, index, B_POINTER_TYPE, &found);
    if (status == B_OK)
        *value = const_cast<void*>(*found);
    return status;
}

status_t BMessage::ReplacePointer(const char* name, const void* value)
{
    return ReplaceValue(name, 0, B_POINTER_TYPE, value);
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    return AddValue(name, B_REF_TYPE, *ref);
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
    return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    const entry_ref* found = nullptr;
    status_t status = FindValue(name, index, B_REF_TYPE, &found);
    if (status == B_OK)
        *ref = *found;
    return status;
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    return ReplaceValue(name, 0, B_REF_TYPE, *ref);
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    return AddValue(name, B_MESSAGE_TYPE, NestedMessage(*message));
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
    return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // On success the result goes through operator=, so the receiving message loses its old fields,
    // and a sender waiting on it is answered with B_NO_REPLY first.
    const NestedMessage* found = nullptr;
    status_t status = FindValue(name, index, B_MESSAGE_TYPE, &found);
    if (status == B_OK)
        *message = *found->message;
    return status;
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    return ReplaceValue(name, 0, B_MESSAGE_TYPE, NestedMessage(*message));
}

status_t BMessage::AddMessenger(const char* name, const BMessenger& messenger)
{
    return AddValue(name, B_MESSENGER_TYPE, messenger);
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
    if (messenger == nullptr)
        return B_BAD_VALUE;
    const BMessenger* found = nullptr;
    status_t status = FindValue(name, 0, B_MESSENGER_TYPE, &found);
    if (status == B_OK)
        *messenger = *found;
    return status;
}

namespace
{

// The typed fields, which hold values and not bytes.
bool is_typed_field(type_code type)
{
    // AddData and FindData refuse these codes, because the values under them are not std::string
    // and could not be read as raw bytes. B_STRING_TYPE is left out since strings are stored as
    // bytes. B_ANY_TYPE is a wildcard for queries, not a type a field can have.
    switch (type) {
    case B_INT32_TYPE:
    case B_INT64_TYPE:
    case B_BOOL_TYPE:
    case B_FLOAT_TYPE:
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

} // namespace

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
    // A null pointer is accepted only with a size of zero.
    if (numBytes < 0 || (data == nullptr && numBytes > 0))
        return B_BAD_VALUE;
    if (is_typed_field(type))
        return B_BAD_TYPE;
    const char* bytes = static_cast<const char*>(data);
    // A string ends at its first zero byte or at numBytes, whichever comes first. The four bytes
    // of "abc" with its terminator are stored as three characters, the same as AddString would
    // store them.
    if (type == B_STRING_TYPE)
        return AddValue(name, type, std::string(bytes, strnlen(bytes, size_t(numBytes))));
    return AddValue(name, type, std::string(bytes, size_t(numBytes)));
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
    return FindData(name, type, 0, data, numBytes);
}

// Lends out the stored bytes without copying. For strings the size includes the terminator, so
// "abc" reports 4, while three bytes of another type report 3.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
    if (data == nullptr || numBytes == nullptr)
        return B_BAD_VALUE;
    if (is_typed_field(type))
        return B_BAD_TYPE;
    const std::string* found = nullptr;
    status_t status = FindValue(name, index, type, &found);
    if (status != B_OK)
        return status;
    *data = found->c_str();
    *numBytes = ssize_t(found->size()) + (type == B_STRING_TYPE ? 1 : 0);
    return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    if (!fFields)
        return B_NAME_NOT_FOUND;
    auto& fields = fFields->fields;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it->name == name) {
            // Erasing invalidates the iterator, so the loop must end here. AddValue keeps names
            // unique, so there is no second match to look for.
            fields.erase(it);
            return B_OK;
        }
    }
    return B_NAME_NOT_FOUND;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    Field* field = fFields ? fFields->Find(name) : nullptr;
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (index < 0 || static_cast<size_t>(index) >= field->values.size())
        return B_BAD_INDEX;
    // Later values move down by one, so code that removes several should go from the highest index
    // to the lowest.
    field->values.erase(field->values.begin() + index);
    // A field does not stay behind empty; otherwise HasField and CountNames would still report the
    // name and its type would stay fixed.
    if (field->values.empty())
        return RemoveName(name);
    return B_OK;
}

status_t BMessage::MakeEmpty()
{
    // The specifier cursor lives in the fields and goes with them. The command and the delivery
    // state stay, so an emptied message can still be replied to.
    fFields.reset();
    return B_OK;
}

bool BMessage::IsEmpty() const
{
    return !fFields || fFields->fields.empty();
}

bool BMessage::HasField(const char* name, type_code type) const
{
    if (name == nullptr || !fFields)
        return false;
    const Field* field = fFields->Find(name);
    return field != nullptr && (type == B_ANY_TYPE || field->type == type);
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    const Field* field = fFields ? fFields->Find(name) : nullptr;
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (typeFound != nullptr)
        *typeFound = field->type;
    if (countFound != nullptr)
        *countFound = static_cast<int32>(field->values.size());
    return B_OK;
}

// Lists fields by position among those of the given type. With fields int32, string, int32, asking
// for int32 at index 1 yields the third field. No field of that type gives B_BAD_TYPE, while
// running past the last match gives B_BAD_INDEX.
status_t BMessage::GetInfo(type_code type, int32 index, const char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
    if (index < 0)
        return B_BAD_INDEX;
    int32 seen = 0;
    if (fFields) {
        for (const Field& field : fFields->fields) {
            if (type != B_ANY_TYPE && field.type != type)
                continue;
            // Counts each match before comparing, so after the loop a nonzero count means the type
            // was present but the index too high.
            if (seen++ != index)
                continue;
            if (nameFound != nullptr)
                *nameFound = field.name.c_str();
            if (typeFound != nullptr)
                *typeFound = field.type;
            if (countFound != nullptr)
                *countFound = static_cast<int32>(field.values.size());
            return B_OK;
        }
    }
    return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

int32 BMessage::CountNames(type_code type) const
{
    if (!fFields)
        return 0;
    int32 count = 0;
    for (const Field& field : fFields->fields)
        if (type == B_ANY_TYPE || field.type == type)
            count++;
    return count;
}

bool BMessage::WasDropped() const
{
    return fDelivery && fDelivery->dropped;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
    // For a message that was not dropped, the offset argument is left unwritten.
    if (!WasDropped())
        return BPoint();
    if (offset != nullptr)
        *offset = fDelivery->dropOffset;
    return fDelivery->dropPoint;
}

bool BMessage::IsSourceWaiting() const
{
    // Turns false once an answer went out, even though the sender may not have woken yet.
    return fDelivery && fDelivery->waiter && !fDelivery->replied;
}

bool BMessage::IsReply() const
{
    return fDelivery && fDelivery->isReply;
}

const BMessage* BMessage::Previous() const
{
    // The result is owned by the delivery data of this reply and must not outlive it.
    return fDelivery ? fDelivery->previous.get() : nullptr;
}

BMessenger BMessage::ReturnAddress() const
{
    return fDelivery ? fDelivery->replyTo : BMessenger();
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
    BMessage reply(command);
    return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
    return SendReply(reply, replyTo != nullptr ? BMessenger(replyTo) : BMessenger(), timeout);
}

// Answers this message once. A blocked sender gets the reply straight through its waiter,
// bypassing any queue; otherwise the reply is posted to the reply target or the application. The
// caller keeps its reply, as a copy is sent.
status_t BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
    if (reply == nullptr)
        return B_BAD_VALUE;
    MessageDelivery& d = MessageDelivery::Of(*this);
    // Also true after ReleaseWaiter has answered with B_NO_REPLY.
    if (d.replied)
        return B_DUPLICATE_REPLY;

    auto answer = std::make_unique<BMessage>(*reply);
    MessageDelivery::Prepare(*answer, replyTo, nullptr, false);
    MessageDelivery& a = MessageDelivery::Of(*answer);
    a.isReply = true;
    // The copy leaves out the delivery state, so the reply does not keep the waiter alive, and a
    // long exchange does not build a chain of all earlier messages.
    a.previous = std::make_shared<const BMessage>(*this);

    if (d.waiter) {
        d.replied = true;
        d.waiter->Deliver(std::move(answer));
        // Dropping the waiter makes later calls stop at the replied check and leaves the
        // destructor nothing to release.
        d.waiter.reset();
        return B_OK;
    }
    // Without a reply route the answer goes to the application, as a message
    // posted without a reply target would expect.
    BMessenger target = d.replyTo.IsValid() ? d.replyTo : be_app_messenger;
    if (!target.IsValid())
        return B_BAD_REPLY;
    status_t status = kit_private::deliver(target, std::move(answer), timeout);
    // Marked only on success, so after a full queue or a timeout the caller may try again.
    if (status == B_OK)
        d.replied = true;
    return status;
}

namespace
{

constexpr const char* kSpecifiersField = "specifiers";

} // namespace

status_t BMessage::AddSpecifier(const char* property)
{
    BMessage specifier(B_DIRECT_SPECIFIER);
    // A null property is refused before it reaches AddString.
    if (property == nullptr || specifier.AddString("property", property) != B_OK)
        return B_BAD_VALUE;
    return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const char* property, int32 index)
{
    BMessage specifier(B_INDEX_SPECIFIER);
    if (property == nullptr || specifier.AddString("property", property) != B_OK)
        return B_BAD_VALUE;
    specifier.AddInt32("index", index);
    return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const char* property, const char* name)
{
    BMessage specifier(B_NAME_SPECIFIER);
    if (property == nullptr || name == nullptr || specifier.AddString("property", property) != B_OK)
        return B_BAD_VALUE;
    specifier.AddString("name", name);
    return AddSpecifier(&specifier);
}

// Appends the specifier and makes it the current one. Specifiers are thus added outermost last and
// resolved from the end towards the front.
status_t BMessage::AddSpecifier(const BMessage* specifier)
{
    if (specifier == nullptr)
        return B_BAD_VALUE;
    status_t status = AddMessage(kSpecifiersField, specifier);
    if (status != B_OK)
        return status;
    int32 count = 0;
    GetInfo(kSpecifiersField, nullptr, &count);
    // The cursor is an index: after the third specifier is added the count is 3 and the cursor 2.
    // This holds even if earlier ones were popped, as popping does not remove them.
    fFields->currentSpecifier = count - 1;
    return B_OK;
}

// Each output may be null if not wanted. The property pointer refers to text inside the stored
// specifier and shares its lifetime.
status_t BMessage::GetCurrentSpecifier(int32* index, BMessage* specifier, int32* what,
                                       const char** property) const
{
    const int32 current = fFields ? fFields->currentSpecifier : -1;
    const NestedMessage* found = nullptr;
    if (current < 0 || FindValue(kSpecifiersField, current, B_MESSAGE_TYPE, &found) != B_OK)
        return B_BAD_SCRIPT_SYNTAX;
    if (index != nullptr)
        *index = current;
    if (specifier != nullptr)
        *specifier = *found->message;
    if (what != nullptr)
        *what = static_cast<int32>(found->message->what);
    // FindString fills in the pointer when it succeeds; only a specifier without a property
    // reaches the assignment of null.
    if (property != nullptr && found->message->FindString("property", property) != B_OK)
        *property = nullptr;
    return B_OK;
}

bool BMessage::HasSpecifiers() const
{
    return HasField(kSpecifiersField, B_MESSAGE_TYPE);
}

// Moves the cursor and keeps the field, so HasSpecifiers stays true even after the last pop. Going
// from 0 to -1 succeeds; the next pop gives B_BAD_VALUE, and GetCurrentSpecifier then gives
// B_BAD_SCRIPT_SYNTAX.
status_t BMessage::PopSpecifier()
{
    if (!fFields || fFields->currentSpecifier < 0)
        return B_BAD_VALUE;
    fFields->currentSpecifier--;
    return B_OK;
}

ssize_t BMessage::FlattenedSize() const
{
    return kit_private::MessageFormat::FlattenedSize(*this);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
    return kit_private::MessageFormat::Flatten(*this, buffer, size);
}

status_t BMessage::Unflatten(const char* buffer, ssize_t size)
{
    // Parsed into a separate message first, so bad input leaves this one unchanged. On success
    // only the command and fields are taken over, and the delivery state stays.
    BMessage parsed;
    status_t status = kit_private::MessageFormat::Unflatten(buffer, size, &parsed);
    if (status != B_OK)
        return status;
    what = parsed.what;
    fFields = std::move(parsed.fFields);
    return B_OK;
}

namespace
{

template <typename T> bool holds(const FieldValue& value)
{
    return std::holds_alternative<T>(value);
}

// Shows a code as four characters, highest byte first: 0x41424344 prints as 'ABCD'. If a byte is
// not printable ASCII the number is shown, so 5 prints as 5.
std::string four_cc(uint32 code)
{
    char text[5] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                    static_cast<char>(code >> 8), static_cast<char>(code), 0};
    for (int i = 0; i < 4; i++)
        if (text[i] < 0x20 || text[i] > 0x7e)
            return std::to_string(code);
    return std::string("'") + text + "'";
}

// Nested messages are printed by the caller.
void print_value(type_code type, const FieldValue& value)
{
    if (holds<int32>(value)) {
        int32 v = std::get<int32>(value);
        printf("int32(%" PRId32 " or 0x%" PRIx32 ")", v, static_cast<uint32>(v));
    } else if (holds<int64>(value)) {
        printf("int64(%" PRId64 ")", std::get<int64>(value));
    } else if (holds<bool>(value)) {
        printf("bool(%s)", std::get<bool>(value) ? "true" : "false");
    } else if (holds<float>(value)) {
        printf("float(%.4f)", std::get<float>(value));
    } else if (holds<std::string>(value) && type != B_STRING_TYPE) {
        // Strings and raw data share std::string as storage, so the type code must tell them
        // apart, and this test must come before the plain string case.
        printf("data(%s, %zu bytes)", four_cc(type).c_str(), std::get<std::string>(value).size());
    } else if (holds<std::string>(value)) {
        printf("string(\"%s\", %zu bytes)", std::get<std::string>(value).c_str(),
               std::get<std::string>(value).size() + 1);
    } else if (holds<const void*>(value)) {
        printf("pointer(%p)", std::get<const void*>(value));
    } else if (holds<BRect>(value)) {
        BRect r = std::get<BRect>(value);
        printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)", r.left, r.top, r.right, r.bottom);
    } else if (holds<BPoint>(value)) {
        BPoint p = std::get<BPoint>(value);
        printf("BPoint(x:%.1f, y:%.1f)", p.x, p.y);
    } else if (holds<entry_ref>(value)) {
        const entry_ref& ref = std::get<entry_ref>(value);
        printf("entry_ref(directory=\"%s\", name=\"%s\")", ref.directory.c_str(), ref.name.c_str());
    } else if (holds<BMessenger>(value)) {
        printf("BMessenger(%s)", std::get<BMessenger>(value).IsValid() ? "valid" : "invalid");
    }
}

} // namespace

// Calls itself for nested messages, one level deeper each time. It ends without a newline, which
// the caller prints, so a nested block closes like any other value.
void BMessage::PrintFields(int indent) const
{
    printf("BMessage(%s) {\n", four_cc(what).c_str());
    if (fFields) {
        for (const Field& field : fFields->fields) {
            for (size_t i = 0; i < field.values.size(); i++) {
                // An empty string padded to a width gives the indentation: at indent 1, fields
                // start at column 8 and the closing brace at column 4.
                printf("%*s%s[%zu] = ", (indent + 1) * 4, "", field.name.c_str(), i);
                const FieldValue& value = field.values[i];
                if (holds<NestedMessage>(value))
                    std::get<NestedMessage>(value).message->PrintFields(indent + 1);
                else
                    print_value(field.type, value);
                printf("\n");
            }
        }
    }
    printf("%*s}", indent * 4, "");
}

void BMessage::PrintToStream() const
{
    PrintFields(0);
    printf("\n");
}
