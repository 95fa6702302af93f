// The scene side of the interpreter: names that are not script variables are
// element paths from the script's owner, texts come from the language table,
// and log lines name the owner and the event.
#pragma once

#include "script/calc.h"

namespace zorvik {

class Engine;

class SceneScriptHost : public ScriptHost {
public:
    explicit SceneScriptHost(Engine& engine) : engine_(engine) {}

    bool ReadPath(std::string_view name, const TVarList& variables, TValue& value) override;
    bool ReadPathMemo(std::string_view name, const TVarList& variables, TValue& value,
                      std::unique_ptr<ScriptPathMemo>& memo) override;
    bool WritePath(std::string_view name, const TVarList& variables, const TValue& value) override;
    std::string TranslateKey(std::string_view key) override;
    std::string ErrorLogPath() override;
    std::string ElementDescriptor() override;
    std::string EventName() override;

private:
    Engine& engine_;
};

}  // namespace zorvik
