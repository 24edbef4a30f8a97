/*
 * Implements BString on top of one std::string, fData, and turns C-style arguments into what
 * std::string accepts: null becomes "", and signed offsets and lengths are checked before they are
 * cast to size_t. Many overloads funnel into a few that do the work, such as Prepend() into
 * Insert(), and the stream operators into Append() or AppendFormat(). Text that passes through
 * String() as a C string ends at its first NUL, while assignment and the plain BString overload of
 * Append() take fData whole. Searches report B_ERROR, which callers here tell from an offset by
 * its being negative.
 */
#include "String.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{

// std::string and the C string functions don't accept null, so C string arguments pass through
// here first. The result is the caller's own pointer or a literal, so there is nothing to free.
const char* safe(const char* string)
{
    return string != nullptr ? string : "";
}

// strnlen() looks at no more than maxLength bytes, so the input needs no NUL if it is at least
// that long. The limit counts bytes and can split a multi-byte UTF-8 character.
size_t bounded_length(const char* string, int32 maxLength)
{
    if (string == nullptr || maxLength <= 0)
        return 0;
    return strnlen(string, size_t(maxLength));
}

// The strcmp() family promises only the sign of its result; this reduces it to exactly -1, 0 or 1.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Clamps a caller's (from, length) range to the string.
void clamp_range(size_t size, int32& from, int32& length)
{
    // A negative start uses up part of the length: from -2 with length 5 becomes from 0 with
    // length 3.
    if (from < 0) {
        length += from;
        from = 0;
    }
    // The start has to be limited before the subtraction below, or size - from would wrap around.
    if (size_t(from) > size)
        from = int32(size);
    if (length < 0)
        length = 0;
    // With size 10, from 8 and length 5, only 2 bytes are left, so length becomes 2. Comparing
    // against the remainder also avoids adding from and length, which could overflow int32.
    if (size_t(length) > size - size_t(from))
        length = int32(size - size_t(from));
}

// Tries each offset in turn, comparing without regard to case. The caller must have ruled out a
// null string and a negative fromOffset. An empty string matches at the first offset tried, or
// with last set, at the final one.
int32 find_ignoring_case(const std::string& data, const char* string, int32 fromOffset,
                         int32 beforeOffset, bool last)
{
    size_t needle = std::strlen(string);
    if (needle > data.size())
        return B_ERROR;
    int32 result = B_ERROR;
    // A match has to fit completely into data but only has to start before beforeOffset; it may
    // extend past it.
    for (size_t i = size_t(fromOffset); i + needle <= data.size() && int64(i) < beforeOffset; i++) {
        if (strncasecmp(data.c_str() + i, string, needle) == 0) {
            result = int32(i);
            // When the last match is wanted the scan goes on, and later hits overwrite earlier
            // ones.
            if (!last)
                break;
        }
    }
    return result;
}

} // namespace

BString::BString() = default;

BString::BString(const char* string) : fData(safe(string)) {}

BString::BString(const char* string, int32 maxLength)
    : fData(safe(string), bounded_length(string, maxLength))
{
}

BString::BString(const BString& other) = default;

BString::BString(BString&& other) noexcept : fData(std::move(other.fData))
{
    // A moved-from std::string is valid but its content is unspecified; clearing it makes the
    // source reliably empty.
    other.fData.clear();
}

BString::~BString() = default;

int32 BString::CountChars() const
{
    int32 count = 0;
    for (unsigned char c : fData) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
        // characters. "a" followed by 0xC3 0xA9 is 3 bytes but 2 characters. Malformed input is
        // not detected.
        if ((c & 0xC0) != 0x80)
            count++;
    }
    return count;
}

char BString::ByteAt(int32 index) const
{
    // The sign test must come first, because a negative index cast to size_t would become a huge
    // number.
    if (index < 0 || size_t(index) >= fData.size())
        return 0;
    return fData[size_t(index)];
}

BString& BString::operator=(const BString& other) = default;

BString& BString::operator=(BString&& other) noexcept
{
    // Without this test, assigning a string to itself would end with the clear() below and lose
    // the text.
    if (this != &other) {
        fData = std::move(other.fData);
        other.fData.clear();
    }
    return *this;
}

