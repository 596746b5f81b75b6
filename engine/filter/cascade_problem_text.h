#pragma once

#include <string>

#include "engine/filter/cascade_types.h"

// Why a cascade request has no result, in the words the window and corvane-cli show (UTF-8).
std::string CascadeProblemText(CascadeProblem problem);
