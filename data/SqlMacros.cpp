/*
 * Rewrites SQL text by replacing calls of the given macros with the text they produce. Tokens
 * decide where a call starts and ends, while the pieces kept are cut from the original string by
 * token offsets, so spacing and comments outside the calls survive. Arguments are expanded before
 * the macro writes, and what it writes is expanded again.
 */
#include "data/SqlMacros.h"

#include "core/Names.h"
#include "data/DatabaseError.h"
#include "data/SqlText.h"

namespace arsenal::data {

namespace {

bool IsSymbol(const std::vector<SqlToken>& tokens, size_t i, char c) {
    return i < tokens.size() && tokens[i].kind == SqlToken::Symbol && tokens[i].text[0] == c;
}

std::string Trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return "";
    }
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

const SqlMacro* MacroNamed(const std::vector<SqlMacro>& macros, const std::string& word) {
    for (const SqlMacro& m : macros) {
        if (SameName(word, m.name)) {
            return &m;
        }
    }
    return nullptr;
}

} // namespace

std::string ExpandMacros(const std::string& sql, const std::vector<SqlMacro>& macros) {
    const std::vector<SqlToken> tokens = SqlTokens(sql);
    std::string out;
    size_t copied = 0; // the text before this offset is in `out`
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqlMacro* macro = tokens[i].kind == SqlToken::Word ? MacroNamed(macros, tokens[i].text) : nullptr;
        if (!macro || !IsSymbol(tokens, i + 1, '(')) {
            continue;
        }
        std::vector<std::string> args;
        size_t argStart = tokens[i + 1].offset + 1;
        // The loop starts on the opening parenthesis itself, which takes the depth to 1. A comma
        // splits arguments at that depth alone: F(a, G(b, c)) gives two, "a" and " G(b, c)".
        int depth = 0;
        size_t j = i + 1;
        for (; j < tokens.size(); ++j) {
            if (IsSymbol(tokens, j, '(')) {
                ++depth;
            } else if (IsSymbol(tokens, j, ')') && --depth == 0) {
                break;
            } else if (IsSymbol(tokens, j, ',') && depth == 1) {
                args.push_back(sql.substr(argStart, tokens[j].offset - argStart));
                argStart = tokens[j].offset + 1;
            }
        }
        if (j == tokens.size()) {
            throw EDatabaseError("В тексте запроса у функции " + std::string(macro->name) + " нет закрывающей скобки.");
        }
        const std::string last = sql.substr(argStart, tokens[j].offset - argStart);
        // F() has no arguments, while F(a,) has two, the second empty; the count check below
        // depends on the difference.
        if (!args.empty() || !Trimmed(last).empty()) {
            args.push_back(last);
        }
        if (args.size() != macro->arguments) {
            throw EDatabaseError("Число значений функции " + std::string(macro->name) + " в тексте запроса (" +
                                 std::to_string(args.size()) + ") не то: нужно " + std::to_string(macro->arguments) +
                                 ".");
        }
        for (std::string& arg : args) {
            arg = Trimmed(ExpandMacros(arg, macros));
        }
        out.append(sql, copied, tokens[i].offset - copied);
        // What a macro writes may call the others (never itself): written out too.
        out += ExpandMacros(macro->write(args), macros);
        // Resumes past the closing parenthesis, since the arguments are expanded already and must
        // not be read again. In "WHERE F(a, b) = 1" F starts at 6 and the call closes at 12, so
        // copying goes on from 13.
        copied = tokens[j].offset + 1;
        i = j;
    }
    out.append(sql, copied, std::string::npos);
    return out;
}

} // namespace arsenal::data
