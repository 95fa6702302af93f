// The token vocabulary of the script language and the prepared form of a
// script: every token written as the marker byte 0x7F, the byte 64 + its code,
// then its text. A token's text runs to the next marker.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

// The fixed words and symbols; the position in this list is the token code.
#define ZORVIK_SCRIPT_TOKENS(X)                                                                             \
    X(True, "TRUE") X(False, "FALSE") X(Eq, "=") X(Or, "OR") X(And, "AND") X(Not, "NOT") X(Xor, "XOR")      \
    X(Comma, ",") X(Colon, ":") X(Ne, "<>") X(Gt, ">") X(Lt, "<") X(Ge, ">=") X(Le, "<=") X(Plus, "+")     \
    X(Minus, "-") X(Star, "*") X(Slash, "/") X(Caret, "^") X(LParen, "(") X(RParen, ")") X(LBracket, "[")  \
    X(RBracket, "]") X(Semicolon, ";") X(LineComment, "//") X(LBrace, "{") X(RBrace, "}") X(Assign, ":=") \
    X(Begin, "BEGIN") X(End, "END") X(If, "IF") X(Then, "THEN") X(Else, "ELSE") X(For, "FOR") X(To, "TO")  \
    X(Downto, "DOWNTO") X(Do, "DO") X(While, "WHILE") X(Repeat, "REPEAT") X(Until, "UNTIL")               \
    X(Break, "BREAK") X(Continue, "CONTINUE") X(Exit, "EXIT") X(Goto, "GOTO") X(Shl, "SHL") X(Shr, "SHR") \
    X(Procedure, "PROCEDURE") X(Function, "FUNCTION") X(Uses, "USES") X(Include, "INCLUDE") X(Case, "CASE") \
    X(Of, "OF") X(Range, "..")

enum class Tok : uint8_t {
    None = 0,
    Ident = 1,
    Literal = 2,
#define ZORVIK_TOKEN_ENUM(name, text) name,
    ZORVIK_SCRIPT_TOKENS(ZORVIK_TOKEN_ENUM)
#undef ZORVIK_TOKEN_ENUM
};

constexpr int kTokenCount = static_cast<int>(Tok::Range) + 1;
constexpr char kPreparedMarker = '\x7F';

// The table text of a fixed token ("" for None, Ident and Literal).
std::string_view TokenText(Tok code);

struct Token {
    Tok code = Tok::None;
    std::string text;
};

// Translates source text into prepared text: comments stripped, everything
// outside string literals upper-cased, then tokens scanned with longest match.
std::string Compile(std::string_view source);

// Splits prepared text into its tokens.
std::vector<Token> DecodePrepared(std::string_view prepared);

// Writes tokens in the prepared form.
void EncodeToken(std::string& out, const Token& token);
std::string EncodeTokens(const Token* begin, const Token* end);

// Token texts joined: each followed by one blank (error texts), or separated by
// single blanks, or joined without blanks (the form that names a variable).
std::string JoinTrailingBlank(const Token* begin, const Token* end);
std::string JoinWithBlanks(const Token* begin, const Token* end);
std::string JoinTight(const Token* begin, const Token* end);

}  // namespace zorvik
