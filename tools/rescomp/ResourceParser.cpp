/*
 * Reads resource text into typed, numbered blocks of bytes and writes such blocks out again as C++
 * source. A Parser goes through the input once: Run() picks a method by the first word of a line,
 * and the icon and data methods then read on through the same stream to their closing "end". The
 * first error stops it and is reported with file and line. check_unique() and generate_source()
 * work on the finished list, which may come from several files; the first relies on the
 * "file:line" origin that the parser gives each resource.
 */
#include "ResourceParser.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

namespace rescomp
{

namespace
{

// The error messages in ParseIcon() spell out 32, so they have to change along with this.
const int kIconSize = 32;
const uint32_t kStringType = 0x43535452; // 'CSTR'
const uint32_t kIconType = 0x49434f4e;   // 'ICON'

// Gives -1 for anything that is not a hex digit; callers test for that before they combine two
// digits.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Counting the carriage return as a space lets files with Windows line ends parse like the others;
// getline() has already removed the newline.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Cuts the line at the first # outside double quotes. Inside them a backslash skips the next
// character, so \" does not end the quoted part: "a\"#b" # note keeps everything before the second
// #.
std::string strip_comment(const std::string& line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        if (quoted && c == '\\') {
            i++;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '#' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::string without_spaces(const std::string& text)
{
    std::string result;
    for (char c : text) {
        if (!is_space(c))
            result.push_back(c);
    }
    return result;
}

// Keeps pointers to the caller's list and error, which must outlive it. The stream and fLine move
// forward together, and resources added before an error stay in the list.
class Parser
{
public:
    Parser(const std::string& text, const std::string& file, std::vector<Resource>* out,
           ParseError* error)
        : fInput(text), fFile(file), fOut(out), fError(error)
    {
    }

    bool Run()
    {
        std::string line;
        while (NextLine(&line)) {
            std::string keyword;
            size_t at = 0;
            // No word means a blank line or one with nothing but a comment.
            if (!Word(line, &at, &keyword))
                continue;
            bool ok;
            if (keyword == "string")
                ok = ParseString(line, at);
            else if (keyword == "icon")
                ok = ParseIcon(line, at);
            else if (keyword == "data")
                ok = ParseData(line, at);
            else
                ok = Fail("unknown item \"" + keyword + "\"");
            if (!ok)
                return false;
        }
        return true;
    }

private:
    bool NextLine(std::string* line)
    {
        if (!std::getline(fInput, *line))
            return false;
        // Blank and comment lines count too, so that the number matches what an editor shows.
        fLine++;
        *line = strip_comment(*line);
        return true;
    }

    // Returns false in every case, so that callers can report and leave in one statement.
    bool Fail(const std::string& message)
    {
        fError->file = fFile;
        fError->line = fLine;
        fError->message = message;
        return false;
    }

    static void SkipSpaces(const std::string& line, size_t* at)
    {
        while (*at < line.size() && is_space(line[*at]))
            (*at)++;
    }

    static bool Word(const std::string& line, size_t* at, std::string* word)
    {
        SkipSpaces(line, at);
        size_t start = *at;
        while (*at < line.size() && !is_space(line[*at]))
            (*at)++;
        *word = line.substr(start, *at - start);
        return !word->empty();
    }

    // `at` is a copy, so looking past the spaces does not move the caller's position.
    bool AtEnd(const std::string& line, size_t at)
    {
        SkipSpaces(line, &at);
        return at == line.size() || Fail("unexpected text after the item");
    }

    bool Id(const std::string& line, size_t* at, int32_t* id)
    {
        std::string word;
        if (!Word(line, at, &word))
            return Fail("missing resource id");
        // strtoll() sets errno on overflow but does not clear it on success, so an old value would
        // look like an error.
        errno = 0;
        char* end = nullptr;
        long long value = std::strtoll(word.c_str(), &end, 10);
        // A leftover character rejects both "12a" and "abc", where `end` stays on the first
        // letter; the range test then keeps the id within 32 bits.
        if (*end != 0 || errno != 0 || value < INT32_MIN || value > INT32_MAX)
            return Fail("bad resource id \"" + word + "\"");
        *id = int32_t(value);
        return true;
    }

    void Add(uint32_t type, int32_t id, std::vector<uint8_t> data)
    {
        Resource resource;
        resource.type = type;
        resource.id = id;
        resource.data = std::move(data);
        // Uses the current line: the line itself for a string, the line of the closing "end" for
        // icons and data.
        resource.origin = fFile + ":" + std::to_string(fLine);
        fOut->push_back(std::move(resource));
    }

    bool ParseString(const std::string& line, size_t at)
    {
        int32_t id;
        if (!Id(line, &at, &id))
            return false;
        SkipSpaces(line, &at);
        if (at >= line.size() || line[at] != '"')
            return Fail("a string must be in double quotes");
        std::vector<uint8_t> text;
        // Starts behind the opening quote and leaves at the closing one; the other ways out are
        // errors.
        for (at++;; at++) {
            if (at >= line.size())
                return Fail("unterminated string");
            char c = line[at];
            if (c == '"')
                break;
            if (c != '\\') {
                text.push_back(uint8_t(c));
                continue;
            }
            if (++at >= line.size())
                return Fail("unterminated string");
            switch (line[at]) {
            case '"':
                text.push_back('"');
                break;
            case '\\':
                text.push_back('\\');
                break;
            case 'n':
                text.push_back('\n');
                break;
            case 't':
                text.push_back('\t');
                break;
            case 'x': {
                int high = at + 1 < line.size() ? hex_value(line[at + 1]) : -1;
                int low = at + 2 < line.size() ? hex_value(line[at + 2]) : -1;
                // For \x41 this is 4 * 16 + 1 = 65, an A. A zero byte is refused because it would
                // end the string early for readers that stop at the terminator.
                if (high < 0 || low < 0 || high * 16 + low == 0)
                    return Fail("\\x needs two hex digits of a byte other than 0");
                text.push_back(uint8_t(high * 16 + low));
                // Skips the two digits; the loop's own step moves past the last of them.
                at += 2;
                break;
            }
            default:
                return Fail(std::string("unknown escape \\") + line[at]);
            }
        }
        if (!AtEnd(line, at + 1))
            return false;
        // The terminator is part of the stored data, so "ab" takes 3 bytes.
        text.push_back(0);
        Add(kStringType, id, std::move(text));
        return true;
    }

    bool ParseIcon(const std::string& line, size_t at)
    {
        int32_t id;
        if (!Id(line, &at, &id) || !AtEnd(line, at))
            return false;
        // Kept because fLine moves on with each row, and the message about a short file should
        // name where the icon began.
        int startLine = fLine;
        std::vector<uint8_t> pixels;
        std::string row;
        for (int y = 0; y < kIconSize; y++) {
            if (!NextLine(&row))
                return Fail("icon " + std::to_string(id) + " from line " +
                            std::to_string(startLine) + " has fewer than 32 rows");
            std::string cells = without_spaces(row);
            if (cells == "end")
                return Fail("icon has " + std::to_string(y) + " rows instead of 32");
            // Two characters per cell make 64 once the spaces are gone. A blank or comment line
            // has none and fails here, so it cannot stand between the rows.
            if (cells.size() != 2 * kIconSize)
                return Fail("an icon row needs 32 cells, this one has " +
                            std::to_string(cells.size() / 2) +
                            (cells.size() % 2 != 0 ? " and a half" : ""));
            for (int x = 0; x < kIconSize; x++) {
                char a = cells[size_t(2 * x)];
                char b = cells[size_t(2 * x + 1)];
                if (a == '.' && b == '.') {
                    // 255 is the transparent index of the 8-bit palette; writing the cell as "ff"
                    // gives the same byte.
                    pixels.push_back(255);
                } else if (hex_value(a) >= 0 && hex_value(b) >= 0) {
                    pixels.push_back(uint8_t(hex_value(a) * 16 + hex_value(b)));
                } else {
                    return Fail(std::string("bad icon cell \"") + a + b + "\" in column " +
                                std::to_string(x + 1));
                }
            }
        }
        if (!NextLine(&row) || without_spaces(row) != "end")
            return Fail("icon rows must be followed by \"end\"");
        Add(kIconType, id, std::move(pixels));
        return true;
    }

    bool ParseData(const std::string& line, size_t at)
    {
        SkipSpaces(line, &at);
        // Six characters are needed: two quotes and four between them. The length is tested first,
        // so the indexed characters exist.
        if (at + 6 > line.size() || line[at] != '\'' || line[at + 5] != '\'')
            return Fail("data needs a four-character type in single quotes");
        uint32_t type = 0;
        // The first character ends up in the high byte, so 'CSTR' gives the same number as
        // kStringType.
        for (size_t i = 1; i <= 4; i++)
            type = (type << 8) | uint8_t(line[at + i]);
        at += 6;
        int32_t id;
        if (!Id(line, &at, &id) || !AtEnd(line, at))
            return false;
        std::vector<uint8_t> bytes;
        std::string row;
        for (;;) {
            if (!NextLine(&row))
                return Fail("data is not closed by \"end\"");
            std::string digits = without_spaces(row);
            if (digits == "end")
                break;
            // Pairs may be spaced freely but cannot run over a line end. Blank lines have no
            // digits and are allowed.
            if (digits.size() % 2 != 0)
                return Fail("data bytes are pairs of hex digits");
            for (size_t i = 0; i < digits.size(); i += 2) {
                int high = hex_value(digits[i]);
                int low = hex_value(digits[i + 1]);
                if (high < 0 || low < 0)
                    return Fail("bad hex byte \"" + digits.substr(i, 2) + "\"");
                bytes.push_back(uint8_t(high * 16 + low));
            }
        }
        Add(type, id, std::move(bytes));
        return true;
    }

    std::istringstream fInput;
    std::string fFile;
    std::vector<Resource>* fOut;
    ParseError* fError;
    int fLine = 0;
};

} // namespace

std::string ParseError::Text() const
{
    return file + ":" + std::to_string(line) + ": " + message;
}

// Appends to *out without clearing it, so several files can be gathered in one list. *error is
// written on failure alone.
bool parse_resources(const std::string& text, const std::string& fileName,
                     std::vector<Resource>* out, ParseError* error)
{
    return Parser(text, fileName, out, error).Run();
}

// The type and the id together form the key, so a string and an icon may share an id. The error
// points at the later of two duplicates and names the earlier one in its message.
bool check_unique(const std::vector<Resource>& resources, ParseError* error)
{
    std::map<std::pair<uint32_t, int32_t>, const Resource*> seen;
    for (const Resource& resource : resources) {
        auto [it, added] = seen.emplace(std::make_pair(resource.type, resource.id), &resource);
        if (!added) {
            // Searches from the end because the file name may itself contain a colon.
            size_t colon = resource.origin.rfind(':');
            error->file = resource.origin.substr(0, colon);
            error->line = std::atoi(resource.origin.c_str() + colon + 1);
            error->message = "resource id " + std::to_string(resource.id) +
                             " of this type is already defined at " + it->second->origin;
            return false;
        }
    }
    return true;
}

std::string generate_source(const std::vector<Resource>& resources)
{
    std::ostringstream out;
    out << "// Generated from the resource text files by rescomp; edit those instead.\n"
        << "#include <ResourceTable.h>\n";
    if (resources.empty())
        return out.str();
    out << "\nnamespace {\n\n";
    for (size_t i = 0; i < resources.size(); i++) {
        out << "// " << resources[i].origin << "\n"
            << "const unsigned char kData" << i << "[] = {";
        const std::vector<uint8_t>& data = resources[i].data;
        // C++ has no arrays of size zero, so an empty resource gets one dummy byte; its entry
        // below still states the size as 0.
        if (data.empty())
            out << "0";
        for (size_t b = 0; b < data.size(); b++) {
            // Starts a new line before bytes 0, 16, 32 and so on.
            out << (b % 16 == 0 ? "\n    " : " ") << unsigned(data[b]) << ",";
        }
        out << "\n};\n";
    }
    out << "\nconst resource_entry kEntries[] = {\n";
    for (size_t i = 0; i < resources.size(); i++) {
        // The index ties each entry to its array above. The type is written as a plain number:
        // 'CSTR' becomes 1129534546u.
        out << "    {" << resources[i].type << "u, " << resources[i].id << ", nullptr, kData" << i
            << ", " << resources[i].data.size() << "},\n";
    }
    // The static object in the generated source registers the table when the program or library is
    // loaded and removes it at unload, so no call has to be written by hand.
    out << "};\n\n"
        << "struct Registration {\n"
        << "    Registration() { register_resource_table(kEntries, " << resources.size() << "); }\n"
        << "    ~Registration() { unregister_resource_table(kEntries); }\n"
        << "} sRegistration;\n\n"
        << "} // namespace\n";
    return out.str();
}

} // namespace rescomp
