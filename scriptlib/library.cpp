// The registration of every script function. Each themed file of this folder
// ends with a table of its functions; this joins them.
#include "scriptlib/engine.h"
#include "scriptlib/general.h"
#include "scriptlib/pool.h"

namespace zorvik {

// The engine functions first, then the general ones; no name is registered twice.
void RegisterScriptLibrary(TPasCalc& calc) {
    scriptlib::RegisterEngineFunctions(calc);
    scriptlib::RegisterGeneralFunctions(calc);
}

}  // namespace zorvik
