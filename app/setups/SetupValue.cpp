/*
 * Converts between message fields and the one-member JSON values of a set-up file. setup_value_of
 * goes from message to JSON through value_at, which hands a nested message to message_value, which
 * calls value_at again for its fields. add_setup_value goes the other way through add_value, which
 * calls itself for nested messages. Both directions take the set-up's folder: a file is stored
 * with its full path and its path relative to that folder, so it can be found again after the two
 * have moved together.
 */
#include "SetupValue.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include <Entry.h>

using nlohmann::ordered_json;

namespace
{

// Bounds the recursion into nested messages in both directions.
constexpr int32 kMaxMessageDepth = 8;

bool exists(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::string relative_to(const std::string& path, const std::string& folder)
{
    // Works on the text of the paths alone, without touching the disk. Seen from /shows,
    // /shows/clips/a.mov gives clips/a.mov and /media/b.mov gives ../media/b.mov.
    if (folder.empty() || path.empty() || path[0] != '/')
        return "";
    return std::filesystem::path(path).lexically_relative(folder).generic_string();
}

std::string located(const ordered_json& file, const std::string& folder)
{
    const std::string given = file.value("path", "");
    const std::string relative = file.value("relative", "");
    // The given path wins if something is there, or if there is nothing to build another from.
    // Otherwise, with /old/a.mov gone and the set-up now in /new, the relative a.mov gives
    // /new/a.mov.
    if (exists(given) || relative.empty() || folder.empty())
        return given;
    const std::string moved =
        (std::filesystem::path(folder) / relative).lexically_normal().generic_string();
    // When neither place has the file, the given path is kept, so the reference still names where
    // it was; the moved one is used then only if no path was given.
    return exists(moved) || given.empty() ? moved : given;
}

bool value_at(const BMessage& message, const char* field, type_code type, int32 index,
              const std::string& folder, int32 depth, ordered_json* value);

bool message_value(const BMessage& message, const std::string& folder, int32 depth,
                   ordered_json* value)
{
    if (depth > kMaxMessageDepth)
        return false;
    ordered_json fields = ordered_json::array();
    const char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    // GetInfo walks the fields by index until it fails, which ends the loop. One value that cannot
    // be kept fails the whole message, not just its field.
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        ordered_json values = ordered_json::array();
        for (int32 k = 0; k < count; k++) {
            ordered_json one;
            if (!value_at(message, name, type, k, folder, depth + 1, &one))
                return false;
            values.push_back(std::move(one));
        }
        fields.push_back({{"name", name}, {"values", std::move(values)}});
    }
    *value = {{"message", std::move(fields)}};
    return true;
}

bool value_at(const BMessage& message, const char* field, type_code type, int32 index,
              const std::string& folder, int32 depth, ordered_json* value)
{
    // The double braces in these cases make an object of one member: {{"int32", 5}} becomes
    // {"int32": 5}.
    switch (type) {
    case B_INT32_TYPE: {
        int32 number;
        message.FindInt32(field, index, &number);
        *value = {{"int32", number}};
        return true;
    }
    case B_INT64_TYPE: {
        int64 number;
        message.FindInt64(field, index, &number);
        *value = {{"int64", number}};
        return true;
    }
    case B_FLOAT_TYPE: {
        float number;
        message.FindFloat(field, index, &number);
        // JSON has no number for infinity or NaN.
        if (!std::isfinite(number))
            return false;
        *value = {{"float", number}};
        return true;
    }
    case B_BOOL_TYPE: {
        bool truth;
        message.FindBool(field, index, &truth);
        *value = {{"bool", truth}};
        return true;
    }
    case B_STRING_TYPE: {
        const char* text = nullptr;
        message.FindString(field, index, &text);
        *value = {{"string", text != nullptr ? text : ""}};
        return true;
    }
    case B_REF_TYPE: {
        entry_ref ref;
        message.FindRef(field, index, &ref);
        const std::string path = ref.Path();
        *value = {{"file", {{"path", path}, {"relative", relative_to(path, folder)}}}};
        return true;
    }
    case B_MESSAGE_TYPE: {
        BMessage inner;
        message.FindMessage(field, index, &inner);
        return message_value(inner, folder, depth, value);
    }
    default:
        return false;
    }
}

bool add_value(const ordered_json& value, const std::string& folder, BMessage* message,
               const char* field, int32 depth, std::string* why)
{
    // Exactly one member is required, as its key is the type and only the first member is read
    // below.
    if (!value.is_object() || value.size() != 1) {
        *why = "it is not a value";
        return false;
    }
    const std::string& type = value.begin().key();
    const ordered_json& content = value.begin().value();
    if (type == "int32" && content.is_number_integer()) {
        const int64_t number = content.get<int64_t>();
        // A number outside the range, such as 3000000000, falls through to the general reason at
        // the end instead of being cut down.
        if (number >= INT32_MIN && number <= INT32_MAX)
            return message->AddInt32(field, int32(number)) == B_OK;
    } else if (type == "int64" && content.is_number_integer()) {
        return message->AddInt64(field, content.get<int64_t>()) == B_OK;
    } else if (type == "float" && content.is_number()) {
        const double number = content.get<double>();
        // The bound lies just under the largest float, so the cast cannot overflow. Whole numbers
        // are taken too: {"float": 1} is read as 1.0.
        if (std::isfinite(number) && std::fabs(number) <= 3.4e38)
            return message->AddFloat(field, float(number)) == B_OK;
    } else if (type == "bool" && content.is_boolean()) {
        return message->AddBool(field, content.get<bool>()) == B_OK;
    } else if (type == "string" && content.is_string()) {
        return message->AddString(field, content.get_ref<const std::string&>().c_str()) == B_OK;
    } else if (type == "file" && content.is_object()) {
        const ordered_json* path = content.contains("path") ? &content["path"] : nullptr;
        const ordered_json* relative =
            content.contains("relative") ? &content["relative"] : nullptr;
        // located reads both members as strings and would throw on another type, so the types are
        // checked first. Either may be missing; with both missing the place comes out empty and is
        // refused.
        if ((path == nullptr || path->is_string()) &&
            (relative == nullptr || relative->is_string())) {
            const std::string where = located(content, folder);
            if (where.empty()) {
                *why = "it names no file";
                return false;
            }
            std::error_code error;
            const std::filesystem::path full =
                std::filesystem::absolute(where, error).lexically_normal();
            // The reference is built from a folder and a name, so a path without a last part, such
            // as /shows/, is refused.
            if (error || !full.has_filename()) {
                *why = "it names no file";
                return false;
            }
            entry_ref ref(full.parent_path().c_str(), full.filename().c_str());
            return message->AddRef(field, &ref) == B_OK;
        }
    } else if (type == "message" && content.is_array()) {
        if (depth >= kMaxMessageDepth) {
            *why = "it nests too deep";
            return false;
        }
        // Fields gather here and join the outer message only after the last one has been read. A
        // field with an empty list of values adds nothing.
        BMessage inner;
        for (const ordered_json& entry : content) {
            if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
                !entry.contains("values") || !entry["values"].is_array()) {
                *why = "a field of it is not one";
                return false;
            }
            const std::string& name = entry["name"].get_ref<const std::string&>();
            for (const ordered_json& one : entry["values"])
                if (!add_value(one, folder, &inner, name.c_str(), depth + 1, why))
                    return false;
        }
        return message->AddMessage(field, &inner) == B_OK;
    }
    if (why->empty())
        *why = "its value is not one this version reads";
    return false;
}

} // namespace

bool setup_value_of(const BMessage& message, const char* field, const std::string& setupFolder,
                    ordered_json* value)
{
    type_code type = 0;
    int32 count = 0;
    if (message.GetInfo(field, &type, &count) != B_OK || count < 1)
        return false;
    return value_at(message, field, type, 0, setupFolder, 0, value);
}

bool add_setup_value(const ordered_json& value, const std::string& setupFolder, BMessage* message,
                     const char* field, std::string* why)
{
    // Cleared first because add_value gives its general reason only when none is there yet.
    why->clear();
    if (add_value(value, setupFolder, message, field, 0, why))
        return true;
    // Still empty when an Add call on the message failed, as add_value returns that result without
    // a reason.
    if (why->empty())
        *why = "its value is not one this version reads";
    return false;
}
