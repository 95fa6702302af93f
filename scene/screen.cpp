/*
 * Defines two screen element classes. One is a top-level screen whose size comes from its fields
 * or its loaded background picture. The other is an embedded screen, which finds a top-level
 * screen by key and stands in for it at its own anchored position. Each class table is built once
 * on first use. The embedded element looks up its target on every call and forwards
 * initialisation, show, update, processing and resource loading to it alongside its own base
 * behaviour.
 */
#include "scene/screen.h"

#include "scene/anchors.h"
#include "scene/classes.h"
#include "scene/db.h"
#include "scene/engine.h"
#include "scene/prop_fields.h"

namespace zorvik {

namespace {

// Downcasts by static_cast, used only by the property accessors of the class tables below.
TZorScreen& Scr(TZorElement& e) { return static_cast<TZorScreen&>(e); }
const TZorScreen& Scr(const TZorElement& e) { return static_cast<const TZorScreen&>(e); }
TZorExScreen& ExScr(TZorElement& e) { return static_cast<TZorExScreen&>(e); }
const TZorExScreen& ExScr(const TZorElement& e) { return static_cast<const TZorExScreen&>(e); }

}  // namespace

// Built once on first call. Screens take only TZorDB as parent, and the factory makes a TZorScreen
// under the given parent.
const TZorClass& ScreenClass() {
    using namespace baseprops;
    static const TZorClass cls = BuildClass(
        "TZorScreen", {"TZorDB"},
        {
            TextProp(
                "ImBack", PropKind::String, [](const TZorElement& e) { return Scr(e).BackgroundName(); },
                [](TZorElement& e, const std::string& v) { Scr(e).SetBackgroundName(v); }),
            IntField<TZorScreen, &TZorScreen::Width>("SizeX"),
            IntField<TZorScreen, &TZorScreen::Height>("SizeY"),
            WordField<TZorScreen, &TZorScreen::hxDrawFx>("hxDrawFx", 1),
            IntField<TZorScreen, &TZorScreen::Agro>("Agro"),
            BoolField<TZorScreen, &TZorScreen::Modal>("Modal"),
            Script("exInit"),
            Script("exAfterLoad"),
            Script("exUpdate"),
            Script("exProcess"),
            Order(),
            Script("exVarRS"),
            Script("exShow"),
            Tag(),
            BoolField<TZorScreen, &TZorScreen::AllwaysLoad>("AllwaysLoad"),
            NotSave(),
            Script("exRender"),
            AutoInit(),
        },
        [](TZorElement& parent) -> TZorElement* { return &TZorElement::Make<TZorScreen>(parent); });
    return cls;
}

// An invisible screen is still hit-tested and processed.
TZorScreen::TZorScreen(TZorElement& parent) : TZorElement(ScreenClass(), parent) { MousedNotVis = true; }

// A function-local empty string keeps the returned reference valid when no background is set.
const std::string& TZorScreen::BackgroundName() const {
    static const std::string none;
    return background_ ? background_->name : none;
}

void TZorScreen::SetBackgroundName(const std::string& name) {
    // Request returns a registry entry by reference, so background_ is set after any call, even
    // when that entry's picture is not loaded.
    background_ = &GetEngine().Images().Request(name, false);
    // Only an already loaded picture resizes the screen: a frame of 800 by 600 sets Width 800 and
    // Height 600; otherwise the old size stays.
    if (const TAsphyreImage* picture = background_->image.get()) {
        Width = picture->PatternWidth();
        Height = picture->PatternHeight();
    }
}

// Setting obScreen goes through SetObScreen, so changing the key also clears the remembered screen
// id.
const TZorClass& ExScreenClass() {
    using namespace baseprops;
    static const TZorClass cls = BuildClass(
        "TZorExScreen", kScreenContentParents,
        {
            PosHorField<TZorExScreen, &TZorExScreen::PosHor>("PosHor"),
            PosVertField<TZorExScreen, &TZorExScreen::PosVert>("PosVert"),
            IntProp(
                "obScreen", PropKind::Int32, [](const TZorElement& e) { return ExScr(e).ObScreen(); },
                [](TZorElement& e, int32_t v) { ExScr(e).SetObScreen(v); }, 0),
            Script("exVarRS"),
            Script("exInit"),
            Script("exAfterLoad"),
            Script("exMouseIn"),
            Script("exMouseOut"),
            Script("exMouseMove"),
            Script("exMouseDown"),
            Script("exMouseUp"),
            Script("exUpdate"),
            Script("exProcess"),
            BoolField<TZorExScreen, &TZorExScreen::Modal>("Modal"),
            Script("exShow"),
            Tag(),
            NotSave(),
            BoolField<TZorExScreen, &TZorExScreen::Processing>("Processing", true),
        },
        [](TZorElement& parent) -> TZorElement* { return &TZorElement::Make<TZorExScreen>(parent); });
    return cls;
}

TZorExScreen::TZorExScreen(TZorElement& parent) : TZorElement(ExScreenClass(), parent) {}

// The lookup gets the key together with screenId_. SetObScreen zeroes that id whenever the key
// changes, and mutable lets this const method hand it over.
TZorScreen* TZorExScreen::Resolved() const {
    return static_cast<TZorScreen*>(Owner().FindTopLevelByKey("TZorScreen", obScreen_, screenId_));
}

// This is 0 while no screen with that key is found.
int32_t TZorExScreen::GetSizeX() const {
    const TZorScreen* s = Resolved();
    return s ? s->GetSizeX() : 0;
}

int32_t TZorExScreen::GetSizeY() const {
    const TZorScreen* s = Resolved();
    return s ? s->GetSizeY() : 0;
}

// Anchoring uses the embedded screen's size, so the anchored position follows the target screen.
int32_t TZorExScreen::Left() const { return AnchoredLeft(PosHor, X(), GetSizeX()); }
int32_t TZorExScreen::Top() const { return AnchoredTop(PosVert, Y(), GetSizeY()); }

// The parent's absolute position is added recursively; an element without a parent uses its
// anchored position alone.
int32_t TZorExScreen::AbsX() const { return Left() + (Parent() ? Parent()->AbsX() : 0); }
int32_t TZorExScreen::AbsY() const { return Top() + (Parent() ? Parent()->AbsY() : 0); }

}  // namespace zorvik

