// Runs script texts in an interpreter with a small host of its own, and
// reports what they left: variables, the error, and the log lines.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "script/calc.h"

namespace zorvik::test {

// A host with one pretend element: names in `properties` are its properties;
// with `hasElement` every plain name resolves (an element knows or not).
class FakeHost : public ScriptHost {
public:
    bool hasElement = false;
    std::map<std::string, TValue> properties;
    std::map<std::string, std::string> texts;
    std::string descriptor, event, logPath;

    bool ReadPath(std::string_view name, const TVarList&, TValue& value) override {
        auto it = properties.find(std::string(name));
        if (it != properties.end()) {
            value = it->second;
            return true;
        }
        if (hasElement && name.find('.') == std::string_view::npos) {
            value = TValue();
            return true;
        }
        return false;
    }
    bool WritePath(std::string_view name, const TVarList&, const TValue& value) override {
        auto it = properties.find(std::string(name));
        if (it == properties.end()) return false;
        it->second = value;
        return true;
    }
    std::string TranslateKey(std::string_view key) override {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? std::string() : it->second;
    }
    std::string ErrorLogPath() override { return logPath; }
    std::string ElementDescriptor() override { return descriptor; }
    std::string EventName() override { return event; }
};

// One value as kind:text, for compact expectations.
inline std::string Show(const TValue& v) {
    switch (v.Kind()) {
        case ValueKind::Empty: return "empty";
        case ValueKind::Integer: return std::to_string(v.IntBits());
        case ValueKind::Byte: return "byte:" + std::to_string(v.IntBits());
        case ValueKind::Boolean: return v.IntBits() ? "TRUE" : "FALSE";
        case ValueKind::String: return "'" + v.Text() + "'";
        case ValueKind::Element: return "element:" + std::to_string(v.ElementId());
        default: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "real:%.17g", v.RealBits());
            return buf;
        }
    }
}

inline std::string Dump(const TVarList& vars) {
    std::string out;
    for (const TVar& v : vars) out += (out.empty() ? "" : " ") + v.Name + "=" + Show(v.Value);
    return out;
}

struct Harness {
    TPasCalc calc;
    FakeHost host;
    std::filesystem::path folder;

    Harness() {
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("zorvik-script-" + std::to_string(rd()));
        std::filesystem::create_directories(folder);
        host.logPath = (folder / "zorvik.err").string();
        calc.SetHost(&host);
    }
    ~Harness() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Prepares and runs; true when no error was recorded.
    bool Run(std::string_view source) {
        std::string main = calc.Prepare(source);
        if (calc.ErrorCode() != 0) return false;
        calc.Variables().Clear();
        return calc.Run(main);
    }
    std::string Vars() const { return Dump(calc.Variables()); }
    std::string Error() const { return calc.ErrorMessage(); }
    std::string Log() const {
        std::ifstream in(host.logPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

}  // namespace zorvik::test
