// The script language end to end: scripts are prepared and run, and what they
// leave behind (variables, the first error, log lines) is compared.
#include <gtest/gtest.h>

#include "script/calc.h"
#include "script/names.h"
#include "script/tokens.h"
#include "script_harness.h"

namespace zorvik {
namespace {

using test::Harness;
using test::Show;

// One script and what it must leave: vars is compared only when error is empty, error and code
// only when it is not.
struct Case {
    const char* source;
    // Each variable is written as NAME=value in creation order, separated by blanks; reals, bytes
    // and strings show as real:, byte: and quoted text, integers bare, booleans as TRUE or FALSE.
    const char* vars;   // the variables afterwards (checked when error is "")
    const char* error;  // the first error's message, "" for none
    // The number ErrorCode reports for that first error, such as 5 for wrong operand types and 3
    // for a variable not found.
    int code;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // A fresh Harness per case, so variables, errors and registered state never leak from one
        // case into the next.
        Harness h;
        bool ok = h.Run(c.source);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(ok) << c.source << " -> " << h.Error();
            EXPECT_EQ(h.Vars(), c.vars) << c.source;
        } else {
            EXPECT_FALSE(ok) << c.source;
            EXPECT_EQ(h.Error(), c.error) << c.source;
            EXPECT_EQ(h.calc.ErrorCode(), c.code) << c.source;
        }
    }
}

// The cases pin the operator rules: * binds tighter than + (2+3*4 is 14), unary minus binds
// tighter than ^ (-2^2 is real 4), ^ and / give reals (7/2 is 3.5), comparisons bind looser than
// arithmetic, and an integer literal stays an integer only up to 2147483646.
TEST(Evaluator, OperatorsAndPrecedence) {
    RunCases({
        {"X := 2+3*4", "X=14", "", 0},
        {"X := 2*3^2", "X=real:18", "", 0},
        {"X := -2^2", "X=real:4", "", 0},
        {"X := 7/2", "X=real:3.5", "", 0},
        {"X := 1 = 1 AND 2 = 2", "X=TRUE", "", 0},
        {"X := TRUE AND (1 = 1)", "X=TRUE", "", 0},
        {"X := (FALSE)", "X=FALSE", "", 0},
        {"X := 'ab' + 'c'", "X='abc'", "", 0},
        {"X := 2147483646", "X=2147483646", "", 0},
        {"X := 2147483647", "X=real:2147483647", "", 0},
        {"X := 1.0", "X=real:1", "", 0},
        {"X := 10 - 2 - 3", "X=5", "", 0},
        {"X := NOT 0; Y := NOT 5; Z := NOT FALSE", "X=byte:1 Y=byte:0 Z=byte:1", "", 0},
        {"X := 1 SHL 4; Y := -16 SHR 28", "X=16 Y=15", "", 0},
        {"X := 3 XOR 5; Y := 6 AND 3; Z := TRUE OR FALSE", "X=6 Y=2 Z=TRUE", "", 0},
        {"X := '5' + 1; Y := 'b' > 'a'; Z := 2 < '10'", "X=6 Y=TRUE Z=TRUE", "", 0},
        {"X := 2147483647 + 0; Y := 2000000000 * 2", "X=real:2147483647 Y=real:4000000000", "", 0},
        {"X := 1 + 2 * 3 = 7", "X=TRUE", "", 0},
        {"x := 1; X := x + 1", "X=2", "", 0},  // names ignore the case of a-z
        {"X := - -1", "", "Unknown or invalid operator in expression: -", 1},
        {"X := NOT NOT 1", "", "Unknown or invalid operator in expression: NOT", 1},
        {"X := (1 + 2", "", "')' expected", 2},
        {"X := 1 +", "", "Unknown or invalid operator in expression: ", 1},
        {"X := 12AB", "", "Invalid number: 12AB", 1},
        {"X := 1.2.3", "", "Invalid number: 1.2.3", 1},
        {"X := 'abc", "", "Unterminated string: 'abc", 6},
        {"X := 'a' - 1", "", "Invalid operand types for \"-\"", 5},
        {"X := 'a' + 1", "", "Invalid operand types for \"+\"", 5},
        {"X := -'a'", "", "Invalid operand types for \"-\"", 5},
        {"X := NOT 'a'", "", "Invalid operand types for \"NOT\"", 5},
        {"X := 1 / 0", "", "Invalid operand types for \"/\"", 5},
        {"X := 1 2", "", "Error in expression", 1},
        // 'A"B': the literal ends at the double quote; B and ' follow.
        {"X := 'A\"B'", "", "Error in expression", 1},
    });
}

