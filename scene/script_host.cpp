#include "scene/script_host.h"

#include "base/cp1251.h"
#include "scene/db.h"
#include "scene/element.h"
#include "scene/engine.h"

namespace zorvik {

bool SceneScriptHost::ReadPath(std::string_view name, const TVarList& variables, TValue& value) {
    return GetByPath(PathScope{&engine_.DB(), engine_.scripts.owner, &variables}, name, value);
}

namespace {

// A path walk as it went last time, step by step, for paths whose every step
// but the last goes to a child by Id, to the root by "ZORDB", or up by a
// leading ".". Before it is used again each step is confirmed the way
// GetValue would decide it now: the element has no variable of that name (its
// list's version is unchanged), its class has no such property (classes do not
// change), and for a child, no earlier child has the Id; only then the same
// child. Element classes that override GetValue ask the base first, so what
// the base decides stands. Steps through variables and other special names
// depend on values and are never kept.
struct ScenePathMemo final : ScriptPathMemo {
    enum class Kind : uint8_t { Parent, Child, Root };
    struct Step {
        Kind kind = Kind::Parent;
        std::string_view segment;
        uint64_t fromVersion = 0;  // the variables of the element stepped from
        size_t index = 0;          // Child: its position
        const TZorElement* to = nullptr;
        uint32_t toId = 0;
        std::string id;  // Child: its Id as it was (an Id still so still fits)
    };
    std::string name;
    const TZorElement* start = nullptr;
    uint32_t startId = 0;
    std::vector<Step> steps;
    std::string_view last;
    const PropDef* prop = nullptr;  // the last segment's property; null: ask the element
    uint64_t lastVersion = 0;       // the variables of the element reached
    bool valid = false;
    int retryAfter = 0;  // reads to go before a path that could not be kept is tried again
};

uint64_t VariablesVersion(const TZorElement& e) {
    const TVarList* vars = e.Variables();
    return vars ? vars->Version() : 0;
}

// The first child whose Id is `segment`, or -1.
int ChildById(const TZorElement& e, std::string_view segment) {
    for (size_t i = 0; i < e.ChildCount(); ++i)
        if (UpperAsciiEquals(e.Child(i).Id, segment)) return static_cast<int>(i);
    return -1;
}

// Records the walk of `memo.name` from `start`; false when it cannot be kept.
bool Record(ScenePathMemo& memo, TZorElement* start) {
    memo.valid = false;
    memo.steps.clear();
    if (!start) return false;
    memo.start = start;
    memo.startId = start->ElementId();
    std::string_view path = memo.name;
    TZorElement* current = start;
    size_t i = 0;
    while (i < path.size() && path[i] == '.') {
        current = current->Parent();
        if (!current) return false;
        memo.steps.push_back(ScenePathMemo::Step{});  // a Parent step
        ++i;
    }
    std::string_view rest = path.substr(i);
    for (;;) {
        size_t dot = rest.find('.');
        if (dot == std::string_view::npos) break;
        ScenePathMemo::Step step;
        step.segment = rest.substr(0, dot);
        rest = rest.substr(dot + 1);
        if (step.segment.empty()) return false;
        const TVarList* vars = current->Variables();
        if ((vars && vars->Find(step.segment)) || current->FindProp(step.segment)) return false;
        step.fromVersion = VariablesVersion(*current);
        int child = ChildById(*current, step.segment);
        if (child >= 0) {
            step.kind = ScenePathMemo::Kind::Child;
            step.index = static_cast<size_t>(child);
            current = &current->Child(step.index);
            step.to = current;
            step.toId = current->ElementId();
            step.id = current->Id;
        } else if (step.segment == "ZORDB") {
            // The special names checked before "ZORDB" are all other words.
            step.kind = ScenePathMemo::Kind::Root;
            current = &current->Owner();
        } else {
            return false;
        }
        memo.steps.push_back(step);
    }
    memo.last = rest;
    memo.prop = nullptr;
    const TVarList* vars = current->Variables();
    if (!(vars && vars->Find(rest))) memo.prop = current->FindProp(rest);
    memo.lastVersion = VariablesVersion(*current);
    memo.valid = true;
    return true;
}

// The element the kept walk reaches now, or null when a step no longer holds.
TZorElement* Replay(const ScenePathMemo& memo, TZorElement* start) {
    if (!start || start != memo.start || start->ElementId() != memo.startId) return nullptr;
    TZorElement* current = start;
    for (const ScenePathMemo::Step& step : memo.steps) {
        switch (step.kind) {
            case ScenePathMemo::Kind::Parent:
                current = current->Parent();
                break;
            case ScenePathMemo::Kind::Child: {
                if (VariablesVersion(*current) != step.fromVersion || step.index >= current->ChildCount())
                    return nullptr;
                TZorElement& child = current->Child(step.index);
                if (&child != step.to || child.ElementId() != step.toId || child.Id != step.id)
                    return nullptr;
                for (size_t i = 0; i < step.index; ++i)
                    if (UpperAsciiEquals(current->Child(i).Id, step.segment)) return nullptr;
                current = &child;
                break;
            }
            case ScenePathMemo::Kind::Root:
                if (VariablesVersion(*current) != step.fromVersion || ChildById(*current, step.segment) >= 0)
                    return nullptr;
                current = &current->Owner();
                break;
        }
        if (!current) return nullptr;
    }
    return current;
}

}  // namespace

bool SceneScriptHost::ReadPathMemo(std::string_view name, const TVarList& variables, TValue& value,
                                   std::unique_ptr<ScriptPathMemo>& memo) {
    // Only this host makes memos that name it, and they are all ScenePathMemos.
    ScenePathMemo* kept = memo && memo->host == this ? static_cast<ScenePathMemo*>(memo.get()) : nullptr;
    if (!kept || kept->name != name) {
        auto fresh = std::make_unique<ScenePathMemo>();
        fresh->host = this;
        fresh->name = std::string(name);
        kept = fresh.get();
        memo = std::move(fresh);
    }
    TZorElement* start = engine_.scripts.owner;
    TZorElement* element = kept->valid ? Replay(*kept, start) : nullptr;
    if (!element) {
        if (kept->retryAfter > 0) {
            --kept->retryAfter;
            return ReadPath(name, variables, value);
        }
        if (!Record(*kept, start)) {
            kept->retryAfter = 64;
            return ReadPath(name, variables, value);
        }
        element = Replay(*kept, start);
        if (!element) return ReadPath(name, variables, value);
    }
    if (kept->prop) {
        const uint64_t version = VariablesVersion(*element);
        if (version != kept->lastVersion) {
            // A variable of the element comes before its properties.
            const TVarList* vars = element->Variables();
            if (vars && vars->Find(kept->last)) {
                kept->prop = nullptr;
            } else {
                kept->lastVersion = version;
            }
        }
    }
    if (kept->prop) {
        value = element->GetProp(*kept->prop);
    } else if (!element->GetValue(kept->last, value)) {
        value = TValue();
    }
    return true;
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
