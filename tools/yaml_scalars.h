// Scalar text for the YAML files the tools write, and the readers for the
// scalars they read back. Writing is ours so the output is deterministic and
// every string comes back byte for byte; reading the document is yaml-cpp's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik {

// A double-quoted scalar for any UTF-8 text: quotes, backslashes, control
// characters (tab and line ends included) and C1 controls become escapes, so
// the scalar stays on one line.
std::string DoubleQuoted(std::string_view utf8);

// Whether a literal block scalar carries the text exactly: it has a character
// other than a line feed, no carriage return, and nothing but printable
// characters, tabs and line feeds.
bool FitsBlockLiteral(std::string_view utf8);

// A literal block scalar: the header ("|", "|-" or "|+" after the number of
// trailing line feeds, with the indentation indicator when the first line
// that is not empty starts with a space), a line feed, then each line of the text
// indented by `indent` spaces; empty lines stay empty. `indent` is the
// indentation of the key the value belongs to plus two. The text must pass
// FitsBlockLiteral.
std::string BlockLiteral(std::string_view utf8, int indent);

// The shortest text that reads back as the same double ("0.1", "-0.0",
// "1e+300"), always with a "." or an exponent; ".inf", "-.inf"; ".nan" for
// the default quiet NaN and `!f64 0x<16 hex digits>` (the bits) for any other NaN.
std::string RealScalar(double v);

// Reads what RealScalar writes, and any decimal or exponent form; `tag` is the
// node's tag ("!f64" takes the hex bits). Nothing when the text is no real or
// lies outside the range of a double.
std::optional<double> ReadRealScalar(std::string_view text, std::string_view tag);

// An integer in decimal or, after "0x", hex, with an optional sign. Nothing
// for other text or a value beyond 64 bits.
std::optional<int64_t> ReadIntegerScalar(std::string_view text);

}  // namespace zorvik