// Strings index from 1 to their length: on 'HELLO' the index 1 gives 'H', 5 gives 'O', and 0 or 6
// fail with code 19. An array element is stored under its whole text A[1,2], and one name cannot
// be both a plain variable and an array (code 24).
TEST(Evaluator, NamesArraysAndCharacters) {
    RunCases({
        {"S := 'HELLO'; C := S[1]; D := S[5]", "S='HELLO' C='H' D='O'", "", 0},
        {"S := 'HELLO'; C := S[0]", "", "String index out of range: 0", 19},
        {"S := 'HELLO'; C := S[6]", "", "String index out of range: 6", 19},
        {"S := 'HELLO'; C := S[1,2]", "", "Invalid string index", 19},
        {"A := 5; X := A[1]", "", "Invalid variable type: A", 5},
        {"A[1,2] := 0; A[0+1, 2] := 7", "A[1,2]=7", "", 0},
        {"I := 2; B[I] := 'x'; B[-1] := 1; Y := B[1+1]", "I=2 B[2]='x' B[-1]=1 Y='x'", "", 0},
        {"A[1] := 5; A := 3", "", "Array with same name exist : A", 24},
        {"A[1] := 5; X := A", "", "Array with same name exist : A", 24},
        {"A[1] := 1; B := A[2]", "", "Variable not found: A[2]", 3},
        {"B := A[1,2", "", "] expected", 21},
        {"B := C[1+]", "", "Unknown or invalid operator in expression: ", 1},
        {"B := C['X']", "", "Invalid index: 'X'", 5},
        {"T[1] := 'ab'; T[1][2] := 'c'; U := T[1][1]", "T[1]='ac' U='a'", "", 0},
        {"X := Y", "", "Variable not found: Y", 3},
        {"X := A.B.C", "", "Variable not found: A.B.C", 3},
        {"S := 'ABC'; S[2] := 'X'", "S='AXC'", "", 0},
        {"S := 'ABC'; S[2] := 65", "S='AAC'", "", 0},
        {"S := 'ABC'; S[2] := 'XY'", "", "Character expected: 'XY'", 20},
        {"S := 'ABC'; S[2] := 300", "", "Character value out of range: 300", 20},
        {"S := 'ABC'; S[4] := 'X'", "", "String index out of range: 4", 19},
        {"S := 'ABC'; S[1,1] := 'X'", "", "Invalid string index", 19},
        {"S := 5; S[1] := 'X'", "", "Invalid variable type: S", 5},
        {"X Y", "", "Found Y, expected :=, (, [ or ;", 1},
        {"B := C[1 2]", "", "Error in expression: 1 2", 1},
        {"T[1][1] := 'x'", "", "Variable not found :T[1]", 3},
        {"@X := 1", "", "Invalid variable name: @X", 4},
        {"X := 1; X[1][1] := 3", "", "Variable with same name exist : X", 24},
        {"1 := 2", "", "Invalid operator: 1", 9},
    });
}

TEST(Statements, ProgramsAndLoops) {
    RunCases({
        {"", "", "", 0},
        {";;;", "", "", 0},
        {"I := 0; S := 0; FOR I := 1 TO 3 DO S := S + I", "I=3 S=6", "", 0},
        {"S := 0; FOR I := 1 TO 3 DO S := S + I", "", "Invalid variable name: I", 1},
        {"I := 7; N := 0; FOR I := 3 TO 1 DO N := N + 1", "I=7 N=0", "", 0},
        {"I := 7; N := 0; FOR I := 3 DOWNTO 1 DO N := N + 1", "I=1 N=3", "", 0},
        {"I := 0; N := 0; FOR I := 1 TO 5 DO BEGIN I := 10; N := N + 1 END", "I=10 N=5", "", 0},
        {"I := 0; FOR I := 1 TO 9 DO IF I = 3 THEN BREAK", "I=3", "", 0},
        {"I := 0; N := 0; FOR I := 1 TO 4 DO BEGIN IF I < 3 THEN CONTINUE; N := N + 1 END", "I=4 N=2", "", 0},
        {"I := 0; WHILE I < 5 DO I := I + 2", "I=6", "", 0},
        {"I := 0; REPEAT I := I + 1 UNTIL I >= 3", "I=3", "", 0},
        {"I := 0; J := 0; WHILE J < 2 DO BEGIN J := J + 1; REPEAT I := I + 1; BREAK UNTIL TRUE END", "I=2 J=2",
         "", 0},
        {"IF 1 = 2 THEN X := 1 ELSE X := 2", "X=2", "", 0},
        {"IF 1 = 2 THEN IF 1 = 1 THEN X := 1 ELSE X := 2", "X=2", "", 0},  // ELSE of the outer IF
        {"X := 0; IF 1 = 1 THEN BEGIN X := 1; Y := 2 END ELSE X := 3", "X=1 Y=2", "", 0},
        {"X := 0; GOTO L; X := 1; L: Y := 2", "X=0 Y=2", "", 0},
        {"N := 0; L: N := N + 1; IF N < 3 THEN GOTO L", "N=3", "", 0},
        {"I := 0; FOR I := 1 TO 3 DO BEGIN GOTO OUT END; OUT: X := I", "I=1 X=1", "", 0},
        {"X := 1; EXIT; X := 2", "X=1", "", 0},
        {"IF 1 = 1 THEN B := 1; ELSE B := 2", "", "ELSE without IF", 9},
        {"BREAK", "", "BREAK outside loop", 15},
        {"IF 1 = 1 THEN CONTINUE", "", "CONTINUE outside loop", 15},
        {"GOTO L; BEGIN L: X := 1 END", "", "Label L not exist or unreacheble", 18},
        {"BREAK 1", "", "Invalid BREAK operator", 1},
        {"WHILE TRUE DO CONTINUE 1", "", "Invalid CONTINUE operator", 1},
        {"EXIT 1", "", "Invalid EXIT operator", 1},
        {"GOTO", "", "Invalid label in GOTO", 1},
        {"GOTO A B", "", "Error in GOTO statement", 1},
        {"FOR I = 1 TO 3 DO X := 1", "", "Invalid \xEE\xF0" "erator: = ('FOR' expected ", 9},
        {"FOR 1 := 1 TO 3 DO X := 1", "", "FOR control variable expected", 13},
        {"FOR I := 1 DO X := 1", "", "TO or DOWNTO expected", 12},
        {"I := 0; FOR I := 1 TO 3 X := 1", "", "DO expected", 14},
        {"I := 0; FOR I := 'A' TO 3 DO X := 1", "", "Invalid loop variable value ", 5},
        {"WHILE 1 = 1 X := 1", "", "DO expected", 14},
        {"REPEAT X := 1", "", "UNTIL expected", 16},
        {"X := 1 UNTIL 1", "", "Too many UNTIL", 17},
        {"BEGIN X := 1", "", "END expected", 10},
        {"X := 1 END", "", "Too many END", 11},
        {"END", "", "Too many END", 11},
        {"IF 'abc' THEN X := 1", "", "Invalid condition type", 5},
        {"X := 1; Y := Z; Y := W", "", "Variable not found: Z", 3},  // only the first error
    });
}

