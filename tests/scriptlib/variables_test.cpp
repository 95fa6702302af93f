// Decode, GetVar and SetVar, and the registration of the whole general set.
#include <fstream>

#include "base/cp1251.h"
#include "library_harness.h"

namespace zorvik {
namespace {

using test::Case;
using test::ExpectCases;
using test::Failure;
using test::Library;

// Decode compares its first argument with the even-placed ones in turn and returns the value after
// the first equal one, so a repeated key gives the first. A lone last argument is the default.
// With no match and no default, or fewer than three arguments, the call fails.
TEST(Decode, ChoosesByEquality) {
    ExpectCases({
        {"X := Decode(2, 1, 'a', 2, 'b')", "'b'"},
        {"X := Decode(3, 1, 'a', 2, 'b')", Failure("DECODE")},
        {"X := Decode(3, 1, 'a', 2, 'b', 'z')", "'z'"},
        {"X := Decode(1, 1, 'first', 1, 'second')", "'first'"},
        {"X := Decode(2, 1, 'a', 'd')", "'d'"},
        {"X := Decode(2, 1, 'a')", Failure("DECODE")},
        {"X := Decode('b', 'a', 1, 'b', 2.5)", "real:2.5"},
        {"X := Decode(1, '1', 'text one', 'no')", "'text one'"},  // "=" compares text with numbers as numbers
        {"X := Decode('x', 1, 'a', 'd')", Failure("DECODE")},      // ... and fails when the text is none
        {"X := Decode(1, 1)", Failure("DECODE")},
    });
}

// Names are trimmed and matched without regard to case, and an array element is named with its
// index, as 'a[2]'. SetVar only writes a variable that already exists, and takes a value of any
// type.
TEST(ScriptVariablesByName, GetVarAndSetVar) {
    ExpectCases(
        {
            {"ABC := 5; X := GetVar(' abc ')", "ABC=int:5 X=int:5"},
            {"A[2] := 7; X := GetVar('a[2]')", "A[2]=int:7 X=int:7"},
            {"X := GetVar('NOPE')", Failure("GETVAR")},
            {"N := 1; SetVar(' n ', 'two')", "N='two'"},
            {"N := 1; SetVar('N', N + 1)", "N=int:2"},
            {"N := 1; SetVar('NEW', 1)", Failure("SETVAR")},
            {"N := 1; SetVar('N')", Failure("SETVAR")},
        },
        false);
    // A failed SetVar creates nothing.
    Library lib;
    // A fresh Library runs only the failing call, so any variable found in interpreter 0 would
    // have come from SetVar.
    lib.Outcome("SetVar('NEW', 1)");
    EXPECT_EQ(lib.pool.Instance(0).Variables().Count(), 0u);
}

// Every function answers in every interpreter to its name, takes the
// argument counts it should and refuses one more or one fewer.
struct Arity {
    const char* name;
    const char* least;  // the arguments of a call with the fewest
    const char* most;   // ... and with the most; nullptr when there is no limit
};

// It is compared by pointer, not by text, so only this constant marks a function whose most equals
// its least.
constexpr const char* kSame = "=";  // as many as the least

TEST(GeneralLibrary, EveryFunctionWithItsArgumentCount) {
    const Arity functions[] = {
        {"Char", "65", kSame},
        {"IntToStr", "1", kSame},
        {"StrToInt", "'1'", kSame},
        {"FloatToStr", "1", kSame},
        {"StrToFloat", "'1'", kSame},
        {"Val", "'1', N, E", kSame},
        {"Copy", "'abc', 1, 1", kSame},
        {"Poss", "'a', 'abc'", kSame},
        {"Length", "'abc'", kSame},
        {"Insert", "'x', S, 1", kSame},
        {"Delete", "S, 1, 1", kSame},
        {"Trim", "' a '", kSame},
        {"TrimLeft", "' a '", kSame},
        {"TrimRight", "' a '", kSame},
        {"UpperCase", "'a'", kSame},
        {"LowerCase", "'A'", kSame},
        {"Format", "'%d %d', 1", nullptr},
        {"Now", "", kSame},
        {"Date", "", kSame},
        {"Time", "", kSame},
        {"DateToStr", "1", kSame},
        {"TimeToStr", "1", kSame},
        {"StrToDate", "'1/2/2000'", kSame},
        {"StrToTime", "'12:00'", kSame},
        {"FormatDateTime", "'yyyy', 1", kSame},
        {"DayOfWeek", "1", kSame},
        {"IncMonth", "1, 1", kSame},
        {"DecodeDate", "1, Y, M, D", kSame},
        {"DecodeTime", "1, H, N, SE, MS", kSame},
        {"EncodeDate", "2000, 1, 1", kSame},
        {"EncodeTime", "1, 1, 1, 1", kSame},
        {"YearDays", "1", kSame},
        {"YearFrac", "1, 2", kSame},
        {"Abs", "1", kSame},
        {"Int", "1", kSame},
        {"Frac", "1", kSame},
        {"Round", "1", kSame},
        {"Trunc", "1", kSame},
        {"Ceil", "1", kSame},
        {"Floor", "1", kSame},
        {"Sign", "1", kSame},
        {"Sin", "1", kSame},
        {"Cos", "1", kSame},
        {"Tan", "1", kSame},
        {"ArcSin", "1", kSame},
        {"ArcCos", "1", kSame},
        {"ArcTan", "1", kSame},
        {"Exp", "1", kSame},
        {"Ln", "1", kSame},
        {"IntPower", "2, 2", kSame},
        {"Sqr", "1", kSame},
        {"Sqrt", "1", kSame},
        {"Mod", "5, 2", kSame},
        {"Random", "5", kSame},
        {"Min", "1", nullptr},
        {"Max", "1", nullptr},
        {"Inc", "N", "N, 1"},
        {"Dec", "N", "N, 1"},
        {"Decode", "1, 1, 'a'", nullptr},
        {"GetVar", "'N'", kSame},
        {"SetVar", "'N', 1", kSame},
    };
    // Every variable that an argument list passes by name exists before the call, because Val,
    // Insert, the Decode functions and Inc write into theirs and SetVar needs N.
    const std::string variables = "N := 1; E := 0; S := 'abc'; Y := 0; M := 0; D := 0; H := 0; SE := 0; MS := 0; ";
    Library lib;
    for (const Arity& f : functions) {
        const std::string name = f.name;
        const std::string upper = UpperAscii(name);
        // Each name must be registered in upper case in all ten pool instances.
        for (int i = 0; i < 10; ++i)
            EXPECT_NE(lib.pool.Instance(i).Functions().Find(upper), nullptr) << name << " in interpreter " << i;

        auto call = [&](const std::string& a) {
            // A call with no arguments is written without parentheses, as X := Now.
            return variables + "X := " + name + (a.empty() ? std::string() : "(" + a + ")");
        };
        const std::string least = f.least;
        // kSame gives the least list again, and nullptr gives an empty one. An unbounded function
        // is then not tried with one more argument.
        const std::string most = f.most == kSame ? least : f.most ? f.most : "";
        EXPECT_FALSE(lib.Outcome(call(least)).starts_with("!")) << call(least) << " " << lib.Outcome(call(least));
        if (f.most != nullptr && most != least) {
            EXPECT_FALSE(lib.Outcome(call(most)).starts_with("!")) << call(most) << " " << lib.Outcome(call(most));
        }
        if (f.most != nullptr) {
            // One more argument is appended as ', 1', or as '1' for a function that takes none, so
            // Now becomes Now(1).
            const std::string more = most.empty() ? "1" : most + ", 1";
            EXPECT_EQ(lib.Outcome(call(more)), Failure(upper)) << call(more);
        }
        if (!least.empty()) {
            // One fewer drops what follows the last comma, or every argument when there is no
            // comma. For Copy, 'abc', 1, 1 becomes 'abc', 1.
            const size_t comma = least.rfind(',');
            const std::string fewer = comma == std::string::npos ? "" : least.substr(0, comma);
            EXPECT_EQ(lib.Outcome(call(fewer)), Failure(upper)) << call(fewer);
        }
    }
}

// A failure stops the script, so the later X := 2 never runs. Its message is returned, and it is
// also read back as the first line of zorvik.err followed by ' ('.
TEST(GeneralLibrary, FailuresAreLoggedWithTheFunctionName) {
    Library lib;
    EXPECT_EQ(lib.Outcome("X := 1; Y := StrToInt('abc'); X := 2"),
              "!Invalid parameters, function STRTOINT : 'abc' is not a valid integer value");
    EXPECT_EQ(lib.pool.Instance(0).Variables().Find("X")->Value.IntBits(), 1);  // the script stopped
    std::ifstream log("zorvik.err", std::ios::binary);
    std::string line;
    std::getline(log, line);
    EXPECT_TRUE(line.starts_with("Invalid parameters, function STRTOINT : 'abc' is not a valid integer value ("))
        << line;
}

}  // namespace
}  // namespace zorvik