BString& BString::operator=(const char* string)
{
    return SetTo(string);
}

BString& BString::operator=(char c)
{
    // A NUL character gives an empty string, not a string of one zero byte.
    fData.assign(c != 0 ? 1 : 0, c);
    return *this;
}

BString& BString::SetTo(const char* string)
{
    // string may point into our own buffer.
    std::string copy(safe(string));
    fData.swap(copy);
    return *this;
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
    // Built aside before the swap because string may point into fData.
    std::string copy(safe(string), bounded_length(string, maxLength));
    fData.swap(copy);
    return *this;
}

BString& BString::SetTo(const BString& other)
{
    return *this = other;
}

BString& BString::SetTo(const BString& other, int32 maxLength)
{
    // Goes through the C string, so the copy ends at the first NUL even if maxLength is larger.
    return SetTo(other.String(), maxLength);
}

BString& BString::SetTo(char c, int32 count)
{
    // A NUL character or a count below 1 empties the string, whereas Append() with the same
    // arguments leaves it as it was.
    fData.assign(c != 0 && count > 0 ? size_t(count) : 0, c);
    return *this;
}

BString& BString::SetToFormat(const char* format, ...)
{
    // The old text is gone before the arguments are read, so they must not point into this string.
    // A null format leaves it empty.
    fData.clear();
    if (format == nullptr)
        return *this;
    va_list args;
    va_start(args, format);
    va_list again;
    // Formatting takes two passes and the first one uses up args, so the second needs its own
    // copy.
    va_copy(again, args);
    // With no buffer and size 0, vsnprintf() writes nothing and returns the length the full text
    // needs, without the NUL.
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative result means a formatting error; it is treated like empty output, and the string
    // stays empty.
    if (length > 0) {
        fData.resize(size_t(length));
        // The extra byte is for the NUL that vsnprintf() writes, which lands on the terminator
        // std::string already keeps after its last character.
        std::vsnprintf(fData.data(), size_t(length) + 1, format, again);
    }
    va_end(again);
    return *this;
}

BString& BString::AppendFormat(const char* format, ...)
{
    if (format == nullptr)
        return *this;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        size_t old = fData.size();
        // Growing may move the buffer between the two passes, so the arguments must not point into
        // this string. On a formatting error this step is skipped and the old text stays.
        fData.resize(old + size_t(length));
        std::vsnprintf(fData.data() + old, size_t(length) + 1, format, again);
    }
    va_end(again);
    return *this;
}

BString& BString::Adopt(BString& from)
{
    // Adopting from itself must do nothing, as the clear() below would otherwise empty the string.
    if (this != &from) {
        fData = std::move(from.fData);
        from.fData.clear();
    }
    return *this;
}

BString& BString::operator+=(const BString& other)
{
    return Append(other);
}

BString& BString::operator+=(const char* string)
{
    return Append(string);
}

BString& BString::operator+=(char c)
{
    return Append(c, 1);
}

BString& BString::Append(const BString& other)
{
    // Appends all bytes, including any after an embedded NUL; the overloads that take a C string
    // stop there.
    fData.append(other.fData);
    return *this;
}

BString& BString::Append(const BString& other, int32 maxLength)
{
    return Append(other.String(), maxLength);
}

BString& BString::Append(const char* string)
{
    fData.append(safe(string));
    return *this;
}

BString& BString::Append(const char* string, int32 maxLength)
{
    fData.append(safe(string), bounded_length(string, maxLength));
    return *this;
}

BString& BString::Append(char c, int32 count)
{
    if (c != 0 && count > 0)
        fData.append(size_t(count), c);
    return *this;
}

BString& BString::Prepend(const BString& other)
{
    return Insert(other, 0);
}

BString& BString::Prepend(const char* string)
{
    return Insert(string, 0);
}

BString& BString::Prepend(const char* string, int32 maxLength)
{
    return Insert(string, maxLength, 0);
}

BString& BString::Prepend(char c, int32 count)
{
    return Insert(c, count, 0);
}

BString& BString::Insert(const char* string, int32 position)
{
    // INT32_MAX stands for no limit, so the text is taken up to its NUL.
    return Insert(string, INT32_MAX, position);
}