// A statement run again and again meets what its earlier runs left behind:
// values of other kinds, new variables, elements that do not exist.
TEST(Statements, RepeatedStatementsFollowChangingVariables) {
    RunCases({
        {"I := 0; S := 0; FOR I := 1 TO 3 DO BEGIN S := S + I; IF I = 2 THEN S := 'x' END", "",
         "Invalid operand types for \"+\"", 5},
        {"I := 0; S := 0; FOR I := 1 TO 3 DO BEGIN S := S + I; IF I = 2 THEN S := 0.5 END", "I=3 S=real:3.5", "", 0},
        {"I := 0; X := 0; FOR I := 0 TO 1 DO X := 10 / (1 - I)", "", "Invalid operand types for \"/\"", 5},
        {"I := 0; X := 0; FOR I := 1 TO 3 DO X := 2147483645 + I", "I=3 X=real:2147483648", "", 0},
        {"X := -2147483646 - 2; Y := -X; Z := X - 1", "X=-2147483648 Y=real:2147483648 Z=real:-2147483649", "", 0},
        {"I := 0; B := 0; FOR I := 1 TO 2 DO B := I > 1", "I=2 B=TRUE", "", 0},
        {"I := 0; B := 0; FOR I := 1 TO 2 DO B := (I > 1) + 1", "I=2 B=2", "", 0},
        {"I := 0; B := 0; FOR I := 1 TO 2 DO B := (I > 1) AND (I < 3)", "I=2 B=TRUE", "", 0},
        {"I := 0; R := 0.0; FOR I := 1 TO 2 DO R := R * 0.5 + I / 4", "I=2 R=real:0.625", "", 0},
        {"I := 0; X := 0; FOR I := 1 TO 2 DO X := -I + (I AND 6 OR 1 XOR 8)", "I=2 X=9", "", 0},
        {"I := 0; X := 0; FOR I := 1 TO 2 DO X := X + Y", "", "Variable not found: Y", 3},
        {"I := 0; FOR I := 3 DOWNTO 1 DO A[I] := I * 2; S := 0; FOR I := 1 TO 3 DO S := S + A[I]",
         "I=3 A[3]=6 A[2]=4 A[1]=2 S=12", "", 0},
        {"A[1] := 1; I := 0; S := 0; FOR I := 1 TO 2 DO S := S + A[I]", "", "Variable not found: A[2]", 3},
        {"A[1] := 1; I := 0; FOR I := 1 TO 2 DO BEGIN X := A[1] + A[I]; A[I + 1] := I END",
         "A[1]=1 I=2 X=2 A[2]=1 A[3]=2", "", 0},
        {"A[-1] := 1; A[0] := 2; I := 0; X := A[I - 1] + A[I]", "A[-1]=1 A[0]=2 I=0 X=3", "", 0},
        {"A[2] := 4; X := A[1.5]; Y := A[TRUE + 1]", "A[2]=4 X=4 Y=4", "", 0},
        {"A[1] := 'x'; I := 1; X := A[I] + 'y'", "A[1]='x' I=1 X='xy'", "", 0},
        {"S := 'AB'; I := 2; C := S[I]; S[I] := 'C'", "S='AC' I=2 C='B'", "", 0},
        {"A[1] := 1; I := 1; X := A[I] + A", "", "Array with same name exist : A", 24},
    });
}

