/*
 * Declares a string class that pairs each C string operation with a BString one, so callers can
 * mix the two freely. Simple accessors and the comparison operators are inline; the operators
 * build on Compare(), except for equality between two BStrings, which looks at fData directly.
 * Lengths and offsets are int32 byte counts, not characters. Direct writing goes through
 * LockBuffer() and has to be finished with UnlockBuffer(), which sets the length again.
 */
#pragma once
// A NUL-terminated byte string that owns its buffer. Null arguments count as
// the empty string; offsets and lengths outside the string are clamped.

#include <string>

#include "SupportDefs.h"

class BString
{
public:
    BString();
    // Not explicit, so a C string converts by itself wherever a BString is expected, at the cost
    // of a copy.
    BString(const char* string);
    // Takes at most maxLength bytes and stops earlier at a NUL; a limit of 0 or less gives an
    // empty string.
    BString(const char* string, int32 maxLength);
    BString(const BString& other);
    // Leaves the source empty and usable.
    BString(BString&& other) noexcept;
    ~BString();

    // The pointer belongs to the string and must not be used after the string is changed or
    // destroyed.
    const char* String() const { return fData.c_str(); }
    // Counts bytes, including embedded NULs, so it can exceed what strlen() finds in String().
    int32 Length() const { return int32(fData.size()); }
    // Number of UTF-8 characters.
    int32 CountChars() const;
    bool IsEmpty() const { return fData.empty(); }
    // Gives 0 for an index outside the string, so a loop over text without embedded NULs may
    // simply run until it reads 0.
    char ByteAt(int32 index) const;
    char operator[](int32 index) const { return ByteAt(index); }

    BString& operator=(const BString& other);
    BString& operator=(BString&& other) noexcept;
    BString& operator=(const char* string);
    BString& operator=(char c);

    BString& SetTo(const char* string);
    BString& SetTo(const char* string, int32 maxLength);
    BString& SetTo(const BString& other);
    BString& SetTo(const BString& other, int32 maxLength);
    BString& SetTo(char c, int32 count);
    // The attribute lets the compiler check arguments against the format. The hidden this counts
    // as argument 1, so the format is 2 and its values start at 3.
    BString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Takes over the text of from and leaves it empty, where SetTo() would copy.
    BString& Adopt(BString& from);

    BString& operator+=(const BString& other);
    BString& operator+=(const char* string);
    BString& operator+=(char c);
    BString& Append(const BString& other);
    BString& Append(const BString& other, int32 maxLength);
    BString& Append(const char* string);
    BString& Append(const char* string, int32 maxLength);
    // A NUL character or a count below 1 adds nothing; this also holds for Prepend() and Insert().
    BString& Append(char c, int32 count);
    BString& AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    BString& Prepend(const BString& other);
    BString& Prepend(const char* string);
    BString& Prepend(const char* string, int32 maxLength);
    BString& Prepend(char c, int32 count);
    // Positions run from 0 to Length(); with any other the string stays unchanged.
    BString& Insert(const char* string, int32 position);
    BString& Insert(const char* string, int32 maxLength, int32 position);
    BString& Insert(const BString& other, int32 position);
    BString& Insert(char c, int32 count, int32 position);

    BString& operator<<(const BString& other);
    BString& operator<<(const char* string);
    BString& operator<<(char c);
    BString& operator<<(int value);
    BString& operator<<(unsigned int value);
    BString& operator<<(long value);
    BString& operator<<(unsigned long value);
    BString& operator<<(long long value);
    BString& operator<<(unsigned long long value);
    BString& operator<<(float value);
    BString& operator<<(double value);

    BString& Truncate(int32 newLength, bool lazy = true);
    BString& Remove(int32 from, int32 length);
    BString& RemoveFirst(const char* string);
    BString& RemoveLast(const char* string);
    BString& RemoveAll(const char* string);
    // Removes every byte that occurs in set.
    BString& RemoveSet(const char* set);
    // Moves or copies [from, from + length) into the other string.
    BString& MoveInto(BString& into, int32 from, int32 length);
    // Replaces the old content of into; it doesn't append.
    void CopyInto(BString& into, int32 from, int32 length) const;
    // Writes the bytes without a terminating NUL, like the platform always did.
    void CopyInto(char* into, int32 from, int32 length) const;

