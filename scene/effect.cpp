/*
 * Defines the class table of the effect element and its constructor. Effects may be placed under
 * the shared screen-content parents. Each row stores into a TZorEffect field.
 */
#include "scene/effect.h"

#include "scene/classes.h"
#include "scene/prop_fields.h"

namespace zorvik {

const TZorClass& EffectClass() {
    using namespace baseprops;
    // hxColor's default of 0xFFFFFF is given to its row. exStart is a field of the effect itself,
    // so its row reads that field and assigns it through SetScriptSource, which translates and
    // prepares the text.
    static const TZorClass cls = BuildClass(
        "TZorEffect", kScreenContentParents,
        {
            TextField<TZorEffect, &TZorEffect::EffectFN>("EffectFN"),
            RealField<TZorEffect, &TZorEffect::DAnim>("DAnim"),
            BoolField<TZorEffect, &TZorEffect::Active>("Active"),
            Script("exInit"),
            Script("exAfterLoad"),
            Script("exUpdate"),
            Script("exProcess"),
            WordField<TZorEffect, &TZorEffect::hxColor>("hxColor", 0xFFFFFF),
            Order(),
            Script("exVarRS"),
            Tag(),
            NotSave(),
            TextProp(
                "exStart", PropKind::Script,
                [](const TZorElement& e) { return static_cast<const TZorEffect&>(e).exStart.source; },
                [](TZorElement& e, const std::string& v) {
                    e.SetScriptSource(static_cast<TZorEffect&>(e).exStart, v);
                }),
        },
        [](TZorElement& parent) -> TZorElement* { return &TZorElement::Make<TZorEffect>(parent); });
    return cls;
}

TZorEffect::TZorEffect(TZorElement& parent) : TZorElement(EffectClass(), parent) {}

}  // namespace zorvik