// Variables that a script did not make itself: element names are matched
// by their exact text, also by scripts that compute the index.
TEST(Statements, ElementsMadeOutsideTheScript) {
    // The element is added under its exact text, so only a computed name that prints the same way
    // finds it: A[01] and A[-0] are never matched by A[1] and A[0], and a[1] keeps its lower case.
    struct Row {
        const char* name;  // added before the run, with the value 5
        const char* source;
        const char* vars;
        const char* error;
    };
    const Row rows[] = {
        {"A[1]", "I := 1; X := A[I]; A[I] := 6", "A[1]=6 I=1 X=5", ""},
        {"A[01]", "I := 1; A[I] := 7", "A[01]=5 I=1 A[1]=7", ""},
        {"A[01]", "I := 1; X := A[I]", "", "Variable not found: A[1]"},
        {"A[-0]", "I := 0; X := A[I]", "", "Variable not found: A[0]"},
        {"A[1,2]", "I := 1; X := A[I, 2]; Y := A[I]", "", "Variable not found: A[1]"},
        {"A[2147483647]", "I := 2147483646; X := A[I + 1]", "A[2147483647]=5 I=2147483646 X=5", ""},
        {"A[-2147483648]", "I := -2147483646; X := A[I - 2]", "A[-2147483648]=5 I=-2147483646 X=5", ""},
        {"A", "I := 1; X := A[I]", "", "Invalid variable type: A"},
        {"A[1]", "X := A['1']; A['01'] := 6", "A[1]=6 X=5", ""},
        {"a[1]", "I := 1; X := A[I]", "", "Variable not found: A[1]"},
    };
    for (const Row& r : rows) {
        Harness h;
        // Prepare runs first; clearing the list afterwards makes the added element the only
        // variable when Run starts.
        std::string main = h.calc.Prepare(r.source);
        h.calc.Variables().Clear();
        // AddVar keeps the name text as given; the later lookups show it is neither reformatted
        // nor upper-cased.
        ASSERT_TRUE(h.calc.AddVar({r.name, TValue::Integer(5)})) << r.name;
        bool ok = h.calc.Run(main);
        if (std::string(r.error).empty()) {
            EXPECT_TRUE(ok) << r.source << " -> " << h.Error();
            EXPECT_EQ(h.Vars(), r.vars) << r.name << ": " << r.source;
        } else {
            // On failure only the message is compared; unlike RunCases, no error code is checked
            // here.
            EXPECT_EQ(h.Error(), r.error) << r.name << ": " << r.source;
        }
    }
}

// Labels may be lists and ranges; the first matching branch wins (X=1 hits 1 before 1 .. 2), a
// reversed range 5 .. 3 still holds 4, an ELSE written first is used only when no label matches,
// and a value of another kind matches nothing and runs no branch.
TEST(Statements, Case) {
    RunCases({
        {"X := 4; CASE X OF 1, 3 .. 5: A := 1; ELSE A := 2 END", "X=4 A=1", "", 0},
        {"X := 2; CASE X OF 1, 3 .. 5: A := 1; ELSE A := 2 END", "X=2 A=2", "", 0},
        {"X := 2; CASE X OF ELSE A := 2; 2: A := 1; END", "X=2 A=1", "", 0},
        {"X := 'B'; CASE X OF 'A' .. 'C': A := 1; END", "X='B' A=1", "", 0},
        {"X := 4; CASE X OF 5 .. 3: A := 1; END", "X=4 A=1", "", 0},
        {"X := 1; CASE X OF 1: A := 1; 1 .. 2: A := 2; END", "X=1 A=1", "", 0},
        {"X := 'A'; CASE X OF 1: A := 1; END", "X='A'", "", 0},  // kinds differ: no match
        {"CASE 1 OF 1 A := 1; END", "", ": expected", 29},
        {"CASE 1 OF : A := 1; END", "", "Range defininition expected", 29},
        {"CASE 1 OF ELSE A := 1; ELSE A := 2; END", "", "Too many ELSEin CASE statement", 28},
        {"CASE 1 OF 'a' .. 2: A := 1; END", "", "Invalid typecast in CASE range", 1},
        {"CASE 1 2: A := 1; END", "", "OF expected", 14},
        {"CASE 1 OF 1: A := 1", "", "END expected", 10},
    });
}

