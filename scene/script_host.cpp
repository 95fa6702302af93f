#include "scene/script_host.h"

#include "scene/db.h"
#include "scene/engine.h"

namespace zorvik {

bool SceneScriptHost::ReadPath(std::string_view name, const TVarList& variables, TValue& value) {
    return GetByPath(PathScope{&engine_.DB(), engine_.scripts.owner, &variables}, name, value);
}

bool SceneScriptHost::WritePath(std::string_view name, const TVarList& variables, const TValue& value) {
    return SetByPath(PathScope{&engine_.DB(), engine_.scripts.owner, &variables}, name, value);
}

std::string SceneScriptHost::TranslateKey(std::string_view key) { return engine_.DB().TranslateKey(key); }

// Beside the game file; in the current folder while no game is loaded.
std::string SceneScriptHost::ErrorLogPath() {
    TZorDB& db = engine_.DB();
    if (db.GameDirReal().empty()) return "zorvik.err";
    return db.GameFilePath("zorvik.err", true).value_or("zorvik.err");
}

std::string SceneScriptHost::ElementDescriptor() {
    const TZorElement* owner = engine_.scripts.owner;
    if (!owner) return {};
    return owner->Id + " <" + std::string(owner->ClassName()) + ">";
}

std::string SceneScriptHost::EventName() { return engine_.scripts.eventName; }

}  // namespace zorvik
