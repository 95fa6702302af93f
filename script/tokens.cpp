/*
 * Turns script source into prepared text and reads it back. Compile runs StripAndUpper first, then
 * scans the result against the shared kTexts table by longest match and writes each token through
 * EncodeToken. DecodePrepared reverses this by splitting at marker bytes. EncodeTokens and the
 * three Join functions rebuild prepared or plain text from a range of tokens.
 */
#include "script/tokens.h"

#include "script/names.h"

namespace zorvik {

namespace {

// The three leading blanks fill None, Ident and Literal, so each text sits at its enum code and
// Compile can start its search at Tok::True.
constexpr std::string_view kTexts[kTokenCount] = {
    "", "", "",
#define ZORVIK_TOKEN_TEXT(name, text) text,
    ZORVIK_SCRIPT_TOKENS(ZORVIK_TOKEN_TEXT)
#undef ZORVIK_TOKEN_TEXT
};

bool IsQuote(char c) { return c == '\'' || c == '"'; }
bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsIdent(char c) { return IsIdentChar(static_cast<unsigned char>(c)); }

bool AllIdentChars(std::string_view s) {
    for (char c : s)
        if (!IsIdent(c)) return false;
    return true;
}

// Comments go, and everything outside string literals is upper-cased. A "{"
// comment ends at "}" or at the end of its line, a "//" comment likewise, and
// a "}" outside strings is always dropped. Either quote opens and either closes.
std::string StripAndUpper(std::string_view src) {
    std::string out;
    out.reserve(src.size());
    bool inString = false, inComment = false;
    for (size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        // A quote inside a comment does not toggle, so an apostrophe in a comment cannot open a
        // string.
        if (!inComment && IsQuote(c)) inString = !inString;
        if (!inString) {
            if (c == '}') {
                inComment = false;
                continue;
            }
            if (c == '\r' || c == '\n') {
                inComment = false;
            } else if (c == '{' || (c == '/' && i + 1 < src.size() && src[i + 1] == '/')) {
                // The opening '{' or first '/' is dropped too, because inComment is set before the
                // byte is written.
                inComment = true;
            }
        }
        // Lower-case ASCII letters drop by 32, e.g. 'a' (97) becomes 'A' (65).
        if (!inComment) out += (!inString && c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    return out;
}

}  // namespace

std::string_view TokenText(Tok code) {
    int i = static_cast<int>(code);
    return i >= 0 && i < kTokenCount ? kTexts[i] : std::string_view();
}

void EncodeToken(std::string& out, const Token& token) {
    out += kPreparedMarker;
    // Codes run from 0 to 55, so this byte spans 64 to 119 and never equals the marker 127; Ident
    // writes 'A' and Literal writes 'B'.
    out += static_cast<char>(64 + static_cast<int>(token.code));
    out += token.text;
}

std::string Compile(std::string_view source) {
    const std::string text = StripAndUpper(source);
    std::string out;
    // Each token adds two bytes, a marker and a code, so half as much again is reserved.
    out.reserve(text.size() + text.size() / 2);
    size_t i = 0;
    while (true) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i >= text.size()) break;
        std::string_view rest = std::string_view(text).substr(i);

        // The longest table entry wins; an entry made of identifier characters
        // only counts when no identifier character follows it.
        int best = 0;
        size_t bestLength = 0;
        for (int code = static_cast<int>(Tok::True); code < kTokenCount; ++code) {
            std::string_view entry = kTexts[code];
            if (entry.size() <= bestLength || rest.substr(0, entry.size()) != entry) continue;
            // In TOTAL the entry TO is skipped because T follows it, so the whole word becomes an
            // identifier; symbols such as >= need no check and beat > by length.
            if (AllIdentChars(entry) && entry.size() < rest.size() && IsIdent(rest[entry.size()])) continue;
            best = code;
            bestLength = entry.size();
        }
        Token token;
        if (best != 0) {
            token.code = static_cast<Tok>(best);
            token.text = std::string(kTexts[best]);
            i += bestLength;
        } else if (IsQuote(rest[0])) {
            // Either quote closes the literal, and an unclosed one runs to the end of the text;
            // the quotes stay in the token text.
            size_t close = rest.find_first_of("'\"", 1);
            size_t length = close == std::string_view::npos ? rest.size() : close + 1;
            token.code = Tok::Literal;
            token.text = std::string(rest.substr(0, length));
            i += length;
        } else {
            // Length starts at one, so a byte that matches nothing still becomes a one-byte token
            // and the scan always advances.
            size_t length = 1;
            while (length < rest.size() && IsIdent(rest[length])) ++length;
            std::string_view word = rest.substr(0, length);
            bool digit = word[0] >= '0' && word[0] <= '9';
            // 1..5 is the number 1 followed by ..5; a range is written 1 .. 5.
            if (digit) {
                size_t range = word.find("..");
                // Only the part before the dots is kept; the next pass resumes at them.
                if (range != std::string_view::npos) word = word.substr(0, range);
            }
            token.code = digit ? Tok::Literal : Tok::Ident;
            token.text = std::string(word);
            i += word.size();
        }
        EncodeToken(out, token);
    }
    return out;
}

std::vector<Token> DecodePrepared(std::string_view prepared) {
    std::vector<Token> tokens;
    size_t i = prepared.find(kPreparedMarker);
    while (i != std::string_view::npos) {
        Token token;
        // A marker in the last byte has no code byte and gets code 0 (None), which is dropped
        // below.
        int code = i + 1 < prepared.size() ? static_cast<unsigned char>(prepared[i + 1]) - 64 : 0;
        // A marker byte inside a literal splits it; a code that is no token reads as a word.
        token.code = code >= 0 && code < kTokenCount ? static_cast<Tok>(code) : Tok::Ident;
        size_t start = std::min(i + 2, prepared.size());
        size_t next = prepared.find(kPreparedMarker, start);
        // With no later marker the count is npos, so the text runs to the end.
        token.text = std::string(prepared.substr(start, next == std::string_view::npos ? next : next - start));
        if (token.code != Tok::None) tokens.push_back(std::move(token));
        i = next;
    }
    return tokens;
}

std::string EncodeTokens(const Token* begin, const Token* end) {
    std::string out;
    for (const Token* t = begin; t != end; ++t) EncodeToken(out, *t);
    return out;
}

// Tokens A and B give "A B "; an empty range gives "".
std::string JoinTrailingBlank(const Token* begin, const Token* end) {
    std::string out;
    for (const Token* t = begin; t != end; ++t) {
        out += t->text;
        out += ' ';
    }
    return out;
}

// Tokens A and B give "A B", with no blank at either end.
std::string JoinWithBlanks(const Token* begin, const Token* end) {
    std::string out;
    for (const Token* t = begin; t != end; ++t) {
        if (t != begin) out += ' ';
        out += t->text;
    }
    return out;
}

std::string JoinTight(const Token* begin, const Token* end) {
    std::string out;
    for (const Token* t = begin; t != end; ++t) out += t->text;
    return out;
}

}  // namespace zorvik