// Only the first error of a run is kept: Q is never reported. ErrorText holds the text of the
// failing expression, with its trailing blank.
TEST(Errors, LogLinesAndFirstErrorRule) {
    Harness h;
    h.host.descriptor = "WIN <TZorImage>";
    h.host.event = "Init";
    EXPECT_FALSE(h.Run("X := Y + 1; Z := Q"));
    EXPECT_EQ(h.calc.ErrorText(), "Y + 1 ");
    EXPECT_FALSE(h.Run("X := Y + 1"));  // the next run logs it again
    // Each failed run appends one line: message, then the expression text, descriptor and event,
    // ending in CR LF.
    EXPECT_EQ(h.Log(),
              "Variable not found: Y (Y + 1  in WIN <TZorImage>) Init\r\n"
              "Variable not found: Y (Y + 1  in WIN <TZorImage>) Init\r\n");
}

// Assigning to a dotted name that resolves to nothing creates a plain variable with that text and
// logs it once; the second assignment reuses the variable and adds no line.
TEST(Errors, NamesThatDoNotResolveBecomeVariablesWithOneLogLine) {
    Harness h;
    EXPECT_TRUE(h.Run("ZORDB.MISSING.X := 1; ZORDB.MISSING.X := 2"));
    EXPECT_EQ(h.Vars(), "ZORDB.MISSING.X=2");
    EXPECT_EQ(h.Log(), "Add var ZORDB.MISSING.X (in  \r\n");
}

// With hasElement set, reading an unknown name gives an empty value instead of an error, and a
// name the host knows as a property is read and written through the host.
TEST(Errors, ElementNamesAndPropertiesThroughTheHost) {
    Harness h;
    h.host.hasElement = true;
    h.host.properties["VIS"] = TValue::Integer(1);
    EXPECT_TRUE(h.Run("X := NOSUCH; VIS := 0; Y := VIS"));
    EXPECT_EQ(h.Vars(), "X=empty Y=0");  // the property took the write: no variable VIS
    EXPECT_EQ(Show(h.host.properties["VIS"]), "0");
    EXPECT_FALSE(h.Run("X := A.B"));  // a dotted name still has to resolve
    EXPECT_EQ(h.Error(), "Variable not found: A.B");
}

// Doubles its single argument; returning false for another count makes the interpreter report
// "Invalid parameters, function" and the name.
bool Twice(TPasCalc&, TVarList& args, TVar& result) {
    if (args.Count() != 1) return false;
    result.Value = TValue::Integer(args[0].Value.ToInt32().value_or(0) * 2);
    return true;
}
// Adds 1 and writes it back through ValueAt; the result is the argument's Name, which the tests
// show as VAR for a bare variable and VALUE for an expression, and only the former changes the
// caller's variable.
bool Incr(TPasCalc&, TVarList& args, TVar& result) {
    if (args.Count() != 1) return false;
    args.ValueAt(0) = TValue::Integer(args[0].Value.ToInt32().value_or(0) + 1);
    result.Value = TValue::String(args[0].Name);
    return true;
}
// The exception's message is appended after " : " to the invalid-parameters error.
bool Boom(TPasCalc&, TVarList&, TVar&) { throw ScriptFunctionError("boom"); }
// Reports how many arguments arrived, so tests can see how the call text was split.
bool Count(TPasCalc&, TVarList& args, TVar& result) {
    result.Value = TValue::Integer(static_cast<int32_t>(args.Count()));
    return true;
}

