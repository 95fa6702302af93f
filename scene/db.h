// TZorDB: the root of the element tree. It owns what is global to a running
// game: the settings, language and sound tables, the saved-state file, the
// star table and the range of drawing layers in use. Scripts reach it as "ZORDB".
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ini.h"
#include "media/image_registry.h"
#include "scene/element.h"

namespace zorvik {

// One slot of the star table: a small self-moving sprite of the particle image.
struct TZorStar {
    int32_t Pattern = 0;
    int32_t Layer = 1000;
    bool Active = false;
    uint32_t Color = 0;  // drawn with Color + 0xFF000000, so a 24-bit colour is opaque
    double Angle = 0;
    double X = 0;
    double Y = 0;
    double Scale = 0;
    double Spin = 0;
    double ScaleStep = 0;
    double VX = 0;
    double VY = 0;
};

class TZorDB : public TZorElement {
public:
    static constexpr size_t kStarSlots = 5001;
    static constexpr const char* kParticleImage = "particles.bmp";

    explicit TZorDB(Engine& engine);
    ~TZorDB() override;

    // Published fields without side effects.
    int32_t CurKey = 0;
    int32_t InitScreen = 0;
    int32_t hxTransLev = 0;
    int32_t LoadingScreen = 0;
    EventScript exLoadImProcess;
    EventScript exKeyDown;
    EventScript exExit;

    // File-name properties; each setter opens its file (see db.cpp).
    const std::string& FileRS() const { return fileRS_; }
    const std::string& FileFonts() const { return fileFonts_; }
    const std::string& DefLang() const { return defLang_; }
    const std::string& Lang() const { return lang_; }
    const std::string& IniFile() const { return iniFile_; }
    const std::string& SoundFile() const { return soundFile_; }
    void SetFileRS(const std::string& name);
    void SetFileFonts(const std::string& name);
    void SetDefLang(const std::string& name);
    void SetLang(const std::string& name);
    void SetIniFile(const std::string& name);
    void SetSoundFile(const std::string& name);

    // The layer range in use: widened by every `Order` assignment, never narrowed.
    int32_t MinOrder() const { return minOrder_; }
    int32_t MaxOrder() const { return maxOrder_; }
    void WidenOrder(int32_t order);

    // The game file; `LoadGame` builds the tree from it.
    void SetGamePath(const std::string& realPath) { gamePath_ = realPath; }
    const std::string& GamePath() const { return gamePath_; }
    void LoadGame();
    // The folder that game file names are relative to (LoadGame sets it from the game path).
    void SetGameDir(const std::string& realDir);
    const std::string& GameDirReal() const { return gameDirReal_; }

    // The real path of a file named relative to the game folder: an existing
    // file, or (forWrite) where to create it. Nothing when it cannot be had.
    std::optional<std::string> GameFilePath(std::string_view name, bool forWrite = false);

    void KeyDown(int32_t key);
    void RunExit();
    // Called by the image registry after each picture it loads while a screen
    // change is pending, so that a loading screen can show progress.
    void ImageLoadProgress();

    std::string TranslateKey(std::string_view key) const;
    std::string TranslateScript(std::string_view source) const;
    // The file of a sound key; `volume` gets the entry's volume, or keeps its
    // value when the entry's volume part is not an integer.
    std::string LookupSound(std::string_view key, int32_t& volume) const;

    TZorElement* FindTopLevelById(std::string_view id);
    // The first top-level child of exactly class `cls` whose Key is `key`, or
    // none. `cachedId` remembers the element found, and is tried first next time.
    TZorElement* FindTopLevelByKey(std::string_view cls, int32_t key, uint32_t& cachedId);

    void AddStar(int32_t pattern, std::string_view colourText, int32_t drawFx, int32_t layer, double angle, double x,
                 double y, double scale, double spin, double scaleStep, double vx, double vy);
    void StepStars();
    // Draws the active stars of one layer with the particle picture, additively.
    void DrawStars(int32_t layer);
    const std::array<TZorStar, kStarSlots>& Stars() const { return *stars_; }

    // --- screen changes ----------------------------------------------------------
    // The first half of a change: counts what the new screen needs and starts
    // the loading screen. `extras` are further elements to load with it.
    void PrepareScreenChange(TZorElement& screen, const std::vector<TZorElement*>& extras);
    // The second half: loads, makes the pending screen current, shows it and
    // releases the pictures nothing needs any more.
    void CommitScreenLoad();
    void EndScreenChange();
    // A change without a loading phase.
    void SwitchScreenFast(TZorElement& screen, const std::vector<TZorElement*>& extras);
    void MarkAlwaysLoadScreens();
    // The loading screen: the element whose Key is LoadingScreen, or none.
    TZorElement* LoadingScreenElement() { return FindByKey(LoadingScreen); }
    // The shared particle picture (stars, effects), once a renderer is attached.
    TZorIm* ParticleImage() const { return particleImage_; }

    std::FILE* StateStream() const { return stateStream_; }
    SettingsFile* Settings() const { return settings_.get(); }

    bool GetValue(std::string_view name, TValue& value) override;
    bool SetValue(std::string_view name, const TValue& value) override;

private:
    void CloseStateStream();

    std::string fileRS_, fileFonts_, defLang_, lang_, iniFile_, soundFile_;
    std::string stateStreamName_;
    std::FILE* stateStream_ = nullptr;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<IniTable> langTable_;
    std::unique_ptr<IniTable> defLangTable_;
    std::unique_ptr<IniTable> soundTable_;
    std::unique_ptr<std::array<TZorStar, kStarSlots>> stars_;
    int32_t minOrder_ = 0;
    int32_t maxOrder_ = 0;
    std::string gamePath_;
    std::string gameDirReal_;
    TZorIm* particleImage_ = nullptr;
};

}  // namespace zorvik
