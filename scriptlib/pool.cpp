/*
 * Builds the fixed set of interpreters, giving each the scene host, the pool as its UserData and
 * the whole library. It then installs the pool as the engine's script backend, and each backend
 * call forwards to the interpreter for the given instance number.
 */
#include "scriptlib/pool.h"

#include "scene/element.h"

namespace zorvik {

InterpreterPool::InterpreterPool(Engine& engine) : engine_(engine), host_(engine) {
    for (auto& calc : calcs_) {
        calc = std::make_unique<TPasCalc>();
        calc->SetHost(&host_);
        calc->UserData = this;
        RegisterScriptLibrary(*calc);
    }
    engine_.scripts.backend = this;
}

InterpreterPool::~InterpreterPool() {
    // The backend is cleared only if it is still this pool, so a pool created later keeps its
    // registration.
    if (engine_.scripts.backend == this) engine_.scripts.backend = nullptr;
}

std::string InterpreterPool::Prepare(int instance, const std::string& source) {
    return Instance(instance).Prepare(source);
}

void InterpreterPool::Run(int instance, TZorElement&, const std::string& prepared) { Instance(instance).Run(prepared); }

TVarList& InterpreterPool::Variables(int instance) { return Instance(instance).Variables(); }

InterpreterPool& PoolOf(TPasCalc& calc) { return *static_cast<InterpreterPool*>(calc.UserData); }

RandomGenerator& SharedRandom(TPasCalc& calc) { return PoolOf(calc).GetEngine().random; }

void InterpreterPool::ReportRefusedRun(TZorElement& element, const std::string& eventName) {
    Instance(0).AppendLog("Script runs nested too deeply, run refused (in " + element.Id + " <" +
                          std::string(element.ClassName()) + ">) " + eventName);
}

}  // namespace zorvik
