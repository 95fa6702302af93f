// The interpreter pool: ten interpreters, one per nesting level of script
// runs, each with the whole script library registered. Creating a pool for an
// engine makes the engine's scripts prepare and run in it.
#pragma once

#include <array>
#include <memory>

#include "scene/engine.h"
#include "scene/script_host.h"
#include "script/calc.h"

namespace zorvik {

class InterpreterPool : public ScriptBackend {
public:
    explicit InterpreterPool(Engine& engine);
    ~InterpreterPool() override;

    TPasCalc& Instance(int i) { return *calcs_[static_cast<size_t>(i)]; }
    // The interpreter of the current nesting level.
    TPasCalc& Current() { return Instance(engine_.scripts.CurrentInstance()); }
    Engine& GetEngine() { return engine_; }

    std::string Prepare(int instance, const std::string& source) override;
    void Run(int instance, TZorElement& owner, const std::string& prepared) override;
    TVarList& Variables(int instance) override;
    void ReportRefusedRun(TZorElement& element, const std::string& eventName) override;

private:
    Engine& engine_;
    SceneScriptHost host_;
    std::array<std::unique_ptr<TPasCalc>, kInstances> calcs_;
};

// Registers every library function into an interpreter.
void RegisterScriptLibrary(TPasCalc& calc);

// The pool an interpreter belongs to (its UserData); every interpreter that
// runs library functions belongs to one.
InterpreterPool& PoolOf(TPasCalc& calc);
// The engine-wide random generator, as library functions reach it.
RandomGenerator& SharedRandom(TPasCalc& calc);

}  // namespace zorvik
