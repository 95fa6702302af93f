// TZorElement: the base of every scene element. It holds the tree, the
// position, visibility and layer, the event scripts, the element's variables,
// reads and writes by name, element paths, and the recursive passes that the
// element kinds refine.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/props.h"
#include "script/value.h"
#include "script/varlist.h"

namespace zorvik {

class Engine;
class TZorDB;
struct TZorClass;

enum class TZorPosHor : uint8_t { phLeft = 0, phCenter = 1, phRight = 2 };
enum class TZorPosVert : uint8_t { pvTop = 0, pvCenter = 1, pvBottom = 2 };

// The twelve event scripts every element has, in field order.
enum class ScriptSlot : uint8_t {
    MouseMove,
    Init,
    MouseUp,
    VarRS,
    MouseOut,
    MouseIn,
    AfterLoad,
    MouseDown,
    Update,
    Process,
    Show,
    Render,
};
constexpr size_t kScriptSlots = 12;

// An event script: its source as set, and the prepared form that runs.
struct EventScript {
    std::string source;
    std::string prepared;
};

class TZorElement {
public:
    // A child element, appended to `parent`'s children.
    TZorElement(const TZorClass& cls, TZorElement& parent);
    virtual ~TZorElement();

    TZorElement(const TZorElement&) = delete;
    TZorElement& operator=(const TZorElement&) = delete;

    // Creates a child of class T under `parent` and returns it; the parent owns it.
    template <class T>
    static T& Make(TZorElement& parent) {
        auto child = std::make_unique<T>(parent);
        T& ref = *child;
        parent.children_.push_back(std::move(child));
        return ref;
    }

    // --- identity and tree --------------------------------------------------
    const TZorClass& Class() const { return *class_; }
    std::string_view ClassName() const;
    bool IsClass(std::string_view exactName) const { return ClassName() == exactName; }
    uint32_t ElementId() const { return elementId_; }
    TZorElement* Parent() const { return parent_; }
    TZorDB& Owner() const { return *owner_; }
    Engine& GetEngine() const { return *engine_; }
    // Number of ancestors: 0 for the root.
    int TreeDepth() const { return treeDepth_; }

    size_t ChildCount() const { return children_.size(); }
    TZorElement& Child(size_t i) const { return *children_[i]; }
    int IndexOfChild(const TZorElement& child) const;
    // Removes and destroys this element; the siblings keep their order. Not for the root.
    void Destroy();
    // Destroys every child.
    void ClearChildren();
    // Moves a child to the end of the list; the others keep their order.
    void MoveChildToEnd(TZorElement& child);

    TZorElement* FindByKey(int32_t key);
    void ClearLoaded();

    // --- fields ---------------------------------------------------------------
    bool Loaded = false;
    bool MousedNotVis = false;
    bool MousedVis = true;
    bool NoMsZorDB = false;
    bool MsKeep = false;
    bool NotSave = false;
    bool AutoInit = true;
    bool NeedsLoad = false;
    std::string Id;
    std::string Tag;
    int32_t Key = 0;
    double rX = 0;
    double rY = 0;
    bool Vis = true;

    int32_t Order() const { return order_; }
    // Stores the layer and widens the root's layer range.
    void SetOrder(int32_t order);

    // `X`/`Y`: the position rounded half to even.
    int32_t X() const;
    int32_t Y() const;

    EventScript& Script(ScriptSlot slot) { return scripts_[static_cast<size_t>(slot)]; }
    const EventScript& Script(ScriptSlot slot) const { return scripts_[static_cast<size_t>(slot)]; }
    // Stores, translates and prepares an event script source.
    void SetScriptSource(EventScript& script, const std::string& source);

    // The element's variables; none until RunInit or RunInitPr creates them.
    TVarList* Variables() { return variables_.get(); }
    const TVarList* Variables() const { return variables_.get(); }