BString& BString::Insert(const char* string, int32 maxLength, int32 position)
{
    // Inserting at Length() is allowed and appends. Any other position outside the string makes
    // the call do nothing; it is not clamped.
    if (position < 0 || size_t(position) > fData.size())
        return *this;
    // The copy keeps the source intact if it points into fData, whose bytes move during the
    // insertion.
    std::string copy(safe(string), bounded_length(string, maxLength));
    fData.insert(size_t(position), copy);
    return *this;
}

BString& BString::Insert(const BString& other, int32 position)
{
    return Insert(other.String(), position);
}

BString& BString::Insert(char c, int32 count, int32 position)
{
    if (c != 0 && count > 0 && position >= 0 && size_t(position) <= fData.size())
        fData.insert(size_t(position), size_t(count), c);
    return *this;
}

BString& BString::operator<<(const BString& other)
{
    return Append(other);
}

BString& BString::operator<<(const char* string)
{
    return Append(string);
}

BString& BString::operator<<(char c)
{
    return Append(c, 1);
}

BString& BString::operator<<(int value)
{
    return AppendFormat("%d", value);
}

BString& BString::operator<<(unsigned int value)
{
    return AppendFormat("%u", value);
}

BString& BString::operator<<(long value)
{
    return AppendFormat("%ld", value);
}

BString& BString::operator<<(unsigned long value)
{
    return AppendFormat("%lu", value);
}

BString& BString::operator<<(long long value)
{
    return AppendFormat("%lld", value);
}

BString& BString::operator<<(unsigned long long value)
{
    return AppendFormat("%llu", value);
}

BString& BString::operator<<(float value)
{
    // Two decimals are fixed here and for double: 3.14159 is appended as 3.14.
    return AppendFormat("%.2f", double(value));
}

BString& BString::operator<<(double value)
{
    return AppendFormat("%.2f", value);
}

BString& BString::Truncate(int32 newLength, bool)
{
    // A negative length empties the string. A length beyond the end changes nothing, so this never
    // pads.
    if (newLength < 0)
        newLength = 0;
    if (size_t(newLength) < fData.size())
        fData.resize(size_t(newLength));
    return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
    clamp_range(fData.size(), from, length);
    fData.erase(size_t(from), size_t(length));
    return *this;
}

BString& BString::RemoveFirst(const char* string)
{
    int32 at = FindFirst(string);
    // FindFirst() returns B_ERROR for a null string, so strlen() is reached only with a valid one.
    // RemoveLast() relies on the same.
    if (at >= 0)
        fData.erase(size_t(at), std::strlen(string));
    return *this;
}

BString& BString::RemoveLast(const char* string)
{
    int32 at = FindLast(string);
    if (at >= 0)
        fData.erase(size_t(at), std::strlen(string));
    return *this;
}

BString& BString::RemoveAll(const char* string)
{
    return ReplaceAll(string, "");
}

BString& BString::RemoveSet(const char* set)
{
    if (set == nullptr || *set == 0)
        return *this;
    std::string kept;
    kept.reserve(fData.size());
    for (char c : fData) {
        // strchr() also finds the terminating NUL of set, so zero bytes inside the string are
        // dropped too.
        if (std::strchr(set, c) == nullptr)
            kept.push_back(c);
    }
    fData.swap(kept);
    return *this;
}

BString& BString::MoveInto(BString& into, int32 from, int32 length)
{
    // Moving into itself changes nothing. Otherwise the result is a reference to into, not to this
    // string, which matters when calls are chained.
    if (&into == this)
        return *this;
    CopyInto(into, from, length);
    // CopyInto() clamps its own copies of from and length and leaves this string unchanged, so the
    // same arguments select the same bytes here.
    Remove(from, length);
    return into;
}

void BString::CopyInto(BString& into, int32 from, int32 length) const
{
    clamp_range(fData.size(), from, length);
    // The part is complete before into changes, so into may be this very string, which then keeps
    // only that part.
    std::string part = fData.substr(size_t(from), size_t(length));
    into.fData.swap(part);
}

void BString::CopyInto(char* into, int32 from, int32 length) const
{
    if (into == nullptr)
        return;
    // The caller's buffer must hold the clamped length, which is at most the length passed in when
    // that isn't negative.
    clamp_range(fData.size(), from, length);
    std::memcpy(into, fData.data() + from, size_t(length));
}

