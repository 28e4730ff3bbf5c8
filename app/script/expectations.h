#pragma once
// The checks of `expect`: each form's words, whether it holds against the
// emulated host, and what was found when it does not.

#include <string>
#include <vector>

#include "app/script/script_words.h"
#include "emulator/emulator.h"

namespace garage_emu::script {

struct ExpectationForm {
    std::string form;  // the words after `expect`, as help shows them
    std::string what;
};

// "in the replay viewer", "in free play", "in a match" or "in the menus (no game event)".
std::string WhereTheGameIs(emu::Emulator& emulator);

// Every form, in the order help lists them.
std::vector<ExpectationForm> ExpectationForms();

// The words after `expect`: empty when they fit a form, else what is wrong.
std::string CheckExpectation(const Words& words);

// Empty when the checked expectation holds, else what was expected and what was found.
std::string HoldsExpectation(emu::Emulator& emulator, const Words& words);

}  // namespace garage_emu::script
