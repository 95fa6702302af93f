/*
 * Implements the root element: its class table, the file-name properties whose setters open the
 * saved-state stream, font archive, language, settings and sound tables, the loading of the game
 * file, text-key translation, the star table and the script names for volume and fullscreen. Every
 * game file name is resolved through GameFilePath against the real game folder, which LoadGame
 * sets from the game path before it reads the file. Translation works from the language table that
 * SetLang loads; SetScriptSource in element.cpp uses it on every script it prepares.
 */
#include "scene/db.h"

#include <filesystem>

#include "base/cp1251.h"
#include "base/files.h"
#include "base/numbers.h"
#include "scene/classes.h"
#include "scene/engine.h"
#include "scene/prop_fields.h"

namespace zorvik {

namespace {

// These downcasts are correct only because the lambdas that use them sit in DBClass rows, and
// DBClass has no factory, so only a TZorDB carries them.
TZorDB& Db(TZorElement& e) { return static_cast<TZorDB&>(e); }
const TZorDB& Db(const TZorElement& e) { return static_cast<const TZorDB&>(e); }

// A string row that reads and writes through a getter and setter pair, so assigning the property
// from the game file or a script runs the setter's file-opening side effects.
template <void (TZorDB::*Set)(const std::string&), const std::string& (TZorDB::*Get)() const>
PropDef FileNameProp(std::string_view name) {
    return TextProp(
        name, PropKind::String, [](const TZorElement& e) { return (Db(e).*Get)(); },
        [](TZorElement& e, const std::string& v) { (Db(e).*Set)(v); });
}

// A script row for a script stored in a TZorDB field rather than in a base script slot; assignment
// goes through SetScriptSource, so the text is translated and prepared like any other element
// script.
template <EventScript TZorDB::*F>
PropDef RootScript(std::string_view name) {
    return TextProp(
        name, PropKind::Script, [](const TZorElement& e) { return (Db(e).*F).source; },
        [](TZorElement& e, const std::string& v) { e.SetScriptSource(Db(e).*F, v); });
}

// "Section.Ident", or a bare ident in section "Default".
void SplitKey(std::string_view key, std::string_view& section, std::string_view& ident) {
    // Only the first dot splits, so "Menu.Item.1" gives section "Menu" and ident "Item.1"; both
    // parts are trimmed, and either may end up empty.
    size_t dot = key.find('.');
    if (dot == std::string_view::npos) {
        section = "Default";
        ident = Trim(key);
    } else {
        section = Trim(key.substr(0, dot));
        ident = Trim(key.substr(dot + 1));
    }
}

}  // namespace

// Built once, on first use, by a function-local static; the rows follow game-file order, and the
// null factory keeps the root from being created as a child.
const TZorClass& DBClass() {
    using namespace baseprops;
    static const TZorClass cls = BuildClass(
        "TZorDB", {},
        {
            IntField<TZorDB, &TZorDB::CurKey>("CurKey"),
            IntField<TZorDB, &TZorDB::InitScreen>("InitScreen"),
            Script("exVarRS"),
            Script("exInit"),
            Script("exAfterLoad"),
            Script("exMouseDown"),
            Script("exMouseUp"),
            Script("exUpdate"),
            Script("exProcess"),
            FileNameProp<&TZorDB::SetFileRS, &TZorDB::FileRS>("FileRS"),
            FileNameProp<&TZorDB::SetFileFonts, &TZorDB::FileFonts>("FileFonts"),
            IntProp("hxTransLev", PropKind::UInt8, &GetIntField<TZorDB, &TZorDB::hxTransLev>,
                    &SetIntField<TZorDB, &TZorDB::hxTransLev>, 0),
            FileNameProp<&TZorDB::SetDefLang, &TZorDB::DefLang>("DefLang"),
            FileNameProp<&TZorDB::SetLang, &TZorDB::Lang>("Lang"),
            IntField<TZorDB, &TZorDB::LoadingScreen>("LoadingScreen"),
            NotSave(),
            RootScript<&TZorDB::exLoadImProcess>("exLoadImProcess"),
            FileNameProp<&TZorDB::SetIniFile, &TZorDB::IniFile>("IniFile"),
            FileNameProp<&TZorDB::SetSoundFile, &TZorDB::SoundFile>("SoundFile"),
            RootScript<&TZorDB::exKeyDown>("exKeyDown"),
            RootScript<&TZorDB::exExit>("exExit"),
            Script("exMouseMove"),
        },
        nullptr);
    return cls;
}

// The root passes itself as its own owner; the 5001-slot star table lives on the heap rather than
// inside the element.
TZorDB::TZorDB(Engine& engine)
    : TZorElement(DBClass(), engine, *this), stars_(std::make_unique<std::array<TZorStar, kStarSlots>>()) {}

TZorDB::~TZorDB() {
    // Children go first: they still reach the root while they unregister.
    ClearChildren();
    // The stream is closed only after the children are gone, so nothing that is torn down with
    // them finds it already closed.
    CloseStateStream();
}

// The range starts at 0..0, so it always includes 0; for example, orders 5 and then -3 give a
// range of -3..5.
void TZorDB::WidenOrder(int32_t order) {
    minOrder_ = std::min(minOrder_, order);
    maxOrder_ = std::max(maxOrder_, order);
}

// For example, "\\saves\\a.sav" and "saves\\a.sav" resolve the same way, while a name made only of
// separators gives nothing.
std::optional<std::string> TZorDB::GameFilePath(std::string_view name, bool forWrite) {
    // Game names are relative to the game folder even when they start with a separator.
    while (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.remove_prefix(1);
    if (name.empty()) return std::nullopt;
    FileResolver& files = GetEngine().files;
    return forWrite ? files.ResolveForWrite(name, gameDirReal_) : files.Resolve(name, gameDirReal_);
}

// The old tree is cleared first, even when the file turns out to be missing or unreadable, so a
// failed load leaves an empty root.
void TZorDB::LoadGame() {
    ClearChildren();
    std::error_code ec;
    if (gamePath_.empty() || !std::filesystem::is_regular_file(gamePath_, ec)) return;
    std::optional<std::string> bytes = ReadWholeFile(gamePath_);
    if (!bytes) return;

    // The game folder is set before the tree is read, so that file-name properties assigned during
    // the load resolve against the new folder.
    SetGameDir(std::filesystem::absolute(gamePath_, ec).parent_path().string());
    // Stars and particle effects share one picture, loaded at once and kept.
    if (GetEngine().canvas && !particleImage_)
        particleImage_ = &GetEngine().Images().Request(kParticleImage, true);

    // GameLoading stays true only while LoadFromData builds the tree from the file's bytes.
    EngineState& state = GetEngine().state;
    state.GameLoading = true;
    LoadFromData(*bytes);
    state.GameLoading = false;
}

// The game folder is kept upper-cased, as game data expects to see it; real
// file access goes through the resolver from the folder's real path.
void TZorDB::SetGameDir(const std::string& realDir) {
    // The shown form is converted to CP1251 when possible, otherwise taken as it is, and gets a
    // trailing '/'; for example, "/games/quest" becomes "/GAMES/QUEST/". Only ASCII letters change
    // case.
    gameDirReal_ = realDir;
    std::string shown = Utf8ToCp1251(realDir).value_or(realDir);
    if (shown.empty() || shown.back() != '/') shown += '/';
    GetEngine().state.GameDir = UpperAscii(shown);
}

// --- file-name properties -------------------------------------------------------

void TZorDB::CloseStateStream() {
    // The name is cleared as well, so the next SetFileRS opens the file afresh.
    if (stateStream_) std::fclose(stateStream_);
    stateStream_ = nullptr;
    stateStreamName_.clear();
}

// The name is always recorded, but when the same file (compared case-insensitively in CP1251) is
// already open, the stream and its position are kept.
void TZorDB::SetFileRS(const std::string& name) {
    fileRS_ = name;
    if (stateStream_ && EqualsIgnoreCaseCp1251(stateStreamName_, name)) return;
    CloseStateStream();
    if (name.empty()) return;
    std::optional<std::string> path = GameFilePath(name, true);
    if (!path) return;
    // An existing file is opened for update; only when that fails is the file created with "w+b",
    // and only then is the resolver told to Forget.
    stateStream_ = std::fopen(path->c_str(), "r+b");
    if (!stateStream_) {
        stateStream_ = std::fopen(path->c_str(), "w+b");
        GetEngine().files.Forget();
    }
    // The name is stored only when a stream is open, so after a failed open the next assignment
    // tries again.
    if (stateStream_) stateStreamName_ = name;
}

// The archive named here is the engine's one archive, for pictures and
// sounds as well as fonts; the font list is rebuilt from it.
void TZorDB::SetFileFonts(const std::string& name) {
    // Even when the name cannot be resolved, the archive is given an empty file name and reopened,
    // and the font list is rebuilt from it.
    if (name == fileFonts_) return;
    fileFonts_ = name;
    Engine& engine = GetEngine();
    engine.archive.SetFileName(GameFilePath(name).value_or(std::string()));
    engine.archive.Open();
    engine.fonts.Clear();
    engine.fonts.LoadFromArchive(engine.archive);
}

void TZorDB::SetDefLang(const std::string& name) {
    if (name == defLang_) return;
    defLang_ = name;
    std::optional<std::string> path = GameFilePath(name);
    // A missing file leaves an empty table rather than no table.
    defLangTable_ = std::make_unique<IniTable>(path ? IniTable::FromFile(*path) : IniTable());
}

// If the named file does not resolve, lang_ becomes the first of eng.lng, rus.lng and deu.lng that
// does, so Lang() reports the fallback. Assigning the same missing name again compares it with the
// fallback, finds them different and searches again. If none resolves, the table is empty.
void TZorDB::SetLang(const std::string& name) {
    if (name == lang_) return;
    lang_ = name;
    langTable_.reset();
    if (!GameFilePath(lang_)) {
        for (const char* fallback : {"eng.lng", "rus.lng", "deu.lng"})
            if (GameFilePath(fallback)) {
                lang_ = fallback;
                break;
            }
    }
    std::optional<std::string> path = GameFilePath(lang_);
    langTable_ = std::make_unique<IniTable>(path ? IniTable::FromFile(*path) : IniTable());
}

void TZorDB::SetIniFile(const std::string& name) {
    if (name == iniFile_) return;
    iniFile_ = name;
    // The old settings are dropped before the new path is resolved; if it cannot be resolved,
    // settings_ stays null, the volumes are left as they were, and later volume changes are not
    // written.
    settings_.reset();
    EngineState& state = GetEngine().state;
    // The path is resolved for writing, so the settings file need not exist yet; the given values
    // are the defaults used when a key is absent.
    std::optional<std::string> path = GameFilePath(name, true);
    if (!path) return;
    settings_ = std::make_unique<SettingsFile>(*path);
    state.SoundVolume = settings_->ReadInteger("Def", "Snd", 100);
    state.MusicVolume = settings_->ReadInteger("Def", "Muz", 50);
    state.WantFullscreen = settings_->ReadBool("Def", "FS", true);
}

void TZorDB::SetSoundFile(const std::string& name) {
    if (name == soundFile_) return;
    soundFile_ = name;
    std::optional<std::string> path = GameFilePath(name);
    // As with the language tables, a file that cannot be resolved leaves an empty table.
    soundTable_ = std::make_unique<IniTable>(path ? IniTable::FromFile(*path) : IniTable());
}

// --- events -------------------------------------------------------------------

void TZorDB::KeyDown(int32_t key) {
    // The key is stored before the script runs, so exKeyDown can read it as KEYDOWNED.
    GetEngine().state.KeyDowned = key;
    RunEvent(exKeyDown, "key_Down");
}

void TZorDB::RunExit() { RunEvent(exExit, "Exit"); }

// Drawing the frame that shows the progress comes with the renderer.
void TZorDB::ImageLoadProgress() {
    RunEvent(exLoadImProcess, "LIProcess");
    if (GetEngine().hooks.renderFrame) GetEngine().hooks.renderFrame(true);
}

// --- texts and sounds -----------------------------------------------------------

std::string TZorDB::TranslateKey(std::string_view key) const {
    // Only langTable_ is consulted, not defLangTable_; an empty section or ident, no table or an
    // absent entry all give an empty string.
    std::string_view section, ident;
    SplitKey(key, section, ident);
    if (section.empty() || ident.empty() || !langTable_) return {};
    return langTable_->Find(section, ident).value_or(std::string());
}

// Each "key" pair in the source is replaced by its translation in single quotes. For example,
// a:="Menu.Start" becomes a:='Start', and a key with no translation becomes ''. When the
// translation itself contains a quote, the original "key" is kept.
std::string TZorDB::TranslateScript(std::string_view source) const {
    std::string out;
    out.reserve(source.size());
    for (;;) {
        size_t open = source.find('"');
        if (open == std::string_view::npos) {
            out.append(source);
            return out;
        }
        out.append(source.substr(0, open));
        source.remove_prefix(open + 1);
        size_t close = source.find('"');
        if (close == std::string_view::npos) {
            out.append(source);  // the unmatched opening quote is dropped
            return out;
        }
        std::string_view key = source.substr(0, close);
        std::string text = TranslateKey(key);
        if (text.find_first_of("'\"") != std::string::npos) {
            out += '"';
            out.append(key);
            out += '"';
        } else {
            out += '\'';
            out += text;
            out += '\'';
        }
        source.remove_prefix(close + 1);
    }
}

// Entries have the form "volume:file". For example, "80:click.wav" gives volume 80 and
// "click.wav"; an entry without a colon gives volume 100 and the whole value, and an absent entry
// gives volume 100 and "". A malformed key sets volume to 0, while a missing table leaves volume
// untouched.
std::string TZorDB::LookupSound(std::string_view key, int32_t& volume) const {
    std::string_view section, ident;
    SplitKey(key, section, ident);
    if (section.empty() || ident.empty()) {
        volume = 0;
        return {};
    }
    if (!soundTable_) return {};
    std::string value = soundTable_->Find(section, ident).value_or(std::string());
    size_t colon = value.find(':');
    if (colon == std::string::npos) {
        volume = 100;
        return value;
    }
    if (std::optional<int32_t> v = ParseInt32(value.substr(0, colon))) volume = *v;
    return value.substr(colon + 1);
}

TZorElement* TZorDB::FindTopLevelById(std::string_view id) {
    // Only children whose stored Id equals the ASCII upper-cased argument exactly will match; the
    // search looks at direct children only.
    std::string upper = UpperAscii(id);
    for (size_t i = 0; i < ChildCount(); ++i)
        if (Child(i).Id == upper) return &Child(i);
    return nullptr;
}

TZorElement* TZorDB::FindTopLevelByKey(std::string_view cls, int32_t key, uint32_t& cachedId) {
    // A cached id that still names a live element is returned without checking its class or Key
    // again.
    if (cachedId != 0)
        if (TZorElement* found = GetEngine().FindElement(cachedId)) return found;
    for (size_t i = 0; i < ChildCount(); ++i) {
        TZorElement& child = Child(i);
        if (child.IsClass(cls) && child.Key == key) {
            cachedId = child.ElementId();
            return &child;
        }
    }
    // A miss clears the cache, so the next call searches again.
    cachedId = 0;
    return nullptr;
}

// --- stars --------------------------------------------------------------------

void TZorDB::AddStar(int32_t pattern, std::string_view colourText, int32_t drawFx, int32_t layer, double angle,
                     double x, double y, double scale, double spin, double scaleStep, double vx, double vy) {
    // The star goes into the first inactive slot; when all 5001 slots are active it is dropped
    // without notice.
    for (TZorStar& star : *stars_) {
        if (star.Active) continue;
        if (colourText.empty()) {
            star.Color = GetEngine().random.Draw(0xFFFFFF);
        } else if (std::optional<int32_t> c = ParseInt32(colourText)) {
            star.Color = static_cast<uint32_t>(*c);
        }
        star.Pattern = pattern;
        star.Layer = layer;
        star.Angle = angle;
        star.X = x;
        star.Y = y;
        star.Scale = scale;
        star.Spin = spin;
        star.ScaleStep = scaleStep;
        star.VX = vx;
        star.VY = vy;
        star.Active = true;
        return;
    }
}

void TZorDB::StepStars() {
    for (TZorStar& star : *stars_) {
        if (!star.Active) continue;
        star.Angle += star.Spin;
        star.X += star.VX;
        star.Y += star.VY;
        star.Scale += star.ScaleStep;
        if (!(star.Scale > 0)) star.Active = false;
    }
}

// --- extra names ----------------------------------------------------------------

bool TZorDB::GetValue(std::string_view name, TValue& value) {
    // The base lookup comes first (variables, properties, child ids, special words), so any of
    // those with the same name hides VOLMUZ, VOLSND and FULLSCREEN.
    if (TZorElement::GetValue(name, value)) return true;
    const EngineState& state = GetEngine().state;
    if (name == "VOLMUZ") {
        value = TValue::Integer(state.MusicVolume);
        return true;
    }
    if (name == "VOLSND") {
        value = TValue::Integer(state.SoundVolume);
        return true;
    }
    if (name == "FULLSCREEN") {
        value = TValue::Byte(state.WantFullscreen ? 1 : 0);
        return true;
    }
    return false;
}

bool TZorDB::SetValue(std::string_view name, const TValue& value) {
    if (TZorElement::SetValue(name, value)) return true;
    EngineState& state = GetEngine().state;
    // A string is parsed as an integer and any other value converted; either way, a failure gives
    // 0.
    auto asInt = [&] { return value.IsString() ? ParseInt32(value.Text()).value_or(0) : value.ToInt32().value_or(0); };
    if (name == "VOLMUZ") {
        state.MusicVolume = asInt();
        // The new value goes to the settings file only when SetIniFile managed to open one.
        if (settings_) settings_->WriteInteger("Def", "Muz", state.MusicVolume);
        return true;
    }
    if (name == "VOLSND") {
        state.SoundVolume = asInt();
        if (settings_) settings_->WriteInteger("Def", "Snd", state.SoundVolume);
        return true;
    }
    if (name == "FULLSCREEN") {
        state.WantFullscreen = asInt() != 0;
        if (settings_) settings_->WriteBool("Def", "FS", state.WantFullscreen);
        return true;
    }
    return false;
}

}  // namespace zorvik