int BString::Compare(const BString& other) const
{
    return sign(std::strcmp(String(), other.String()));
}

int BString::Compare(const char* string) const
{
    return sign(std::strcmp(String(), safe(string)));
}

int BString::Compare(const BString& other, int32 length) const
{
    return Compare(other.String(), length);
}

int BString::Compare(const char* string, int32 length) const
{
    // Comparing no bytes counts as equal; a negative length must not reach the cast, where it
    // would become huge.
    if (length <= 0)
        return 0;
    return sign(std::strncmp(String(), safe(string), size_t(length)));
}

int BString::ICompare(const BString& other) const
{
    return ICompare(other.String());
}

int BString::ICompare(const char* string) const
{
    return sign(strcasecmp(String(), safe(string)));
}

int BString::ICompare(const char* string, int32 length) const
{
    if (length <= 0)
        return 0;
    return sign(strncasecmp(String(), safe(string), size_t(length)));
}

int32 BString::FindFirst(const BString& string, int32 fromOffset) const
{
    return FindFirst(string.String(), fromOffset);
}

int32 BString::FindFirst(const char* string, int32 fromOffset) const
{
    // An offset equal to the length is valid: an empty string is found there, and anything else
    // gives B_ERROR.
    if (string == nullptr || fromOffset < 0 || size_t(fromOffset) > fData.size())
        return B_ERROR;
    size_t at = fData.find(string, size_t(fromOffset));
    return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
    if (fromOffset < 0 || size_t(fromOffset) > fData.size())
        return B_ERROR;
    size_t at = fData.find(c, size_t(fromOffset));
    return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindLast(const BString& string, int32 beforeOffset) const
{
    return FindLast(string.String(), beforeOffset);
}

int32 BString::FindLast(const char* string, int32 beforeOffset) const
{
    if (string == nullptr || beforeOffset <= 0)
        return B_ERROR;
    size_t needle = std::strlen(string);
    if (needle > fData.size())
        return B_ERROR;
    // The last offset at which the whole needle still fits; the check above keeps the subtraction
    // from wrapping.
    size_t start = fData.size() - needle;
    // In "abcabc", "abc" fits last at 3. With beforeOffset 3 the search starts at 2 and goes back
    // to the match at 0.
    if (size_t(beforeOffset) <= start)
        start = size_t(beforeOffset) - 1;
    size_t at = fData.rfind(string, start);
    return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindLast(char c, int32 beforeOffset) const
{
    if (beforeOffset <= 0 || fData.empty())
        return B_ERROR;
    // fData.size() - 1 would wrap for an empty string, which is why that case has already
    // returned.
    size_t start = min_c(size_t(beforeOffset) - 1, fData.size() - 1);
    size_t at = fData.rfind(c, start);
    return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::IFindFirst(const char* string, int32 fromOffset) const
{
    if (string == nullptr || fromOffset < 0 || size_t(fromOffset) > fData.size())
        return B_ERROR;
    return find_ignoring_case(fData, string, fromOffset, INT32_MAX, false);
}

int32 BString::IFindLast(const char* string, int32 beforeOffset) const
{
    if (string == nullptr || beforeOffset <= 0)
        return B_ERROR;
    // Scans forward from 0 and keeps the latest hit, so it goes through the whole range even if
    // there is an early match.
    return find_ignoring_case(fData, string, 0, beforeOffset, true);
}

bool BString::StartsWith(const char* string) const
{
    size_t length = std::strlen(safe(string));
    // An empty or null prefix matches any string; EndsWith() treats its suffix the same way.
    return length <= fData.size() && fData.compare(0, length, safe(string)) == 0;
}

bool BString::EndsWith(const char* string) const
{
    size_t length = std::strlen(safe(string));
    // The length test has to come first, or the start offset would wrap when the suffix is longer
    // than the string.
    return length <= fData.size() &&
           fData.compare(fData.size() - length, length, safe(string)) == 0;
}

BString& BString::ReplaceFirst(char replaceThis, char withThis)
{
    int32 at = FindFirst(replaceThis);
    // A NUL replacement is ignored, since it would cut the text short for anyone reading it as a C
    // string.
    if (at >= 0 && withThis != 0)
        fData[size_t(at)] = withThis;
    return *this;
}

BString& BString::ReplaceLast(char replaceThis, char withThis)
{
    int32 at = FindLast(replaceThis);
    if (at >= 0 && withThis != 0)
        fData[size_t(at)] = withThis;
    return *this;
}

BString& BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
    if (withThis == 0 || fromOffset < 0)
        return *this;
    for (size_t i = size_t(fromOffset); i < fData.size(); i++) {
        if (fData[i] == replaceThis)
            fData[i] = withThis;
    }
    return *this;
}

BString& BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
    // An empty search string would match at offset 0 and turn the replacement into an insertion,
    // so it is refused.
    if (replaceThis == nullptr || *replaceThis == 0)
        return *this;
    int32 at = FindFirst(replaceThis);
    if (at >= 0)
        fData.replace(size_t(at), std::strlen(replaceThis), safe(withThis));
    return *this;
}

BString& BString::ReplaceLast(const char* replaceThis, const char* withThis)
{
    if (replaceThis == nullptr || *replaceThis == 0)
        return *this;
    int32 at = FindLast(replaceThis);
    if (at >= 0)
        fData.replace(size_t(at), std::strlen(replaceThis), safe(withThis));
    return *this;
}

BString& BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
    if (replaceThis == nullptr || *replaceThis == 0 || fromOffset < 0 ||
        size_t(fromOffset) > fData.size())
        return *this;
    // Copied once up front because withThis may point into fData, which the loop rewrites.
    std::string with(safe(withThis));
    size_t length = std::strlen(replaceThis);
    size_t at = fData.find(replaceThis, size_t(fromOffset));
    while (at != std::string::npos) {
        fData.replace(at, length, with);
        // Continues behind the inserted text, so replacing "a" with "aa" ends. Matches formed by a
        // replacement are left alone: "aab" with "ab" replaced by "b" gives "ab".
        at = fData.find(replaceThis, at + with.size());
    }
    return *this;
}