    // --- virtual operations, in slot order -------------------------------------
    virtual void SetVis(bool v) { Vis = v; }
    virtual void SetX(double v) { rX = v; }
    virtual void SetY(double v) { rY = v; }
    virtual void SetSizeX(int32_t) {}
    virtual void SetSizeY(int32_t) {}
    virtual int32_t GetSizeX() const { return 0; }
    virtual int32_t GetSizeY() const { return 0; }
    virtual int32_t AbsX() const;
    virtual int32_t AbsY() const;
    virtual TZorElement* HitTest(int32_t layer, int32_t x, int32_t y, int32_t margin, int32_t threshold);
    virtual void SetPos(double x, double y) {
        rX = x;
        rY = y;
    }
    // Reads the element's game-file block; see scene/gamefile.h for the rules.
    virtual void LoadFromData(std::string_view block);
    virtual void Render(int32_t layer, uint32_t colour, double offsetX, double offsetY, bool single);
    virtual void RunProcess();
    virtual void RunShow();
    virtual void MouseIn();
    virtual void MouseOut();
    virtual void MouseDown();
    virtual void MouseUp();
    virtual void MouseMove();
    virtual void RunUpdate();
    virtual void RunInit();
    virtual void RunInitPr();
    virtual void RunAfterLoad();
    virtual void LoadResources();
    virtual void ReloadResources();
    // Overrides ask the base version first and add names only where it has
    // none (the script host's path memos rely on that).
    virtual bool GetValue(std::string_view name, TValue& value);
    virtual bool SetValue(std::string_view name, const TValue& value);

    // For a text element, the width of its text at its scale; others have none.
    virtual bool TextWidth(double& width) const { return false; }

    // --- published properties ------------------------------------------------
    const PropDef* FindProp(std::string_view anyCaseName) const;
    TValue GetProp(const PropDef& prop) const;
    // Writes through the property's setter, converting as a script write does:
    // a non-integer string becomes 0 for ordinal properties. False when the
    // value cannot be converted to the property's kind.
    bool SetProp(const PropDef& prop, const TValue& value);

    // --- running scripts --------------------------------------------------------
    // Runs one event script under the current event name (see Engine).
    void RunScript(const EventScript& script, TVarList* capture = nullptr);
    // Sets the event name, then runs the script.
    void RunEvent(const EventScript& script, std::string_view eventName, TVarList* capture = nullptr);

protected:
    // The root: its own owner, with no parent.
    TZorElement(const TZorClass& cls, Engine& engine, TZorDB& self);

    // Calls `fn` on every child in order. Children may not be added or removed meanwhile.
    template <class Fn>
    void ForEachChild(Fn&& fn) {
        for (auto& child : children_) fn(*child);
    }

    // The base passes, for kinds that run them after their own work.
    void InitWithEvent(std::string_view eventName);
    void ReassignResourceProperties();

private:
    bool SpecialWord(std::string_view name, TValue& value);

    const TZorClass* class_;
    TZorDB* owner_;
    Engine* engine_;
    TZorElement* parent_ = nullptr;
    int treeDepth_ = 0;
    uint32_t elementId_ = 0;
    int32_t order_ = 0;
    std::array<EventScript, kScriptSlots> scripts_;
    std::unique_ptr<TVarList> variables_;
    std::vector<std::unique_ptr<TZorElement>> children_;
};

// Element paths: zero or more leading "." (each climbs to the parent), then
// "."-separated components. Every component but the last selects an element:
// a value the current element knows (which must be an element reference), else
// a script variable holding a reference (`scriptVariables`, may be null), else
// the word "ZORDB". The last component is read or written on the element reached.
// A read succeeds once that element is reached, even if it does not know the name
// (the value is then empty).
// `start` may be null (no script owner); "ZORDB" still reaches `root`.
struct PathScope {
    TZorDB* root = nullptr;
    TZorElement* start = nullptr;
    const TVarList* scriptVariables = nullptr;
};
bool GetByPath(const PathScope& scope, std::string_view path, TValue& value);
bool SetByPath(const PathScope& scope, std::string_view path, const TValue& value);

}  // namespace zorvik
