/*
 * Implements the base of every element: a tree in which each element owns its children,
 * registration with the engine under an element id, script runs with one interpreter per nesting
 * depth, and the recursive init, load, show, process and render passes. Names are resolved in a
 * fixed order: the element's own variables, then class properties, then child Ids, then special
 * words. WalkPath builds on that lookup to follow dotted paths through element references.
 */
#include "scene/element.h"

#include <algorithm>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/gamefile.h"

namespace zorvik {

// A child takes its owner and engine from its parent and sits one level deeper; the engine
// registration gives the id that element references hold.
TZorElement::TZorElement(const TZorClass& cls, TZorElement& parent)
    : class_(&cls), owner_(parent.owner_), engine_(parent.engine_), parent_(&parent),
      treeDepth_(parent.treeDepth_ + 1) {
    elementId_ = engine_->RegisterElement(*this);
}

// The root is its own owner and has no parent.
TZorElement::TZorElement(const TZorClass& cls, Engine& engine, TZorDB& self)
    : class_(&cls), owner_(&self), engine_(&engine) {
    elementId_ = engine_->RegisterElement(*this);
}

// Children are destroyed, and so unregister, before this element unregisters.
TZorElement::~TZorElement() {
    children_.clear();
    engine_->UnregisterElement(*this);
}

std::string_view TZorElement::ClassName() const { return class_->name; }

// This is a linear search that gives a 0-based index, or -1 for an element that is not a child.
int TZorElement::IndexOfChild(const TZorElement& child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == &child) return static_cast<int>(i);
    return -1;
}

// The root, having no parent, cannot be destroyed this way. Erasing the owning pointer deletes
// this element, so nothing may touch its members afterwards.
void TZorElement::Destroy() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    if (it != siblings.end()) siblings.erase(it);  // destroys this
}

void TZorElement::ClearChildren() { children_.clear(); }

// The last child renders last and is hit-tested first, because Render walks forward and HitTest
// walks backward.
void TZorElement::MoveChildToEnd(TZorElement& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& p) { return p.get() == &child; });
    if (it == children_.end()) return;
    std::unique_ptr<TZorElement> moved = std::move(*it);
    children_.erase(it);
    children_.push_back(std::move(moved));
}

// The search is depth-first, checking this element before its children in order, so the first
// match in tree order wins.
TZorElement* TZorElement::FindByKey(int32_t key) {
    if (Key == key) return this;
    for (auto& child : children_)
        if (TZorElement* found = child->FindByKey(key)) return found;
    return nullptr;
}

void TZorElement::ClearLoaded() {
    Loaded = false;
    for (auto& child : children_) child->ClearLoaded();
}

void TZorElement::SetOrder(int32_t order) {
    order_ = order;
    owner_->WidenOrder(order);
}

// For example, rX of 2.5 is rounded by RoundToInt32.
int32_t TZorElement::X() const { return RoundToInt32(rX); }
int32_t TZorElement::Y() const { return RoundToInt32(rY); }

// Adds the rounded X of every ancestor up to the root; Render instead sums the unrounded rX
// values.
int32_t TZorElement::AbsX() const { return parent_ ? parent_->AbsX() + X() : X(); }
int32_t TZorElement::AbsY() const { return parent_ ? parent_->AbsY() + Y() : Y(); }

// --- scripts ------------------------------------------------------------------

void TZorElement::SetScriptSource(EventScript& script, const std::string& source) {
    // The source is kept as given, while the translated text is prepared by the backend for the
    // current instance; with no backend, the translated text is stored unprepared.
    script.source = source;
    std::string translated = owner_->TranslateScript(source);
    ScriptPool& pool = engine_->scripts;
    script.prepared = pool.backend ? pool.backend->Prepare(pool.CurrentInstance(), translated) : translated;
}

void TZorElement::RunScript(const EventScript& script, TVarList* capture) {
    ScriptPool& pool = engine_->scripts;
    // Every nesting level has its own interpreter; a run that would need an
    // eleventh one is refused rather than sharing an instance that is busy.
    if (pool.depth + 1 > ScriptBackend::kInstances) {
        if (pool.backend) pool.backend->ReportRefusedRun(*this, pool.eventName);
        return;
    }
    ++pool.depth;
    ScriptBackend* backend = pool.backend;
    const int instance = pool.CurrentInstance();
    // The instance's variables are cleared even when the script is empty, so captured variables
    // never leak from an earlier run.
    if (backend) backend->Variables(instance).Clear();
    if (backend && !script.prepared.empty()) {
        // The previous owner is restored afterwards, so a nested run does not change the owner
        // that the outer script sees.
        TZorElement* savedOwner = pool.owner;
        pool.owner = this;
        backend->Run(instance, *this, script.prepared);
        pool.owner = savedOwner;
        if (capture)
            for (const TVar& var : backend->Variables(instance)) capture->AddQuiet(var);
    }
    --pool.depth;
}