BString& BString::ToLower()
{
    // tolower() and its relatives require a value in unsigned char range, and char may be signed.
    // Working byte by byte, they don't convert multi-byte characters.
    for (char& c : fData)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

BString& BString::ToUpper()
{
    for (char& c : fData)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

BString& BString::Capitalize()
{
    // The rest of the text is lowered as well: "hELLO wORLD" becomes "Hello world".
    ToLower();
    if (!fData.empty())
        fData[0] = char(std::toupper(static_cast<unsigned char>(fData[0])));
    return *this;
}

BString& BString::Trim()
{
    size_t first = 0;
    while (first < fData.size() && std::isspace(static_cast<unsigned char>(fData[first])))
        first++;
    size_t last = fData.size();
    // Stopping at first keeps the length below from wrapping when the string is all white space;
    // the result is then empty.
    while (last > first && std::isspace(static_cast<unsigned char>(fData[last - 1])))
        last--;
    fData = fData.substr(first, last - first);
    return *this;
}

char* BString::LockBuffer(int32 maxLength)
{
    // Grows only, filling the new bytes with zeros, so the text still ends at its old NUL until
    // the caller writes more. Length() reports the grown size until UnlockBuffer() is called.
    if (maxLength > 0 && size_t(maxLength) > fData.size())
        fData.resize(size_t(maxLength));
    return fData.data();
}

BString& BString::UnlockBuffer(int32 length)
{
    // The first NUL limits the result even if a length is given: after writing "abc" and its NUL,
    // UnlockBuffer(8) leaves 3 bytes.
    size_t end = std::strlen(fData.c_str());
    if (length >= 0 && size_t(length) < end)
        end = size_t(length);
    fData.resize(end);
    return *this;
}

bool operator==(const char* string, const BString& other)
{
    return other == string;
}

bool operator!=(const char* string, const BString& other)
{
    return other != string;
}

bool operator<(const char* string, const BString& other)
{
    return other > string;
}

bool operator>(const char* string, const BString& other)
{
    return other < string;
}

int Compare(const BString& a, const BString& b)
{
    return a.Compare(b);
}

int ICompare(const BString& a, const BString& b)
{
    return a.ICompare(b);
}