TEST(Functions, CallsArgumentsAndRegistration) {
    auto run = [](const char* source, const char* vars, const char* error) {
        Harness h;
        // Registration trims the blanks and ignores case: the script calls TWICE, twice and Incr
        // alike.
        h.calc.RegisterFunction(" twice ", &Twice);
        h.calc.RegisterFunction("Incr", &Incr);
        h.calc.RegisterFunction("BOOM", &Boom);
        h.calc.RegisterFunction("count", &Count);
        bool ok = h.Run(source);
        if (std::string(error).empty()) {
            EXPECT_TRUE(ok) << source << " -> " << h.Error();
            EXPECT_EQ(h.Vars(), vars) << source;
        } else {
            EXPECT_EQ(h.Error(), error) << source;
        }
    };
    run("X := TWICE(21)", "X=42", "");
    run("X := twice(twice(2) + 1)", "X=10", "");
    // N goes 1 to 2 to 3 across the two calls; a call used as a statement still writes back.
    run("N := 1; M := INCR(N); INCR(N)", "N=3 M='VAR'", "");
    run("N := 1; M := INCR(N + 0)", "N=1 M='VALUE'", "");
    run("A[2] := 5; INCR(A[2])", "A[2]=6", "");
    // Both COUNT and COUNT() call the function with no arguments, giving 0, while the variable
    // COUNT keeps 5.
    run("COUNT := 5; X := COUNT; Y := COUNT()", "COUNT=5 X=0 Y=0", "");  // a function hides a variable
    // The inner call is one argument, so the outer call sees 3.
    run("X := COUNT(1, COUNT(2, 3), 4)", "X=3", "");
    run("X := COUNT(1, (2, 3))", "", "')' expected");
    run("X := COUNT(A[1, 2])", "", "] expected");  // commas in brackets split arguments
    run("X := TWICE(1,,2)", "", "Empty string - not expression");
    run("X := TWICE(1, 2)", "", "Invalid parameters, function TWICE");
    run("X := BOOM(1)", "", "Invalid parameters, function BOOM : boom");
    run("X := TWICE(Y)", "", "Variable not found: Y");
    run("X := TWICE(1 +)", "", "Unknown or invalid operator in expression: ");
    run("X := NOSUCH(1)", "", "Unknown function: NOSUCH");
    run("X := TWICE(1", "", "Invalid function params: 1");
    run("X := TWICE(1 2)", "", "Invalid expression in function params: 1 2");

    Harness h;
    EXPECT_TRUE(h.calc.RegisterFunction("F", &Twice));
    // Names match without case, so "f" replaces F's function instead of adding a second entry.
    EXPECT_TRUE(h.calc.RegisterFunction("f", &Incr));  // replaces
    EXPECT_EQ(h.calc.Functions().Count(), 1u);
    // A name that is not a valid identifier is refused.
    EXPECT_FALSE(h.calc.RegisterFunction("1F", &Twice));
    EXPECT_TRUE(h.calc.RegisterFunction("F", nullptr));  // removes
    EXPECT_FALSE(h.Run("X := F(1)"));
    EXPECT_EQ(h.Error(), "Unknown function: F");

    // A text evaluated again calls the function registered now.
    EXPECT_TRUE(h.calc.RegisterFunction("F", &Twice));
    // Reset clears the error left by the failed run; since only the first error is kept, Evaluate
    // would otherwise not start clean.
    h.calc.Reset();
    TVar v;
    ASSERT_TRUE(h.calc.Evaluate(Compile("F(4)"), v));
    EXPECT_EQ(Show(v.Value), "8");
    // Replacing entry 0 changes what the same text calls next, because the function is looked up
    // at each evaluation: F(4) now counts one argument.
    h.calc.Functions().Replace(0, &Count);
    ASSERT_TRUE(h.calc.Evaluate(Compile("F(4)"), v));
    EXPECT_EQ(Show(v.Value), "1");
}

// A function that makes variables while a statement runs.
bool Make(TPasCalc& calc, TVarList& args, TVar& result) {
    // Creates M<n> while the statement is still being evaluated. On pass 1, MAKE(1) makes M1
    // before M1 is read, so S goes 2, 4, 6.
    calc.SetVar({"M" + std::to_string(args[0].Value.ToInt32().value_or(0)), TValue::Integer(1)});
    result.Value = TValue::Integer(1);
    return true;
}

TEST(Functions, FunctionsThatMakeVariables) {
    Harness h;
    h.calc.RegisterFunction("MAKE", &Make);
    EXPECT_TRUE(h.Run("I := 0; S := 0; FOR I := 1 TO 3 DO S := S + MAKE(I) + M1"));
    EXPECT_EQ(h.Vars(), "I=3 S=6 M1=1 M2=1 M3=1");
    EXPECT_TRUE(h.Run("I := 0; FOR I := 1 TO 3 DO A[I] := MAKE(I)"));
    // M1 appears before A[1]: the right side runs, and makes its variable, before the target
    // element is created.
    EXPECT_EQ(h.Vars(), "I=3 M1=1 A[1]=1 M2=1 A[2]=1 M3=1 A[3]=1");
}

TEST(Routines, KnownBetweenPrepareAndRun) {
    Harness h;
    // Prepare moves FUNCTION and PROCEDURE declarations into the routine table and returns the
    // remaining main text; routines are callable from then on.
    std::string main = h.calc.Prepare(
        "FUNCTION DOUBLE(A): INTEGER; RESULT := A * 2;"
        "PROCEDURE SETX(V); BEGIN V := V + 1; W := 9 END;"
        "FUNCTION NORESULT(); X := 1;"
        "Z := 1");
    ASSERT_EQ(h.calc.ErrorCode(), 0) << h.Error();
    EXPECT_EQ(h.calc.Routines().Count(), 3u);
    TVar v;
    ASSERT_TRUE(h.calc.Evaluate(Compile("DOUBLE(21)"), v));
    EXPECT_EQ(Show(v.Value), "42");
    // Parameters given as bare variable names come back; everything else is undone.
    h.calc.Variables().AddQuiet({"N", TValue::Integer(1)});
    ASSERT_TRUE(h.calc.Evaluate(Compile("SETX(N)"), v));
    // V was bound to the bare name N, so N comes back as 2; W, made inside the procedure, is gone
    // afterwards.
    EXPECT_EQ(test::Dump(h.calc.Variables()), "N=2");
    EXPECT_FALSE(h.calc.Evaluate(Compile("DOUBLE(1, 2)"), v));
    EXPECT_EQ(h.Error(), "Wrong parameters amount, procedure DOUBLE");
    // The previous failure left an error behind; Reset clears it so the next call's own error is
    // the one reported.
    h.calc.Reset();
    EXPECT_FALSE(h.calc.Evaluate(Compile("NORESULT()"), v));
    EXPECT_EQ(h.Error(), "Function must return result : NORESULT");

    // Run empties the routine table: the same call is then unknown.
    EXPECT_TRUE(h.calc.Run(main));
    EXPECT_TRUE(h.calc.Routines().Empty());
    EXPECT_FALSE(h.calc.Run(Compile("Y := DOUBLE(2)")));
    EXPECT_EQ(h.Error(), "Unknown function: DOUBLE");
}

