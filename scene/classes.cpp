/*
 * Holds the class registry, property lookup by name, the property rows shared by every element
 * kind, and BuildClass. BuildClass assembles a class in a fixed order: the Key, Id, X, Y and Vis
 * rows first, then the kind's own rows, and finally Seal, which builds the upper-cased name index.
 * IndexOf only sees rows that were present when Seal last ran. NarrowOrdinal trims an integer to
 * the width of its property kind.
 */
#include "scene/classes.h"

#include "base/cp1251.h"
#include "scene/element.h"
#include "scene/prop_fields.h"

namespace zorvik {

// For example, UInt8 0x1234 gives 0x34 and UInt16 0x12345 gives 0x2345. Bool looks only at the low
// byte, so 0x100 gives 0 and -1 gives 1.
int32_t NarrowOrdinal(PropKind kind, int32_t value) {
    switch (kind) {
        case PropKind::UInt8:
        case PropKind::PosHor:
        case PropKind::PosVert:
            return value & 0xFF;
        case PropKind::UInt16:
            return value & 0xFFFF;
        case PropKind::Bool:
            return (value & 0xFF) != 0 ? 1 : 0;
        default:
            return value;
    }
}

// Clears the index before rebuilding it. emplace keeps the first row when two names match after
// upper-casing, so a later duplicate cannot be found by name.
void TZorClass::Seal() {
    byUpperName_.clear();
    for (size_t i = 0; i < props.size(); ++i) byUpperName_.emplace(UpperAscii(props[i].name), static_cast<int>(i));
}

// Only ASCII lower-case letters force an upper-cased copy; other bytes are compared as they are.
// Returns -1 for an unknown name.
int TZorClass::IndexOf(std::string_view name) const {
    // Names from scripts arrive upper-cased already: look them up without a copy.
    bool lower = false;
    for (char c : name) lower |= c >= 'a' && c <= 'z';
    auto it = lower ? byUpperName_.find(UpperAscii(name)) : byUpperName_.find(name);
    return it == byUpperName_.end() ? -1 : it->second;
}

// Exact, case-sensitive match against the class names in allowedParents.
bool TZorClass::AllowsParent(std::string_view parentClass) const {
    for (std::string_view p : allowedParents)
        if (p == parentClass) return true;
    return false;
}

const std::vector<const TZorClass*>& AllClasses() {
    // Built once on the first call. FindClass walks the classes in this order.
    static const std::vector<const TZorClass*> all = {
        &DBClass(),    &ScreenClass(), &ImageClass(),  &ExScreenClass(), &AnimClass(), &AnKeyClass(),
        &ExAnimClass(), &EffectClass(), &ImListClass(), &ShapeClass(),    &TextClass(),
    };
    return all;
}

// Case-sensitive; returns null for an unknown name.
const TZorClass* FindClass(std::string_view exactName) {
    for (const TZorClass* cls : AllClasses())
        if (cls->name == exactName) return cls;
    return nullptr;
}

namespace baseprops {

namespace {

// The slot is a template argument, so each slot gets its own plain getter and setter that need no
// captured state.
template <ScriptSlot S>
std::string GetScript(const TZorElement& e) {
    return e.Script(S).source;
}
template <ScriptSlot S>
void SetScript(TZorElement& e, const std::string& v) {
    e.SetScriptSource(e.Script(S), v);
}
template <ScriptSlot S>
PropDef ScriptRow(std::string_view name) {
    return TextProp(name, PropKind::Script, &GetScript<S>, &SetScript<S>);
}

}  // namespace

PropDef Key() { return IntField<TZorElement, &TZorElement::Key>("Key"); }
PropDef Id() { return TextField<TZorElement, &TZorElement::Id>("Id"); }
PropDef X() {
    return IntProp(
        "X", PropKind::Int32, [](const TZorElement& e) { return e.X(); },
        [](TZorElement& e, int32_t v) { e.SetX(v); }, 0);
}
PropDef Y() {
    return IntProp(
        "Y", PropKind::Int32, [](const TZorElement& e) { return e.Y(); },
        [](TZorElement& e, int32_t v) { e.SetY(v); }, 0);
}
PropDef Vis() {
    return IntProp(
        "Vis", PropKind::Bool, [](const TZorElement& e) -> int32_t { return e.Vis ? 1 : 0; },
        [](TZorElement& e, int32_t v) { e.SetVis(v != 0); }, 1);
}

PropDef Script(std::string_view name) {
    // Maps each element script name to its slot; a name missing from this table yields an empty
    // row.
    static constexpr std::pair<std::string_view, ScriptSlot> kSlots[] = {
        {"exMouseMove", ScriptSlot::MouseMove}, {"exInit", ScriptSlot::Init},
        {"exMouseUp", ScriptSlot::MouseUp},     {"exVarRS", ScriptSlot::VarRS},
        {"exMouseOut", ScriptSlot::MouseOut},   {"exMouseIn", ScriptSlot::MouseIn},
        {"exAfterLoad", ScriptSlot::AfterLoad}, {"exMouseDown", ScriptSlot::MouseDown},
        {"exUpdate", ScriptSlot::Update},       {"exProcess", ScriptSlot::Process},
        {"exShow", ScriptSlot::Show},           {"exRender", ScriptSlot::Render},
    };
    // The table is indexed by the slot's numeric value, so position N must hold the ScriptRow for
    // the slot whose value is N, whatever order kSlots uses.
    PropDef (*const kRows[])(std::string_view) = {
        &ScriptRow<ScriptSlot::MouseMove>, &ScriptRow<ScriptSlot::Init>,      &ScriptRow<ScriptSlot::MouseUp>,
        &ScriptRow<ScriptSlot::VarRS>,     &ScriptRow<ScriptSlot::MouseOut>,  &ScriptRow<ScriptSlot::MouseIn>,
        &ScriptRow<ScriptSlot::AfterLoad>, &ScriptRow<ScriptSlot::MouseDown>, &ScriptRow<ScriptSlot::Update>,
        &ScriptRow<ScriptSlot::Process>,   &ScriptRow<ScriptSlot::Show>,      &ScriptRow<ScriptSlot::Render>,
    };
    for (const auto& [slotName, slot] : kSlots)
        if (slotName == name) return kRows[static_cast<size_t>(slot)](slotName);
    return PropDef{};  // not an element script: a class table bug, caught by the registry test
}

// The last argument is the row's default; MousedVis and AutoInit default to true, like Vis with 1.
PropDef MousedVis() { return BoolField<TZorElement, &TZorElement::MousedVis>("MousedVis", true); }
PropDef MousedNotVis() { return BoolField<TZorElement, &TZorElement::MousedNotVis>("MousedNotVis"); }
PropDef NoMsZorDB() { return BoolField<TZorElement, &TZorElement::NoMsZorDB>("NoMsZorDB"); }
PropDef Order() {
    return IntProp(
        "Order", PropKind::Int32, [](const TZorElement& e) { return e.Order(); },
        [](TZorElement& e, int32_t v) { e.SetOrder(v); }, 0);
}
PropDef RX() { return RealField<TZorElement, &TZorElement::rX>("rX"); }
PropDef RY() { return RealField<TZorElement, &TZorElement::rY>("rY"); }
PropDef MsKeep() { return BoolField<TZorElement, &TZorElement::MsKeep>("MsKeep"); }
PropDef Tag() { return TextField<TZorElement, &TZorElement::Tag>("Tag"); }
PropDef NotSave() { return BoolField<TZorElement, &TZorElement::NotSave>("NotSave"); }
PropDef AutoInit() { return BoolField<TZorElement, &TZorElement::AutoInit>("AutoInit", true); }

}  // namespace baseprops

}  // namespace zorvik

namespace zorvik {

// The allowed parents shared by kinds that sit on a screen, an image or a shape.
const std::vector<std::string_view> kScreenContentParents = {"TZorScreen", "TZorImage", "TZorShape"};

TZorClass BuildClass(std::string_view name, std::vector<std::string_view> allowedParents,
                     std::vector<PropDef> kindProps, TZorElement* (*create)(TZorElement&)) {
    TZorClass cls;
    cls.name = name;
    cls.allowedParents = std::move(allowedParents);
    // Every class therefore has Key, Id, X, Y and Vis at indices 0 to 4.
    cls.props = {baseprops::Key(), baseprops::Id(), baseprops::X(), baseprops::Y(), baseprops::Vis()};
    cls.props.insert(cls.props.end(), kindProps.begin(), kindProps.end());
    cls.create = create;
    // Sealed last, so the name index covers every row, the base ones included.
    cls.Seal();
    return cls;
}

}  // namespace zorvik