void TZorElement::RunEvent(const EventScript& script, std::string_view eventName, TVarList* capture) {
    // The event name is not restored after the run, so once a nested run returns, the engine still
    // holds the inner event's name.
    engine_->scripts.eventName = std::string(eventName);
    RunScript(script, capture);
}

// --- passes -------------------------------------------------------------------

void TZorElement::InitWithEvent(std::string_view eventName) {
    // Each init replaces the variable list, which then holds whatever the init script left;
    // GetValue and SetValue treat those variables as the element's own names.
    variables_ = std::make_unique<TVarList>();
    RunEvent(Script(ScriptSlot::Init), eventName, variables_.get());
}

void TZorElement::RunInit() {
    // A screen without AutoInit is skipped together with its whole subtree. RunInitPr initialises
    // its element unconditionally but still sends its children through this check.
    if (IsClass("TZorScreen") && !AutoInit) return;
    InitWithEvent("Init");
    ForEachChild([](TZorElement& c) { c.RunInit(); });
}

void TZorElement::RunInitPr() {
    InitWithEvent("InitPr");
    ForEachChild([](TZorElement& c) { c.RunInit(); });
}

void TZorElement::RunAfterLoad() {
    RunEvent(Script(ScriptSlot::AfterLoad), "Load");
    ForEachChild([](TZorElement& c) { c.RunAfterLoad(); });
}

void TZorElement::RunShow() {
    RunEvent(Script(ScriptSlot::Show), "Show");
    ForEachChild([](TZorElement& c) { c.RunShow(); });
}

void TZorElement::RunProcess() {
    // An element that is hidden and not MousedNotVis skips its own process script and its whole
    // subtree.
    if (!Vis && !MousedNotVis) return;
    RunEvent(Script(ScriptSlot::Process), "Process");
    ForEachChild([](TZorElement& c) { c.RunProcess(); });
}

// Update runs only on this element and does not recurse.
void TZorElement::RunUpdate() { RunEvent(Script(ScriptSlot::Update), "Update"); }
void TZorElement::MouseIn() { RunEvent(Script(ScriptSlot::MouseIn), "ms_In"); }
void TZorElement::MouseOut() { RunEvent(Script(ScriptSlot::MouseOut), "ms_Out"); }
void TZorElement::MouseDown() { RunEvent(Script(ScriptSlot::MouseDown), "ms_Down"); }
void TZorElement::MouseUp() { RunEvent(Script(ScriptSlot::MouseUp), "ms_Up"); }
void TZorElement::MouseMove() { RunEvent(Script(ScriptSlot::MouseMove), "ms_Move"); }

TZorElement* TZorElement::HitTest(int32_t layer, int32_t x, int32_t y, int32_t margin, int32_t threshold) {
    // A hidden element takes part only when MousedNotVis is set, and a visible one only when
    // MousedVis is set. Coordinates become local to the element, and children are tried from last
    // to first. The base never reports itself as the hit.
    if ((!Vis && !MousedNotVis) || (Vis && !MousedVis)) return nullptr;
    const int32_t cx = x - X(), cy = y - Y();
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if (TZorElement* hit = (*it)->HitTest(layer, cx, cy, margin, threshold)) return hit;
    return nullptr;
}

void TZorElement::Render(int32_t layer, uint32_t colour, double offsetX, double offsetY, bool single) {
    // Resources are loaded on first render; only visible children are drawn, each offset by this
    // element's unrounded position.
    if (!Loaded) LoadResources();
    for (auto& child : children_)
        if (child->Vis) child->Render(layer, colour, offsetX + rX, offsetY + rY, false);
}

// Image and font properties load their resource when assigned; assigning each
// its own value loads whatever the element needs.
void TZorElement::ReassignResourceProperties() {
    for (const PropDef& prop : class_->props) {
        std::string upper = UpperAscii(prop.name);
        // Only properties whose upper-cased name starts with "IM", or is exactly "FONT", are
        // reassigned, and then only if they are string-encoded.
        if (upper.rfind("IM", 0) != 0 && upper != "FONT") continue;
        if (prop.Encoding() == PropEncoding::Str) prop.setText(*this, prop.getText(*this));
    }
}

void TZorElement::LoadResources() {
    if (Loaded) return;
    ReassignResourceProperties();
    // Loaded is set before the children load; ClearLoaded resets the flag over the whole subtree
    // so the next render loads again.
    Loaded = true;
    ForEachChild([](TZorElement& c) { c.LoadResources(); });
}

void TZorElement::ReloadResources() {
    // Only elements already loaded reassign their resources, but the walk still reaches every
    // descendant.
    if (Loaded) ReassignResourceProperties();
    ForEachChild([](TZorElement& c) { c.ReloadResources(); });
}

