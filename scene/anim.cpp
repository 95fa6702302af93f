/*
 * Builds the class tables of key-frame animations, their keys and embedded animations. Each class
 * function creates its TZorClass once, with its allowed parents, its property rows and a factory.
 * Each constructor hands that class to TZorElement. Most rows read and write a field directly.
 * ImBack, Pos and obAnim go through setters instead, because those setters update state that the
 * plain field does not hold.
 */
#include "scene/anim.h"

#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/prop_fields.h"

namespace zorvik {

namespace {

// Unchecked downcasts, correct only for elements that really are TZorAnim, as the rows of
// AnimClass receive.
TZorAnim& An(TZorElement& e) { return static_cast<TZorAnim&>(e); }
const TZorAnim& An(const TZorElement& e) { return static_cast<const TZorAnim&>(e); }

// Makes a script row for one of TZorAnim's own EventScript members, chosen by the member pointer
// F. Writes go through SetScriptSource rather than assigning the source directly.
template <EventScript TZorAnim::*F>
PropDef AnimScript(std::string_view name) {
    return TextProp(
        name, PropKind::Script, [](const TZorElement& e) { return (An(e).*F).source; },
        [](TZorElement& e, const std::string& v) { e.SetScriptSource(An(e).*F, v); });
}

}  // namespace

const TZorClass& AnimClass() {
    using namespace baseprops;
    // Built on first call and kept for the program's life. BuildClass puts Key, Id, X, Y and Vis
    // ahead of these rows.
    static const TZorClass cls = BuildClass(
        "TZorAnim", {"TZorDB", "TZorScreen", "TZorImage", "TZorShape"},
        {
            TextProp(
                "ImBack", PropKind::String, [](const TZorElement& e) { return An(e).BackgroundName(); },
                [](TZorElement& e, const std::string& v) { An(e).SetBackgroundName(v); }),
            IntField<TZorAnim, &TZorAnim::Width>("SizeX"),
            IntField<TZorAnim, &TZorAnim::Height>("SizeY"),
            WordField<TZorAnim, &TZorAnim::hxDrawFx>("hxDrawFx", 1),
            IntField<TZorAnim, &TZorAnim::Agro>("Agro"),
            BoolField<TZorAnim, &TZorAnim::Modal>("Modal"),
            IntProp(
                "Pos", PropKind::Int32, [](const TZorElement& e) { return An(e).Pos(); },
                [](TZorElement& e, int32_t v) { An(e).SetFramePos(v); }, 0),
            BoolField<TZorAnim, &TZorAnim::Morph>("Morph"),
            BoolField<TZorAnim, &TZorAnim::Rep>("Rep"),
            BoolField<TZorAnim, &TZorAnim::ShowAn>("ShowAn"),
            BoolField<TZorAnim, &TZorAnim::Active>("Active"),
            AnimScript<&TZorAnim::exStop>("exStop"),
            AnimScript<&TZorAnim::exStart>("exStart"),
            AnimScript<&TZorAnim::exAnim>("exAnim"),
            Script("exInit"),
            Script("exUpdate"),
            Order(),
            RealField<TZorAnim, &TZorAnim::Angle>("Angle"),
            Script("exVarRS"),
            BoolField<TZorAnim, &TZorAnim::Interpol>("Interpol"),
            Tag(),
            NotSave(),
            Script("exProcess"),
        },
        [](TZorElement& parent) -> TZorElement* { return &TZorElement::Make<TZorAnim>(parent); });
    return cls;
}

// Set in the body because the base constructor runs first.
TZorAnim::TZorAnim(TZorElement& parent) : TZorElement(AnimClass(), parent) { MousedNotVis = true; }

const std::string& TZorAnim::BackgroundName() const {
    // A static empty string, so that the returned reference stays valid when no background is set.
    static const std::string none;
    return background_ ? background_->name : none;
}

void TZorAnim::SetBackgroundName(const std::string& name) {
    background_ = &GetEngine().Images().Request(name, false);
    // The size is taken only when the registry entry already holds a picture; otherwise Width and
    // Height keep their earlier values.
    if (const TAsphyreImage* picture = background_->image.get()) {
        Width = picture->PatternWidth();
        Height = picture->PatternHeight();
    }
}

void TZorAnim::SetFramePos(int32_t v) {
    pos_ = v;
    // With 10 frames and v = 12, pos_ becomes 0 under Rep and 9 otherwise; v = 5 is stored as it
    // is.
    if (v >= frameCount_) pos_ = Rep ? 0 : frameCount_ - 1;
}

const TZorClass& AnKeyClass() {
    using namespace baseprops;
    static const TZorClass cls = BuildClass(
        "TZorAnKey", {"TZorAnim"},
        {
            IntProp("Count", PropKind::UInt16, &GetIntField<TZorAnKey, &TZorAnKey::Count>,
                    &SetIntField<TZorAnKey, &TZorAnKey::Count>, 0),
            BoolField<TZorAnKey, &TZorAnKey::Morph>("Morph"),
            NotSave(),
        },
        [](TZorElement& parent) -> TZorElement* { return &TZorElement::Make<TZorAnKey>(parent); });
    return cls;
}

TZorAnKey::TZorAnKey(TZorElement& parent) : TZorElement(AnKeyClass(), parent) {}

// A key without a parent reports size 0.
int32_t TZorAnKey::GetSizeX() const { return Parent() ? Parent()->GetSizeX() : 0; }
int32_t TZorAnKey::GetSizeY() const { return Parent() ? Parent()->GetSizeY() : 0; }

const TZorClass& ExAnimClass() {
    using namespace baseprops;
    static const TZorClass cls = BuildClass(
        "TZorExAnim", kScreenContentParents,
        {
            PosHorField<TZorExAnim, &TZorExAnim::PosHor>("PosHor"),
            PosVertField<TZorExAnim, &TZorExAnim::PosVert>("PosVert"),
            IntProp(
                "obAnim", PropKind::Int32,
                [](const TZorElement& e) { return static_cast<const TZorExAnim&>(e).ObAnim(); },
                [](TZorElement& e, int32_t v) { static_cast<TZorExAnim&>(e).SetObAnim(v); }, 0),
            IntField<TZorExAnim, &TZorExAnim::Pos>("Pos"),
            BoolField<TZorExAnim, &TZorExAnim::Rep>("Rep"),
            BoolField<TZorExAnim, &TZorExAnim::Active>("Active"),
            Script("exVarRS"),
            Tag(),
            NotSave(),
        },
        [](TZorElement& parent) -> TZorElement* { return &TZorElement::Make<TZorExAnim>(parent); });
    return cls;
}

TZorExAnim::TZorExAnim(TZorElement& parent) : TZorElement(ExAnimClass(), parent) {}

// The lookup gets the key together with animId_, which SetObAnim resets to 0 whenever the key
// changes.
TZorAnim* TZorExAnim::Resolve() {
    return static_cast<TZorAnim*>(Owner().FindTopLevelByKey("TZorAnim", obAnim_, animId_));
}

}  // namespace zorvik
