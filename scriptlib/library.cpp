// The registration of every script function. Each themed file of this folder
// ends with a table of its functions; this joins them.
#include "scriptlib/general.h"
#include "scriptlib/pool.h"

namespace zorvik {

void RegisterScriptLibrary(TPasCalc& calc) { scriptlib::RegisterGeneralFunctions(calc); }

}  // namespace zorvik
