// Compiles and runs arbitrary script text under a step budget, with a host
// whose element knows a few names, and evaluates it as an expression too.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "script/calc.h"
#include "script/tokens.h"

namespace {

class Host : public zorvik::ScriptHost {
public:
    bool ReadPath(std::string_view name, const zorvik::TVarList&, zorvik::TValue& value) override {
        if (name.find('.') != std::string_view::npos) return false;
        value = zorvik::TValue::Integer(static_cast<int32_t>(name.size()));
        return true;
    }
    bool WritePath(std::string_view name, const zorvik::TVarList&, const zorvik::TValue&) override {
        return name == "VIS";
    }
    std::string TranslateKey(std::string_view key) override { return key.size() % 2 ? std::string(key) : ""; }
    std::string ErrorLogPath() override { return log; }
    std::string ElementDescriptor() override { return "FUZZ <TZorImage>"; }
    std::string EventName() override { return "Fuzz"; }
    std::string log = (std::filesystem::temp_directory_path() / "zorvik-fuzz-script.err").string();
};

bool Echo(zorvik::TPasCalc&, zorvik::TVarList& args, zorvik::TVar& result) {
    if (args.Count() == 0) return false;
    result.Value = args[0].Value;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    // The log would grow without end over millions of runs.
    static int runs = 0;
    if (++runs % 1000 == 0) std::filesystem::remove(host.log);

    std::string_view source(reinterpret_cast<const char*>(data), size);
    zorvik::TPasCalc calc;
    calc.SetHost(&host);
    calc.SetStepBudget(2000);
    calc.RegisterFunction("ECHO", &Echo);
    std::string main = calc.Prepare(source);
    calc.Run(main);
    zorvik::TVar result;
    calc.Evaluate(zorvik::Compile(source), result);
    return 0;
}