void TZorElement::LoadFromData(std::string_view block) { ReadElementBlock(*this, block); }

// --- properties by name ---------------------------------------------------------

const PropDef* TZorElement::FindProp(std::string_view anyCaseName) const {
    // The class's name index ignores ASCII case, so "imfile" finds a row named "ImFile".
    int i = class_->IndexOf(anyCaseName);
    return i < 0 ? nullptr : &class_->props[static_cast<size_t>(i)];
}

TValue TZorElement::GetProp(const PropDef& prop) const {
    switch (prop.Encoding()) {
        case PropEncoding::I32:
            return TValue::Integer(prop.getInt(*this));
        case PropEncoding::F64:
            return TValue::Real(prop.getReal(*this));
        case PropEncoding::Str:
            break;
    }
    return TValue::String(prop.getText(*this));
}

bool TZorElement::SetProp(const PropDef& prop, const TValue& value) {
    switch (prop.Encoding()) {
        case PropEncoding::I32: {
            // An unparsable string becomes 0, so setting from a string always succeeds; a
            // non-string that cannot convert makes the call fail. The value is then narrowed to
            // the property's kind.
            std::optional<int32_t> v = value.IsString() ? ParseInt32(value.Text()).value_or(0) : value.ToInt32();
            if (!v) return false;
            prop.setInt(*this, NarrowOrdinal(prop.kind, *v));
            return true;
        }
        case PropEncoding::F64: {
            std::optional<double> v = value.IsString() ? ParseReal(value.Text()).value_or(0.0) : value.ToReal();
            if (!v) return false;
            prop.setReal(*this, *v);
            return true;
        }
        case PropEncoding::Str: {
            std::optional<std::string> v = value.ToText();
            if (!v) return false;
            prop.setText(*this, *v);
            return true;
        }
    }
    return false;
}

bool TZorElement::GetValue(std::string_view name, TValue& value) {
    // Lookup order: init-captured variables, then class properties, then children by Id (ignoring
    // ASCII case), then special words.
    if (variables_)
        if (const TVar* var = variables_->Find(name)) {
            value = var->Value;
            return true;
        }
    if (const PropDef* prop = FindProp(name)) {
        value = GetProp(*prop);
        return true;
    }
    for (auto& child : children_)
        if (UpperAsciiEquals(child->Id, name)) {
            value = TValue::Element(child->ElementId());
            return true;
        }
    return SpecialWord(name, value);
}

bool TZorElement::SpecialWord(std::string_view name, TValue& value) {
    const EngineState& st = engine_->state;
    auto ref = [&](const TZorElement* e) {
        value = TValue::Element(e ? e->ElementId() : 0);
        return true;
    };
    auto integer = [&](int32_t v) {
        value = TValue::Integer(v);
        return true;
    };
    auto boolean = [&](bool v) {
        value = TValue::Boolean(v);
        return true;
    };

    // The names are compared exactly, so callers must pass them upper-cased. PARENT, CURSOR and
    // CURSORAT fail when there is no such element, while CURRENTSCREEN then gives a reference to
    // id 0.
    if (name == "SELF") return ref(this);
    if (name == "CLASS") {
        value = TValue::String(UpperAscii(ClassName()));
        return true;
    }
    if (name == "PARENT") return parent_ ? ref(parent_) : false;
    if (name == "CHILDCOUNT") return integer(static_cast<int32_t>(children_.size()));
    // PARPOS is 1-based: the first child gives 1.
    if (name == "PARPOS") return parent_ ? integer(parent_->IndexOfChild(*this) + 1) : false;
    if (name == "ZORDB") return ref(owner_);
    if (name == "CURRENTSCREEN") return ref(st.CurrentScreen);
    if (name == "CURSOR") return st.CursorElement ? ref(st.CursorElement) : false;
    if (name == "CURSORAT") return st.ElementUnderCursor ? ref(st.ElementUnderCursor) : false;
    if (name == "CURSORATNIL") {
        value = TValue::Byte(st.ElementUnderCursor ? 0 : 1);
        return true;
    }
    if (name == "ABSX") return integer(AbsX());
    if (name == "ABSY") return integer(AbsY());
    if (name == "SZX") return integer(GetSizeX());
    if (name == "SZY") return integer(GetSizeY());
    if (name == "TEXTSZ") {
        double width = 0;
        if (!TextWidth(width)) return false;
        value = TValue::Real(width);
        return true;
    }
    if (name == "MOUSEIN") return boolean(st.ElementUnderCursor == this);
    if (name == "MSDX") return integer(st.MSDX);
    if (name == "MSDY") return integer(st.MSDY);
    if (name == "MSX") return integer(st.MSX);
    if (name == "MSY") return integer(st.MSY);
    if (name == "IMFORLOADCOUNT") return integer(st.ImagesToLoad);
    if (name == "IMFORLOADPOS") return integer(st.ImagesLoaded);
    if (name == "KEYDOWNED") return integer(st.KeyDowned);
    if (name == "MOUSEDOWN") return boolean(st.MouseDown);
    if (name == "MOUSEINDOWN") return boolean(st.MouseDown && st.ElementUnderCursor == this);
    if (name.rfind("CHILD", 0) == 0) {
        // "CHILD" n, or "CHILD[" n "]" where n is everything between the bracket and the last character.
        std::string_view number = name.substr(5);
        // For example, "CHILD2" and "CHILD[2]" both give the second child, since the bracketed
        // form drops the final character whatever it is. "CHILD[" is too short and fails, as does
        // any number outside 1..ChildCount.
        if (!number.empty() && number.front() == '[')
            number = name.size() >= 7 ? name.substr(6, name.size() - 7) : std::string_view();
        std::optional<int32_t> n = ParseInt32(number);
        if (!n || *n < 1 || static_cast<size_t>(*n) > children_.size()) return false;
        return ref(children_[static_cast<size_t>(*n - 1)].get());
    }
    return false;
}