    // The result is exactly -1, 0 or 1. Comparison goes by bytes and ends at the first NUL.
    int Compare(const BString& other) const;
    int Compare(const char* string) const;
    int Compare(const BString& other, int32 length) const;
    // Looks at no more than length bytes, so "abcd" and "abxy" are equal for length 2.
    int Compare(const char* string, int32 length) const;
    int ICompare(const BString& other) const;
    int ICompare(const char* string) const;
    int ICompare(const char* string, int32 length) const;

    // Compares length and all bytes, even those after an embedded NUL, where Compare() stops. For
    // strings without such NULs the two agree.
    bool operator==(const BString& other) const { return fData == other.fData; }
    bool operator!=(const BString& other) const { return fData != other.fData; }
    bool operator<(const BString& other) const { return Compare(other) < 0; }
    bool operator<=(const BString& other) const { return Compare(other) <= 0; }
    bool operator>(const BString& other) const { return Compare(other) > 0; }
    bool operator>=(const BString& other) const { return Compare(other) >= 0; }
    // Null compares like "", so an empty string equals a null pointer.
    bool operator==(const char* string) const { return Compare(string) == 0; }
    bool operator!=(const char* string) const { return Compare(string) != 0; }
    bool operator<(const char* string) const { return Compare(string) < 0; }
    bool operator<=(const char* string) const { return Compare(string) <= 0; }
    bool operator>(const char* string) const { return Compare(string) > 0; }
    bool operator>=(const char* string) const { return Compare(string) >= 0; }

    // Offsets of the match, or B_ERROR when there is none.
    int32 FindFirst(const BString& string, int32 fromOffset = 0) const;
    // Both the start and the result count from the beginning of the string, so to find the next
    // match pass the last result plus 1.
    int32 FindFirst(const char* string, int32 fromOffset = 0) const;
    int32 FindFirst(char c, int32 fromOffset = 0) const;
    // Finds the last match that starts before beforeOffset (default: anywhere).
    int32 FindLast(const BString& string, int32 beforeOffset = INT32_MAX) const;
    int32 FindLast(const char* string, int32 beforeOffset = INT32_MAX) const;
    int32 FindLast(char c, int32 beforeOffset = INT32_MAX) const;
    int32 IFindFirst(const char* string, int32 fromOffset = 0) const;
    // The IFind methods ignore case as strncasecmp() does, byte by byte.
    int32 IFindLast(const char* string, int32 beforeOffset = INT32_MAX) const;
    bool StartsWith(const char* string) const;
    bool EndsWith(const char* string) const;

    // For the three char versions, a NUL as withThis leaves the string unchanged.
    BString& ReplaceFirst(char replaceThis, char withThis);
    BString& ReplaceLast(char replaceThis, char withThis);
    BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
    // A null or empty replaceThis changes nothing, while a null or empty withThis deletes the
    // match.
    BString& ReplaceFirst(const char* replaceThis, const char* withThis);
    BString& ReplaceLast(const char* replaceThis, const char* withThis);
    BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);

    BString& ToLower();
    BString& ToUpper();
    BString& Capitalize();
    // Removes white space at both ends.
    BString& Trim();

    // Direct access to at least maxLength bytes plus a NUL; UnlockBuffer with
    // -1 takes the length up to the first NUL.
    char* LockBuffer(int32 maxLength);
    BString& UnlockBuffer(int32 length = -1);

private:
    // The only state. Its size is the string's length, except between LockBuffer() and
    // UnlockBuffer(), when it may include unused room.
    std::string fData;
};

// These serve expressions with the C string on the left and swap the sides: "a" < b is evaluated
// as b > "a".
bool operator==(const char* string, const BString& other);
bool operator!=(const char* string, const BString& other);
bool operator<(const char* string, const BString& other);
bool operator>(const char* string, const BString& other);
int Compare(const BString& a, const BString& b);
int ICompare(const BString& a, const BString& b);
