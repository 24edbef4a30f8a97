#pragma once
// The words of a tc-script command line as one scripting request, and a
// reply as lines of text. The grammar:
//
//   get PROPERTY [of SPECIFIER]...
//   set PROPERTY [of SPECIFIER]... to VALUE [VALUE]...
//   count PROPERTY [of SPECIFIER]...
//   suites [of SPECIFIER]...
//
// A SPECIFIER is a property and what picks it: a whole number picks by place
// (0 the first, -1 the last), any other word by name, nothing at all the
// property itself; "name:WORD" names what looks like a number or a keyword.
// A VALUE is true or false, a whole number (int32, or int64 when larger), a
// number with a point or an exponent (float), rect(LEFT,TOP,RIGHT,BOTTOM),
// point(X,Y), or else a string; "string:", "int32:", "int64:", "float:" and
// "bool:" before it choose the type.

#include <string>
#include <vector>

#include <Message.h>

namespace tcscript
{

// False, with one line in `error`, when the words make no request.
bool parse_request(const std::vector<std::string>& words, BMessage* request, std::string* error);

// A value as the request's "data" field would hold it.
bool add_value(const std::string& word, BMessage* message, const char* field, std::string* error);

// The result one value a line, in the forms VALUE takes; for suites each
// suite and below it its properties. Nothing for a reply without a result.
std::string format_reply(const BMessage& reply);

} // namespace tcscript