bool TZorElement::SetValue(std::string_view name, const TValue& given) {
    TValue value = given;
    // A string that starts with a double quote names a text key: "Section.Key".
    if (value.IsString() && !value.Text().empty() && value.Text().front() == '"') {
        const std::string& text = value.Text();
        // The first and last characters are dropped, so "\"Menu.Start\"" gives the key Menu.Start;
        // when there is no translation, the original quoted text is kept.
        std::string key = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
        std::string translated = owner_->TranslateKey(key);
        if (!translated.empty()) value = TValue::String(translated);
    }
    // Assignment tries the element's own variables, then class properties, then CURSOR; child Ids
    // and the other special words cannot be assigned.
    if (variables_ && variables_->SetVarValue(name, value)) return true;
    if (const PropDef* prop = FindProp(name)) return SetProp(*prop, value);
    if (name == "CURSOR" && value.IsElement()) {
        engine_->state.CursorElement = engine_->FindElement(value.ElementId());
        return true;
    }
    return false;
}

// --- paths --------------------------------------------------------------------

namespace {

// Walks every component of `path` but the last. On success `element` is the
// element reached (possibly none) and `last` the final component.
bool WalkPath(const PathScope& scope, std::string_view path, TZorElement*& element, std::string_view& last) {
    // Each leading dot moves one parent up, so "..Name" starts at the grandparent. Every middle
    // segment must name an element reference, found through the current element's lookup, then the
    // script's variables, then ZORDB. An empty segment, as in "a..b", fails, and so does a scope
    // with no root, since references cannot then be resolved.
    Engine* engine = scope.root ? &scope.root->GetEngine() : nullptr;
    TZorElement* current = scope.start;
    size_t i = 0;
    while (i < path.size() && path[i] == '.') {
        if (!current) return false;
        current = current->Parent();
        if (!current) return false;
        ++i;
    }
    std::string_view rest = path.substr(i);
    for (;;) {
        size_t dot = rest.find('.');
        if (dot == std::string_view::npos) break;
        std::string_view segment = rest.substr(0, dot);
        rest = rest.substr(dot + 1);
        if (segment.empty()) return false;
        TValue value;
        const TVar* var = nullptr;
        if (current && current->GetValue(segment, value)) {
            if (!value.IsElement()) return false;
        } else if (scope.scriptVariables && (var = scope.scriptVariables->Find(segment))) {
            if (!var->Value.IsElement()) return false;
            value = var->Value;
        } else if (segment == "ZORDB" && scope.root) {
            value = TValue::Element(scope.root->ElementId());
        } else {
            return false;
        }
        current = engine ? engine->FindElement(value.ElementId()) : nullptr;
    }
    if (!current) return false;
    element = current;
    // The final component may be empty, as in "a.", and is passed on unchanged.
    last = rest;
    return true;
}

}  // namespace

bool GetByPath(const PathScope& scope, std::string_view path, TValue& value) {
    TZorElement* element = nullptr;
    std::string_view last;
    if (!WalkPath(scope, path, element, last)) return false;
    // An unknown final name still counts as success and yields an empty value.
    if (!element->GetValue(last, value)) value = TValue();
    return true;
}

bool SetByPath(const PathScope& scope, std::string_view path, const TValue& value) {
    TZorElement* element = nullptr;
    std::string_view last;
    if (!WalkPath(scope, path, element, last)) return false;
    // The result is the target element's own SetValue result, so an unknown final name fails here.
    return element->SetValue(last, value);
}

}  // namespace zorvik
