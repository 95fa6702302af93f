// Runs scripts in the first interpreter of a fresh engine's pool, from a
// temporary current folder (where the error log lands without a game), and
// reports the variables they leave or their first error.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "scene/engine.h"
#include "scriptlib/pool.h"

namespace zorvik::test {

// A value as kind:contents.
inline std::string Show(const TValue& v) {
    // Fifteen significant digits with a "." whatever the locale.
    auto real = [](const char* kind, double d) {
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 15).ptr;
        return std::string(kind) + ":" + std::string(buffer, end);
    };
    switch (v.Kind()) {
        case ValueKind::Empty: return "empty";
        case ValueKind::Integer: return "int:" + std::to_string(v.IntBits());
        case ValueKind::Byte: return "byte:" + std::to_string(v.IntBits());
        case ValueKind::ShortInt: return "short:" + std::to_string(v.IntBits());
        case ValueKind::SmallInt: return "small:" + std::to_string(v.IntBits());
        case ValueKind::Word: return "word:" + std::to_string(v.IntBits());
        case ValueKind::Int64: return "int64:" + std::to_string(v.IntBits());
        case ValueKind::Boolean: return v.IntBits() ? "TRUE" : "FALSE";
        case ValueKind::String: return "'" + v.Text() + "'";
        case ValueKind::Element: return "element:" + std::to_string(v.ElementId());
        case ValueKind::Real: return real("real", v.RealBits());
        case ValueKind::Date: return real("date", v.RealBits());
    }
    return "?";
}

class Library {
public:
    Library() {
        std::random_device rd;
        folder_ = std::filesystem::temp_directory_path() / ("zorvik-scriptlib-" + std::to_string(rd()));
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    ~Library() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(folder_, ec);
    }

    // "NAME=value ..." of the variables the script left, or "!" and the
    // message of its first error.
    std::string Outcome(const std::string& source) {
        TPasCalc& calc = pool.Instance(0);
        calc.Variables().Clear();
        std::string main = calc.Prepare(source);
        if (calc.ErrorCode() == 0) calc.Run(main);
        if (calc.ErrorCode() != 0) return "!" + calc.ErrorMessage();
        std::string out;
        for (const TVar& v : calc.Variables()) out += (out.empty() ? "" : " ") + v.Name + "=" + Show(v.Value);
        return out;
    }
    // The value of X after the script, or "!" and the error.
    std::string X(const std::string& source) {
        std::string out = Outcome(source);
        if (out.starts_with("!")) return out;
        const TVar* x = pool.Instance(0).Variables().Find("X");
        return x ? Show(x->Value) : "no X";
    }

    Engine engine;
    InterpreterPool pool{engine};

private:
    std::filesystem::path folder_, previous_;
};

struct Case {
    std::string source;
    std::string expected;
};

// Each case in a fresh engine; `X` compares the variable X, else every variable.
inline void ExpectCases(const std::vector<Case>& cases, bool onlyX = true) {
    for (const Case& c : cases) {
        Library lib;
        EXPECT_EQ(onlyX ? lib.X(c.source) : lib.Outcome(c.source), c.expected) << c.source;
    }
}

inline std::string Failure(const std::string& function) { return "!Invalid parameters, function " + function; }

}  // namespace zorvik::test
