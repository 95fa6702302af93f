// The engine functions of scripts: screens, element events, pixels, texts,
// settings, the timer, leaving the game and stars.
#pragma once

#include "script/calc.h"

namespace zorvik::scriptlib {

void RegisterEngineFunctions(TPasCalc& calc);

}  // namespace zorvik::scriptlib
