// Game source files: a game file's element tree as UTF-8 YAML that authors
// edit and keep under version control, and back.
//
// Each element is a mapping: `class`, then every property of its class by
// name in the class's order, then `children` (a sequence of elements) when it
// has any. Integers are decimal; colour and draw-effect words (UInt32 kind)
// are hex (0x00FFFFFF); Booleans are true/false; anchors are phLeft/phCenter/
// phRight and pvTop/pvCenter/pvBottom; reals are the shortest text that reads
// back as the same double; texts are code page 1251 in the game file and UTF-8
// here. Scripts are literal block scalars; one whose line ends are all CR LF
// carries the tag !crlf and is written with plain line feeds. A child block
// that the player skips (unknown class, class not allowed under its parent,
// nested too deep) is kept as `opaque: <hex bytes>`.
//
// Stored values that have no name (a Boolean word other than 0 and 1, an
// anchor byte above 2) are written as their numbers, so unpacking then packing
// gives back every file that packing writes, byte for byte.
//
// Reading is strict: an unknown class or property, a value of the wrong kind,
// a child under a class that refuses it, or text that code page 1251 cannot
// hold is an error naming the line and column. Missing properties take the
// class's initial values. The root is read with TZorDB's properties whatever
// its `class` says, as the player reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scene/gamefile.h"

namespace zorvik {

// The whole tree as a game source document.
std::string UnpackToYaml(const GameNode& root);

// Reads a game source document. On failure returns nothing and sets `error`
// to "FILE:LINE:COLUMN: message" (1-based), naming `fileNameForErrors`.
std::optional<GameNode> PackFromYaml(std::string_view yamlText, const std::string& fileNameForErrors,
                                     std::string& error);

// One line per element in pre-order:
//   <depth> <two spaces per depth><class> Key=<n> Id=<id> pos=<x>,<y> Order=<n> scripts=<names>
// The id is quoted when it is empty or holds blanks or control characters;
// pos is rX,rY rounded half to even for classes that publish them, else X,Y;
// Order is 0 for classes without it; scripts lists the non-empty scripts, or
// "-". A kept block is "<depth> <indent>(skipped block of class NAME, N bytes)".
std::string TreeListing(const GameNode& root);

}  // namespace zorvik