TEST(Routines, DeclarationErrors) {
    RunCases({
        {"PROCEDURE P(A: INTEGER); BEGIN END", "", "Invalid function call", 7},
        {"PROCEDURE 1(); X := 1", "", "Invalid procedure name", 4},
        {"PROCEDURE P; X := 1", "", "( expected", 2},
        {"PROCEDURE P(); X := 1; PROCEDURE P(); X := 2", "", "Duplicate procedure name", 24},
    });
}

TEST(Routines, RecursionIsBounded) {
    Harness h;
    // F calls itself without end; the interpreter stops at a fixed depth with an error instead of
    // exhausting the stack.
    h.calc.Prepare("FUNCTION F(N); RESULT := F(N + 1);");
    TVar v;
    EXPECT_FALSE(h.calc.Evaluate(Compile("F(1)"), v));
    EXPECT_NE(h.Error().find("nested too deeply"), std::string::npos) << h.Error();
}

TEST(Files, UsesAndInclude) {
    Harness h;
    auto write = [&](const char* name, const char* text) {
        // A temporary ofstream truncates the file, so the second write of self.pas replaces its
        // empty text with an INCLUDE of itself.
        std::ofstream(h.folder / name) << text;
        return (h.folder / name).string();
    };
    std::string lib = write("lib.pas", "FUNCTION HALF(X); RESULT := X / 2; Y := 5;");
    std::string self = write("self.pas", "");
    // self.pas now includes itself, which the last Prepare must reject as nested too deep.
    write("self.pas", ("INCLUDE '" + self + "'").c_str());

    // INCLUDE splices the file's text in: its routine goes into the table and its statement Y := 5
    // runs before X := 1.
    std::string main = h.calc.Prepare("INCLUDE '" + lib + "'; X := 1");
    EXPECT_EQ(h.calc.ErrorCode(), 0) << h.Error();
    EXPECT_EQ(h.calc.Routines().Count(), 1u);
    EXPECT_TRUE(h.calc.Run(main));
    EXPECT_EQ(h.Vars(), "Y=5 X=1");  // an included main text runs in place

    h.calc.Variables().Clear();
    main = h.calc.Prepare("USES '" + lib + "'; X := 1");
    EXPECT_TRUE(h.calc.Run(main));
    EXPECT_EQ(h.Vars(), "X=1");  // USES keeps only the routines

    h.calc.Prepare("INCLUDE 'no-such-file.pas'");
    // The message quotes the name with its quotes and gives the system error code; ErrorCode is
    // 25.
    EXPECT_EQ(h.Error(), "Can't open file \"'no-such-file.pas'\", error code 2");
    EXPECT_EQ(h.calc.ErrorCode(), 25);
    h.calc.Prepare("USES NOSUCHVAR");
    EXPECT_EQ(h.Error(), "Variable not found: NOSUCHVAR");
    h.calc.Prepare("USES 1 2");
    EXPECT_EQ(h.Error(), "Invalid filename \"1 2\" in USES statement");
    h.calc.Prepare("INCLUDE '" + self + "'");
    EXPECT_NE(h.Error().find("nested"), std::string::npos) << h.Error();
}

TEST(Guards, StepBudgetAndDeepNesting) {
    Harness h;
    // With 1000 steps an endless WHILE ends with an error instead of hanging.
    h.calc.SetStepBudget(1000);
    EXPECT_FALSE(h.Run("I := 0; WHILE TRUE DO I := I + 1"));
    EXPECT_EQ(h.Error(), "Step limit reached");
    // Every statement counts, the loop's own and each run of its body.
    h.calc.SetStepBudget(10);
    EXPECT_FALSE(h.Run("I := 0; FOR I := 1 TO 100 DO X := I"));
    EXPECT_EQ(h.Vars(), "I=9 X=8");
    EXPECT_FALSE(h.Run("I := 0; X := 0; WHILE TRUE DO BEGIN I := I + 1; X := X + I END"));
    EXPECT_EQ(h.Vars(), "I=2 X=3");

    Harness deep;
    // 5000 opening parentheses must fail with an error instead of overflowing the stack; the exact
    // message is checked only for the blocks.
    std::string parens(5000, '(');
    EXPECT_FALSE(deep.Run("X := " + parens + "1"));
    std::string blocks;
    for (int i = 0; i < 5000; ++i) blocks += "BEGIN ";
    blocks += "X := 1";
    for (int i = 0; i < 5000; ++i) blocks += " END";
    EXPECT_FALSE(deep.Run(blocks));
    EXPECT_NE(deep.Error().find("nested too deeply"), std::string::npos) << deep.Error();
}

