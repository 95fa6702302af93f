// Times script workloads in the engine's interpreter: each workload is
// prepared once and run once in a fresh engine with the whole library, the
// way an element script runs. Prints "NAME<TAB>SECONDS" per workload.
// bench/compare_lua.sh runs the same workloads in Lua 5.4 and prints the ratios.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"
#include "scriptlib/pool.h"

namespace {

// `name` both labels the output line and selects the workload on the command line; `script` is the
// source text given to the interpreter.
struct Workload {
    const char* name;
    const char* script;
};

// property_paths reads ZORDB.ROOM.DOOR.X through the element tree that RunWorkload builds with
// those ids.
const Workload kWorkloads[] = {
    {"int_arith",
     "S := 0; I := 0; FOR I := 1 TO 2000000 DO S := S + (I AND 7) * 3 - 1"},
    {"real_arith",
     "R := 0.0; I := 0; FOR I := 1 TO 1000000 DO R := R * 0.999 + I / 3.0"},
    {"string_build",
     "J := 0; I := 0; FOR J := 1 TO 5000 DO BEGIN S := ''; FOR I := 1 TO 100 DO S := S + 'xy' END"},
    {"array_elements",
     "I := 0; K := 0; S := 0; FOR I := 1 TO 1000 DO A[I] := I; "
     "FOR K := 1 TO 2000 DO FOR I := 1 TO 1000 DO S := S + A[I]"},
    {"library_calls",
     "I := 0; N := 0; FOR I := 1 TO 300000 DO N := N + Length(IntToStr(I))"},
    {"property_paths",
     "I := 0; S := 0; FOR I := 1 TO 1000000 DO S := S + ZORDB.ROOM.DOOR.X"},
};

// Every call builds a fresh engine, pool and element tree, so no workload sees state left by
// another. Only Run is timed, not the setup or Prepare.
double RunWorkload(const Workload& w) {
    zorvik::Engine engine;
    zorvik::InterpreterPool pool(engine);
    zorvik::TZorDB& db = engine.DB();
    zorvik::TZorElement* room = zorvik::CreateChild(db, "TZorScreen");
    room->Id = "ROOM";
    zorvik::TZorElement* door = zorvik::CreateChild(*room, "TZorImage");
    door->Id = "DOOR";
    door->rX = 5;
    engine.scripts.owner = door;

    zorvik::TPasCalc& calc = pool.Instance(1);
    std::string prepared = calc.Prepare(w.script);
    auto start = std::chrono::steady_clock::now();
    bool ok = calc.Run(prepared);
    auto stop = std::chrono::steady_clock::now();
    // A failed run still returns its time. The error goes to stderr, so stdout holds only result
    // lines.
    if (!ok) std::fprintf(stderr, "%s: %s\n", w.name, calc.ErrorMessage().c_str());
    return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // A first argument "--list" prints the names and exits. Otherwise the arguments pick workloads
    // by exact name, unknown names match nothing, and with no arguments every workload runs.
    // Results follow table order, not argument order.
    std::vector<const char*> wanted(argv + 1, argv + argc);
    if (!wanted.empty() && std::strcmp(wanted[0], "--list") == 0) {
        for (const Workload& w : kWorkloads) std::printf("%s\n", w.name);
        return 0;
    }
    for (const Workload& w : kWorkloads) {
        bool selected = wanted.empty();
        for (const char* name : wanted) selected |= std::strcmp(name, w.name) == 0;
        if (selected) std::printf("%s\t%.4f\n", w.name, RunWorkload(w));
    }
    return 0;
}
