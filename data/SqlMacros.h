#pragma once
// Portable functions that an engine writes out in its own SQL before the text reaches it, so that
// the engine sees conditions its indexes serve (a function the engine calls row by row cannot be
// served by an index). A call is the name, case ignored, and its arguments in parentheses; each
// argument's text (a name, a :parameter, an expression) goes into what the engine writes, and
// may be used there more than once; what a macro writes may call the others, never itself. Calls
// inside literals, quoted names and comments stay.

#include <functional>
#include <string>
#include <vector>

namespace arsenal::data {

struct SqlMacro {
    const char* name;
    size_t arguments;
    // The engine's SQL for a call with these arguments' texts (calls in them written out already).
    std::function<std::string(const std::vector<std::string>& args)> write;
};

// The text with every call of one of the macros written out. Throws EDatabaseError naming the
// function when a call has another number of arguments or no closing parenthesis.
std::string ExpandMacros(const std::string& sql, const std::vector<SqlMacro>& macros);

} // namespace arsenal::data