TEST(Compile, CommentsCaseAndTokens) {
    struct Row {
        const char* source;
        const char* tokens;  // token texts, each followed by a blank
    };
    // Names are upper-cased but literal text keeps its case; // drops the rest of the line, an
    // unclosed { only reaches the end of its line, a lone } is dropped, a doubled quote gives two
    // literals, and ORDER is not split at OR.
    const Row rows[] = {
        {"x := 'aB' // note\ny := 1", "X := 'aB' Y := 1 "},
        {"x := 1 { not closed\ny := 2", "X := 1 Y := 2 "},
        {"x := 1 } y", "X := 1 Y "},
        {"a := 'it''s'", "A := 'it' 's' "},
        {"ORDER := ORX; TO1", "ORDER := ORX ; TO1 "},
        {"FOR I := 1..5 DO", "FOR I := 1 ..5 DO "},
        {"1 .. 5", "1 .. 5 "},
        {"X:=A<>B>=C", "X := A <> B >= C "},
        {"DOWNTO DO", "DOWNTO DO "},
        {"'a\"b'", "'a\" B ' "},
    };
    for (const Row& r : rows) {
        std::vector<Token> tokens = DecodePrepared(Compile(r.source));
        EXPECT_EQ(JoinTrailingBlank(tokens.data(), tokens.data() + tokens.size()), r.tokens) << r.source;
    }
    // Six tokens: ..X is an identifier, .. a range, 1X and 'S' are literals, and ORDER stays an
    // identifier while OR is the operator.
    auto codes = DecodePrepared(Compile("..X .. 1X 'S' ORDER OR"));
    ASSERT_EQ(codes.size(), 6u);
    EXPECT_EQ(codes[0].code, Tok::Ident);
    EXPECT_EQ(codes[1].code, Tok::Range);
    EXPECT_EQ(codes[2].code, Tok::Literal);
    EXPECT_EQ(codes[3].code, Tok::Literal);
    EXPECT_EQ(codes[4].code, Tok::Ident);
    EXPECT_EQ(codes[5].code, Tok::Or);
}

TEST(Names, ValidNames) {
    struct Row {
        const char* name;
        bool valid;
    };
    // A name may start with a letter, an underscore or dots and may end in one bracketed list of
    // integers; a space, a name inside brackets or text after the bracket make it invalid.
    const Row rows[] = {
        {"X", true},        {"_A1", true},     {".VIS", true},  {"..X", true},   {"A[1]", true},
        {"A[1,-2]", true},  {"\xC0\xE1", true}, {"", false},     {"1A", false},   {"A[B]", false},
        {"A[1]X", false},   {"A]", false},       {"A B", false},  {"A[1]]", false}, {"\xA8", true},
    };
    for (const Row& r : rows) EXPECT_EQ(IsValidName(r.name), r.valid) << r.name;
}

TEST(Variables, GetVarSetVarAndLists) {
    Harness h;
    EXPECT_TRUE(h.calc.SetVar({"a", TValue::Integer(1)}));
    TVar v;
    // Lookup trims blanks and ignores case, and the returned Name is the stored upper-case form.
    EXPECT_TRUE(h.calc.GetVar("  A ", v));
    EXPECT_EQ(v.Name, "A");
    EXPECT_TRUE(h.calc.SetVarValue("a", TValue::Integer(2)));
    // SetVarValue only changes an existing variable; it never creates one.
    EXPECT_FALSE(h.calc.SetVarValue("B", TValue::Integer(2)));
    EXPECT_FALSE(h.calc.SetVar({"1X", TValue::Integer(1)}));
    EXPECT_EQ(h.Vars(), "A=2");
    // Long lists keep their order and stay searchable.
    for (int i = 0; i < 50; ++i) h.calc.SetVar({"V" + std::to_string(i), TValue::Integer(i)});
    // VarIndex counts from 0: A is at 0, so V49 is at 50 and moves to 49 once V0 is removed.
    EXPECT_EQ(h.calc.VarIndex("V49"), 50);
    EXPECT_TRUE(h.calc.Variables().Remove("V0"));
    EXPECT_EQ(h.calc.VarIndex("V49"), 49);
    EXPECT_FALSE(h.calc.ArrayExists("V"));
    h.calc.SetVar({"V[3]", TValue::Integer(1)});
    // ArrayExists sees a name as an array only once an element with brackets exists; the plain V0
    // to V49 do not count.
    EXPECT_TRUE(h.calc.ArrayExists("V"));
}

}  // namespace
}  // namespace zorvik
