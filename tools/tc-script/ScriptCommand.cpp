/*
 * Turns command words into one scripting message and a reply back into lines of text.
 * parse_request reads left to right: the command sets the message's what, the property and each
 * "of" step add a specifier, and for a set the words after "to" go through add_value into "data".
 * format_reply goes the other way and lets the fields of the reply decide between a listing of
 * suites and a plain list of results. The functions share no state; on a false return from
 * parse_request the request may already be partly filled.
 */
#include "ScriptCommand.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <AppDefs.h>
#include <Entry.h>

namespace tcscript
{

namespace
{

// These words end a specifier, so parse_request asks here before taking a word as a property or a
// pick. Values are not tested: "set Title to of" sets the string "of".
bool keyword(const std::string& word)
{
    return word == "of" || word == "to";
}

bool starts_with(const std::string& word, const char* prefix, std::string* rest)
{
    const std::string p(prefix);
    // compare stops at the end of word, so a word shorter than the prefix simply differs.
    if (word.compare(0, p.size(), p) != 0)
        return false;
    *rest = word.substr(p.size());
    return true;
}

// The whole word must be used up: "12" passes, "12px" and "1.5" stop early, and errno catches what
// 64 bits cannot hold. value is written only on success, so a caller can go on to try another
// reading.
bool whole_number(const std::string& word, int64* value)
{
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long long parsed = strtoll(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || end == word.c_str())
        return false;
    *value = parsed;
    return true;
}

bool real_number(const std::string& word, float* value)
{
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    float parsed = strtof(word.c_str(), &end);
    // strtof also reads "inf" and "nan"; refused here, they end up as strings in add_value.
    if (errno != 0 || *end != '\0' || end == word.c_str() || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// "rect(1, 2, 3, 4)" and "point(1,2)": `count` numbers inside the parentheses.
bool numbers_in(const std::string& word, const char* name, size_t count, float* values)
{
    std::string inside;
    // The size test comes before front and back, which must not be called on the empty rest that a
    // bare "rect" leaves.
    if (!starts_with(word, name, &inside) || inside.size() < 2 || inside.front() != '(' ||
        inside.back() != ')')
        return false;
    inside = inside.substr(1, inside.size() - 2);
    size_t start = 0;
    for (size_t i = 0; i < count; i++) {
        size_t comma = inside.find(',', start);
        // A comma must follow each number but the last. With count 4, rounds 0 to 2 need one and
        // round 3 must find none, so three or five numbers are refused.
        if ((comma == std::string::npos) != (i == count - 1))
            return false;
        std::string part =
            inside.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        part.erase(0, part.find_first_not_of(' '));
        // For a part of spaces alone the erase above leaves nothing, and npos + 1 wraps to 0 here;
        // real_number then refuses the empty part.
        part.erase(part.find_last_not_of(' ') + 1);
        if (!real_number(part, &values[i]))
            return false;
        start = comma + 1;
    }
    return true;
}

bool add_typed(const std::string& type, const std::string& text, BMessage* message,
               const char* field, std::string* error)
{
    int64 whole = 0;
    float real = 0;
    // Starts as a failure, so text that does not parse, or is out of range, reaches the "is not"
    // message without a branch of its own.
    status_t status = B_BAD_VALUE;
    if (type == "string") {
        status = message->AddString(field, text.c_str());
    } else if (type == "int32") {
        // The range is checked on the 64-bit value before narrowing: "int32:3000000000" is
        // refused, not wrapped.
        if (whole_number(text, &whole) && whole >= std::numeric_limits<int32>::min() &&
            whole <= std::numeric_limits<int32>::max())
            status = message->AddInt32(field, int32(whole));
    } else if (type == "int64") {
        if (whole_number(text, &whole))
            status = message->AddInt64(field, whole);
    } else if (type == "float") {
        if (real_number(text, &real))
            status = message->AddFloat(field, real);
    } else if (type == "bool") {
        if (text == "true" || text == "false")
            status = message->AddBool(field, text == "true");
    }
    // A message field holds values of one type. Adding a float where an int32 already stands fails
    // with B_BAD_TYPE, although the text itself was good, so it gets its own message.
    if (status == B_BAD_TYPE) {
        *error = "the values of one set are all of one type";
        return false;
    }
    if (status != B_OK) {
        *error = "\"" + text + "\" is not " + (type[0] == 'i' ? "an " : "a ") + type;
        return false;
    }
    return true;
}

// The reverse of the choice in parse_request, used for the listing of suites.
const char* command_word(uint32 what)
{
    switch (what) {
    case B_GET_PROPERTY:
        return "get";
    case B_SET_PROPERTY:
        return "set";
    case B_COUNT_PROPERTIES:
        return "count";
    default:
        return "?";
    }
}

const char* form_words(int32 form)
{
    switch (form) {
    case B_DIRECT_SPECIFIER:
        return "itself";
    case B_INDEX_SPECIFIER:
        return "by place";
    case B_REVERSE_INDEX_SPECIFIER:
        return "by place from the end";
    case B_NAME_SPECIFIER:
        return "by name";
    default:
        return "?";
    }
}

std::string number(float value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 0.5 prints as "0.5", 1234567 as
    // "1.23457e+06".
    snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

std::string format_value(const BMessage& reply, type_code type, int32 index)
{
    switch (type) {
    case B_INT32_TYPE: {
        int32 v = 0;
        reply.FindInt32("result", index, &v);
        return std::to_string(v);
    }
    case B_INT64_TYPE: {
        int64 v = 0;
        reply.FindInt64("result", index, &v);
        return std::to_string(v);
    }
    case B_BOOL_TYPE: {
        bool v = false;
        reply.FindBool("result", index, &v);
        return v ? "true" : "false";
    }
    case B_FLOAT_TYPE: {
        float v = 0;
        reply.FindFloat("result", index, &v);
        return number(v);
    }
    case B_STRING_TYPE: {
        // Not null, because the return value is built as a std::string from this pointer even if
        // nothing is found.
        const char* v = "";
        reply.FindString("result", index, &v);
        return v;
    }
    case B_RECT_TYPE: {
        BRect r;
        reply.FindRect("result", index, &r);
        // Written without spaces in the form numbers_in reads, so the output can be given back to
        // set as one argument.
        return "rect(" + number(r.left) + "," + number(r.top) + "," + number(r.right) + "," +
               number(r.bottom) + ")";
    }
    case B_POINT_TYPE: {
        BPoint p;
        reply.FindPoint("result", index, &p);
        return "point(" + number(p.x) + "," + number(p.y) + ")";
    }
    case B_REF_TYPE: {
        entry_ref ref;
        reply.FindRef("result", index, &ref);
        return ref.Path();
    }
    default:
        return "(a value of a type tc-script does not show)";
    }
}

// "properties" is one flat list for all suites, and each entry names its owner in "suite". The
// list is therefore walked again for each suite, and an entry whose owner is not in "suites" is
// not shown.
std::string format_suites(const BMessage& reply)
{
    std::string text;
    const char* suite = nullptr;
    for (int32 s = 0; reply.FindString("suites", s, &suite) == B_OK; s++) {
        text += std::string(suite) + "\n";
        BMessage property;
        for (int32 p = 0; reply.FindMessage("properties", p, &property) == B_OK; p++) {
            // Set anew for each property, so a missing name or usage prints as nothing.
            const char* owner = "";
            const char* name = "";
            const char* usage = "";
            property.FindString("suite", &owner);
            if (std::string(owner) != suite)
                continue;
            property.FindString("name", &name);
            property.FindString("usage", &usage);
            std::string commands;
            int32 value = 0;
            for (int32 c = 0; property.FindInt32("commands", c, &value) == B_OK; c++)
                commands += std::string(commands.empty() ? "" : ",") + command_word(uint32(value));
            std::string forms;
            for (int32 f = 0; property.FindInt32("specifiers", f, &value) == B_OK; f++)
                forms += std::string(forms.empty() ? "" : ", ") + form_words(value);
            // A property without commands shows "of" in their place. One with get and set and a
            // direct specifier starts "Title  get,set  itself".
            text += "    " + std::string(name) + "  " +
                    (commands.empty() ? std::string("of") : commands) + "  " + forms + "  " +
                    usage + "\n";
        }
    }
    return text;
}

} // namespace

bool add_value(const std::string& word, BMessage* message, const char* field, std::string* error)
{
    // A type prefix is final: "int32:abc" is an error and does not fall back to a string.
    for (const char* type : {"string", "int32", "int64", "float", "bool"}) {
        std::string rest;
        if (starts_with(word, (std::string(type) + ":").c_str(), &rest))
            return add_typed(type, rest, message, field, error);
    }
    int64 whole = 0;
    float real = 0;
    float numbers[4];
    status_t status;
    // The order matters, since strtof would also read a whole number. "5" becomes an int32,
    // "3000000000" an int64, "5.0" a float; 99999999999999999999 is too large for int64 and so
    // becomes a float too.
    if (word == "true" || word == "false")
        status = message->AddBool(field, word == "true");
    else if (whole_number(word, &whole))
        status =
            whole >= std::numeric_limits<int32>::min() && whole <= std::numeric_limits<int32>::max()
                ? message->AddInt32(field, int32(whole))
                : message->AddInt64(field, whole);
    else if (real_number(word, &real))
        status = message->AddFloat(field, real);
    else if (numbers_in(word, "rect", 4, numbers))
        status = message->AddRect(field, BRect(numbers[0], numbers[1], numbers[2], numbers[3]));
    else if (numbers_in(word, "point", 2, numbers))
        status = message->AddPoint(field, BPoint(numbers[0], numbers[1]));
    else
        status = message->AddString(field, word.c_str());
    // Each word fits some type, at worst a string, so a failed add is put down to a mix: in "1
    // 2.5" the field is int32 when the float arrives.
    if (status != B_OK) {
        *error = "the values of one set are all of one type";
        return false;
    }
    return true;
}

// Specifiers form a stack whose last added is resolved first. The words run from the inside out,
// so "Value of View alpha of Window Main" leaves Window on top, where the program starts.
bool parse_request(const std::vector<std::string>& words, BMessage* request, std::string* error)
{
    if (words.empty()) {
        *error = "say what to do: get, set, count or suites";
        return false;
    }
    const std::string& command = words[0];
    if (command == "get")
        request->what = B_GET_PROPERTY;
    else if (command == "set")
        request->what = B_SET_PROPERTY;
    else if (command == "count")
        request->what = B_COUNT_PROPERTIES;
    else if (command == "suites")
        request->what = B_GET_SUPPORTED_SUITES;
    else {
        *error = "\"" + command + "\" is not a command: get, set, count or suites";
        return false;
    }
    size_t i = 1;
    // suites asks the handler itself, so it has no property and goes straight to the "of" steps.
    if (request->what != B_GET_SUPPORTED_SUITES) {
        if (i >= words.size() || keyword(words[i])) {
            *error = "name the property to " + command;
            return false;
        }
        request->AddSpecifier(words[i++].c_str());
    }
    while (i < words.size() && words[i] == "of") {
        if (++i >= words.size() || keyword(words[i])) {
            *error = "name a property after \"of\"";
            return false;
        }
        const std::string property = words[i++];
        // Nothing picks among several here, so the property itself is meant.
        if (i >= words.size() || keyword(words[i])) {
            request->AddSpecifier(property.c_str());
            continue;
        }
        const std::string& pick = words[i++];
        std::string name;
        int64 place = 0;
        // Tested before the numbers, so "name:12" is the name "12" and not place 12.
        if (starts_with(pick, "name:", &name)) {
            request->AddSpecifier(property.c_str(), name.c_str());
        } else if (whole_number(pick, &place) && place >= 0 &&
                   place <= std::numeric_limits<int32>::max()) {
            request->AddSpecifier(property.c_str(), int32(place));
        } else if (whole_number(pick, &place) && place < 0 &&
                   place >= -int64(std::numeric_limits<int32>::max())) {
            // The distance from the end is sent as a positive number: -1 becomes index 1. The
            // lower bound is -2147483647 because the negated int32 minimum would not fit.
            BMessage fromEnd(B_REVERSE_INDEX_SPECIFIER);
            fromEnd.AddString("property", property.c_str());
            fromEnd.AddInt32("index", int32(-place));
            request->AddSpecifier(&fromEnd);
        } else if (whole_number(pick, &place)) {
            *error = "no " + property + " is that far: " + pick;
            return false;
        } else {
            request->AddSpecifier(property.c_str(), pick.c_str());
        }
    }
    if (request->what == B_SET_PROPERTY) {
        if (i >= words.size() || words[i] != "to") {
            *error = "say what to set it to: ... to VALUE";
            return false;
        }
        if (++i >= words.size()) {
            *error = "give a value after \"to\"";
            return false;
        }
        // Takes all the remaining words, each adding one more value to the same "data" field.
        for (; i < words.size(); i++)
            if (!add_value(words[i], request, "data", error))
                return false;
    }
    // Catches words the grammar left over: "get Title to x" stops at "to".
    if (i < words.size()) {
        *error = "\"" + words[i] + "\" is not where it should be; try --help";
        return false;
    }
    return true;
}

std::string format_reply(const BMessage& reply)
{
    if (reply.HasField("suites", B_STRING_TYPE))
        return format_suites(reply);
    type_code type = 0;
    int32 count = 0;
    // One type and one count describe the whole field, so each index is formatted the same way.
    if (reply.GetInfo("result", &type, &count) != B_OK)
        return std::string();
    std::string text;
    for (int32 i = 0; i < count; i++)
        text += format_value(reply, type, i) + "\n";
    return text;
}

} // namespace tcscript
