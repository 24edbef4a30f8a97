#pragma once
// Reads the text form of the program's resources and writes the C++ table
// that builds them into the program.
//
// The text form, one item per line; '#' starts a comment outside quotes:
//
//   string <id> "<text>"        a 'CSTR' resource; escapes \" \\ \n \t \xHH
//   icon <id>                   a 32 x 32 'ICON' in B_CMAP8: 32 rows of 32
//   <row> ... (32 rows)         cells follow, each cell two hex digits (a
//   end                         palette index) or ".." (255, transparent);
//                               spaces between cells are allowed
//   data '<TYPE>' <id>          any other type: hex bytes up to "end"
//   <hex bytes>
//   end

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp
{

struct Resource {
    uint32_t type = 0;
    int32_t id = 0;
    std::vector<uint8_t> data;
    std::string origin;
};

struct ParseError {
    std::string file;
    int line = 0;
    std::string message;

    std::string Text() const;
};

// Adds the resources of one file to out; false with the first problem in error.
bool parse_resources(const std::string& text, const std::string& fileName,
                     std::vector<Resource>* out, ParseError* error);
// Two resources of the same type and id are an error.
bool check_unique(const std::vector<Resource>& resources, ParseError* error);
std::string generate_source(const std::vector<Resource>& resources);

} // namespace rescomp