namespace zorvik {

// --- what an embedded screen forwards -----------------------------------------------

void TZorExScreen::RunProcess() {
    // When the element is neither visible nor flagged MousedNotVis, neither the embedded screen
    // nor the base processing runs.
    if (!Vis && !MousedNotVis) return;
    TZorScreen* screen = Resolve();
    // Processing gates only the embedded screen; the element's own base processing still runs.
    if (screen && Processing) screen->RunProcess();
    TZorElement::RunProcess();
}

void TZorExScreen::RunInit() {
    if (TZorScreen* screen = Resolve()) screen->RunInit();
    TZorElement::RunInit();
}

void TZorExScreen::RunInitPr() {
    if (TZorScreen* screen = Resolve()) screen->RunInitPr();
    TZorElement::RunInitPr();
}

void TZorExScreen::RunShow() {
    if (TZorScreen* screen = Resolve()) screen->RunShow();
    TZorElement::RunShow();
}

void TZorExScreen::RunUpdate() {
    if (TZorScreen* screen = Resolve()) screen->RunUpdate();
    TZorElement::RunUpdate();
}

void TZorExScreen::LoadResources() {
    // An already loaded element returns early, so the embedded screen is not loaded again through
    // here. Here the base loads first, unlike the run calls above.
    if (Loaded) return;
    TZorElement::LoadResources();
    if (TZorScreen* screen = Resolve()) screen->LoadResources();
}

void TZorExScreen::ReloadResources() {
    // There is no Loaded check, so a reload always reaches the embedded screen.
    TZorElement::ReloadResources();
    if (TZorScreen* screen = Resolve()) screen->ReloadResources();
}

// Becoming visible shows the embedded screen again: its own show scripts run
// once through RunShow and once more after it.
void TZorExScreen::SetVis(bool v) {
    // An unchanged value does nothing, so a repeated SetVis(true) runs no show scripts.
    if (v == Vis) return;
    Vis = v;
    // Hiding only clears the flag; nothing is sent to the embedded screen.
    if (!v) return;
    if (TZorScreen* screen = Resolve()) {
        RunShow();
        screen->RunShow();
    }
}

}  // namespace zorvik
