// The engine functions scripts call to change the running game: screens,
// firing element events by hand, pixels of pictures, language texts, the
// settings file, the frame timer, leaving the game and the star sprites.
// Functions that drive elements do nothing, and succeed, when an argument is
// missing or names no element of the right class.
#include <cstdio>
#include <filesystem>

#include "scene/db.h"
#include "scene/engine.h"
#include "scene/visual.h"
#include "scriptlib/args.h"
#include "scriptlib/engine.h"
#include "scriptlib/pool.h"

namespace zorvik::scriptlib {

namespace {

// The engine is reached through the pool that belongs to the calling script's calculator.
Engine& EngineOf(Call& c) { return PoolOf(c.calc).GetEngine(); }

// The element an argument names, or none.
TZorElement* ElementAt(Call& c, size_t i) {
    // A missing index or a value that is not an element reference gives none, as does an id
    // FindElement does not resolve.
    if (i >= c.Count() || !c.Value(i).IsElement()) return nullptr;
    return EngineOf(c).FindElement(c.Value(i).ElementId());
}

// Arguments from position 1 on that resolve to elements; anything else is skipped silently.
std::vector<TZorElement*> FurtherElements(Call& c) {
    std::vector<TZorElement*> extras;
    for (size_t i = 1; i < c.Count(); ++i)
        if (TZorElement* e = ElementAt(c, i)) extras.push_back(e);
    return extras;
}

// A byte 0 is the success result of the functions that return one at all.
void ReturnZero(Call& c) { c.Return(TValue::Byte(0)); }

// --- screens -----------------------------------------------------------------------

void SetScreen(Call& c) {
    TZorElement* screen = ElementAt(c, 0);
    // Only a TZorScreen starts a screen change; any other argument leaves the call without effect
    // or result.
    if (screen && screen->IsClass("TZorScreen")) EngineOf(c).DB().PrepareScreenChange(*screen, FurtherElements(c));
}

void FastSetScreen(Call& c) {
    TZorElement* screen = ElementAt(c, 0);
    if (screen && screen->IsClass("TZorScreen")) EngineOf(c).DB().SwitchScreenFast(*screen, FurtherElements(c));
}

// Neither takes arguments; both act only on the database's screen change.
void LoadIm(Call& c) { EngineOf(c).DB().CommitScreenLoad(); }
void EndLoadIm(Call& c) { EngineOf(c).DB().EndScreenChange(); }

// --- element events ------------------------------------------------------------------

template <void (TZorElement::*Operation)()>
void OnElement(Call& c) {
    // One handler serves several events through a member pointer, named in the table below.
    if (TZorElement* e = ElementAt(c, 0)) (e->*Operation)();
}

void ToFront(Call& c) {
    TZorElement* e = ElementAt(c, 0);
    // Moves the element to the end of its parent's children; an element with no parent is left as
    // it is.
    if (e && e->Parent()) e->Parent()->MoveChildToEnd(*e);
}

void MoveTo(Call& c) {
    // Only exactly three arguments (element, x, y) move anything; otherwise no result is set at
    // all.
    TZorElement* e = c.Count() == 3 ? ElementAt(c, 0) : nullptr;
    if (!e) return;
    e->SetPos(c.Int(1), c.Int(2));
    ReturnZero(c);
}

void SetFocus(Call& c) {
    TZorElement* e = ElementAt(c, 0);
    // Only text elements can take focus; the engine state keeps the element pointer.
    if (e && e->IsClass("TZorText")) EngineOf(c).state.FocusedText = e;
}

// --- pixels --------------------------------------------------------------------------

// The colour word of a pixel of an image's current frame; nothing when the
// element is no image or has no picture.
std::optional<uint32_t> PixelOf(Call& c) {
    // The cast below relies on the IsClass check.
    TZorElement* e = c.Count() == 3 ? ElementAt(c, 0) : nullptr;
    if (!e || !e->IsClass("TZorImage")) return std::nullopt;
    auto& image = static_cast<TZorImage&>(*e);
    TZorIm* entry = image.ImageEntry();
    if (!entry || !entry->image) return std::nullopt;
    // The pixel is read from the image's current animation frame, `Anim`.
    return entry->image->GetPixel(c.Int(1), c.Int(2), image.Anim);
}

void GetAlpha(Call& c) {
    // Wrong counts and non-element first arguments leave no result; a non-image element or a
    // missing picture returns 0.
    if (c.Count() != 3 || !c.Value(0).IsElement()) return;
    std::optional<uint32_t> pixel = PixelOf(c);
    if (!pixel) return ReturnZero(c);
    // Alpha is the top byte of the colour word: 0x80FF0000 gives 128.
    c.Return(TValue::Integer(static_cast<int32_t>(*pixel >> 24)));
}

void GetPixel(Call& c) {
    if (c.Count() != 3 || !c.Value(0).IsElement()) return;
    std::optional<uint32_t> pixel = PixelOf(c);
    if (!pixel) return ReturnZero(c);
    // The alpha byte is masked off: 0x80FF0000 gives 0xFF0000, or 16711680.
    c.Return(TValue::Integer(static_cast<int32_t>(*pixel & 0xFFFFFFu)));
}

// --- texts, settings, files ----------------------------------------------------------

void GetText(Call& c) { c.Return(TValue::String(EngineOf(c).DB().TranslateKey(c.Text(0)))); }

// Shared by GetIni and SetIni: a database without a settings file fails the call.
SettingsFile& Settings(Call& c) {
    SettingsFile* settings = EngineOf(c).DB().Settings();
    if (!settings) Fail();
    return *settings;
}

void GetIni(Call& c) {
    SettingsFile& settings = Settings(c);
    // The three text arguments are passed to ReadString in order.
    c.Return(TValue::String(settings.Table().ReadString(c.Text(0), c.Text(1), c.Text(2))));
}

void SetIni(Call& c) {
    SettingsFile& settings = Settings(c);
    // A write that reports failure fails the call; otherwise the result is 0.
    if (!settings.WriteString(c.Text(0), c.Text(1), c.Text(2))) Fail();
    ReturnZero(c);
}

// A missing file or a failed delete is not reported.
void DelFile(Call& c) {
    TZorDB& db = EngineOf(c).DB();
    // A name with no game file path removes nothing, and the call still returns 0.
    std::optional<std::string> path = db.GameFilePath(c.Text(0));
    if (path) {
        std::error_code ignored;
        std::filesystem::remove(*path, ignored);
        // Called after every removal attempt, whether the removal succeeded or not.
        EngineOf(c).files.Forget();
    }
    ReturnZero(c);
}

// --- timer and leaving ---------------------------------------------------------------

void TimerReset(Call& c) {
    // The hook may be unset; only a set hook is called.
    if (EngineOf(c).hooks.restartTimer) EngineOf(c).hooks.restartTimer();
}

// Only sets a flag in the engine state; the function itself leaves nothing.
void ExitGame(Call& c) { EngineOf(c).state.ExitRequested = true; }

// --- stars ---------------------------------------------------------------------------

struct StarLook {
    // Defaults for the optional trailing arguments of AddStar and ImStarsR: pattern 0, no colour
    // text, layer 1000, draw effect 260.
    int32_t pattern = 0;
    std::string colour;
    int32_t layer = 1000;
    int32_t drawFx = 260;
};

// Pattern, colour text, layer and draw effect from argument `first` on, with their defaults.
StarLook LookFrom(Call& c, size_t first) {
    StarLook look;
    // Each optional argument is read only when present, so AddStar with nine arguments sets only
    // the pattern.
    if (c.Count() > first) look.pattern = c.Int(first);
    if (c.Count() > first + 1) look.colour = c.Text(first + 1);
    if (c.Count() > first + 2) look.layer = c.Int(first + 2);
    if (c.Count() > first + 3) look.drawFx = c.Int(first + 3);
    return look;
}

void AddStar(Call& c) {
    double v[8];
    for (size_t i = 0; i < 8; ++i) v[i] = c.Real(i);
    StarLook look = LookFrom(c, 8);
    // Note that the draw effect goes before the layer, then the eight reals in argument order.
    EngineOf(c).DB().AddStar(look.pattern, look.colour, look.drawFx, look.layer, v[0], v[1], v[2], v[3], v[4], v[5],
                             v[6], v[7]);
    ReturnZero(c);
}

// Scatters stars over an image's opaque pixels: each sample picks a random
// pixel and adds a star there when its alpha reaches the threshold.
void ImStarsR(Call& c) {
    // A first argument that is no element reference fails the call, whereas an element that is
    // missing or is no image only returns with no result.
    if (!c.Value(0).IsElement()) Fail();
    TZorElement* e = ElementAt(c, 0);
    if (!e || !e->IsClass("TZorImage")) return;
    auto& image = static_cast<TZorImage&>(*e);
    TZorIm* entry = image.ImageEntry();
    if (!entry || !entry->image) return;
    const TAsphyreImage& picture = *entry->image;

    // The count argument minus one is the last sample index, so the loop takes exactly that many
    // samples, and none for a count of 0 or less.
    const int32_t n = c.Int(1) - 1;
    // The threshold is kept as a script value and compared through the script's own less-than, so
    // any numeric kind works; pixels whose alpha is below it are skipped.
    const TValue& threshold = c.Value(2);
    const double baseScale = c.Real(3);
    const int32_t spread = c.Int(4);
    const double scaleStep = c.Real(5), angle = c.Real(6), spin = c.Real(7), vx = c.Real(8), vy = c.Real(9);
    StarLook look = LookFrom(c, 10);
    Engine& engine = EngineOf(c);
    for (int32_t i = 0; i <= n; ++i) {
        // Negative pattern sizes are clamped to 0 before they become unsigned bounds for the
        // random draw.
        const uint32_t px = engine.random.Draw(static_cast<uint32_t>(std::max(picture.PatternWidth(), 0)));
        const uint32_t py = engine.random.Draw(static_cast<uint32_t>(std::max(picture.PatternHeight(), 0)));
        const TValue alpha = TValue::Integer(
            static_cast<int32_t>(picture.GetPixel(static_cast<int>(px), static_cast<int>(py), image.Anim) >> 24));
        if (Operate(c, Tok::Lt, alpha, threshold).IntBits() != 0) continue;
        // The random draw adds hundredths to the base scale: a draw of 25 adds 0.25.
        const uint32_t r = engine.random.Draw(static_cast<uint32_t>(spread));
        // The star sits at the image's absolute position plus the sampled pixel offset, and the
        // reals follow AddStar's order: angle, x, y, scale, spin, scale step, vx, vy.
        engine.DB().AddStar(look.pattern, look.colour, look.drawFx, look.layer, angle, image.AbsX() + double(px),
                            image.AbsY() + double(py), baseScale + r / 100.0, spin, scaleStep, vx, vy);
    }
}

// kAnyCount leaves the count open for handlers that check their own arguments; AddStar takes 8 to
// 12 and ImStarsR 10 to 14, the last four being the optional look.
const FunctionEntry kEngineFunctions[] = {
    {"SetScreen", &Checked<SetScreen, 0, kAnyCount>},
    {"FastSetScreen", &Checked<FastSetScreen, 0, kAnyCount>},
    {"LoadIm", &Checked<LoadIm, 0, kAnyCount>},
    {"EndLoadIm", &Checked<EndLoadIm, 0, kAnyCount>},
    {"Update", &Checked<OnElement<&TZorElement::RunUpdate>, 0, kAnyCount>},
    {"Process", &Checked<OnElement<&TZorElement::RunProcess>, 0, kAnyCount>},
    {"MsDown", &Checked<OnElement<&TZorElement::MouseDown>, 0, kAnyCount>},
    {"MsMove", &Checked<OnElement<&TZorElement::MouseMove>, 0, kAnyCount>},
    {"Init", &Checked<OnElement<&TZorElement::RunInitPr>, 0, kAnyCount>},
    {"Show", &Checked<OnElement<&TZorElement::RunShow>, 0, kAnyCount>},
    {"ToFront", &Checked<ToFront, 0, kAnyCount>},
    {"MoveTo", &Checked<MoveTo, 0, kAnyCount>},
    {"SetFocus", &Checked<SetFocus, 0, kAnyCount>},
    {"GetAlpha", &Checked<GetAlpha, 0, kAnyCount>},
    {"GetPixel", &Checked<GetPixel, 0, kAnyCount>},
    {"GetText", &Checked<GetText, 1>},
    {"GetIni", &Checked<GetIni, 3>},
    {"SetIni", &Checked<SetIni, 3>},
    {"DelFile", &Checked<DelFile, 1>},
    {"TimerReset", &Checked<TimerReset, 0, kAnyCount>},
    {"ExitGame", &Checked<ExitGame, 0, kAnyCount>},
    {"AddStar", &Checked<AddStar, 8, 12>},
    {"ImStarsR", &Checked<ImStarsR, 10, 14>},
};

}  // namespace

void RegisterEngineFunctions(TPasCalc& calc) { RegisterTable(calc, kEngineFunctions); }

}  // namespace zorvik::scriptlib
