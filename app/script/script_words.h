#pragma once
// Reading a directive's words as numbers, and saying what is wrong with them:
// each Need* returns what is wrong, or nothing.

#include <string>
#include <vector>

namespace garage_emu::script {

using Words = std::vector<std::string>;

bool ReadNumber(const std::string& text, double& value);
bool ReadWhole(const std::string& text, int& value);
// The value of a word already checked; 0 for anything else.
double Number(const std::string& text);
int Whole(const std::string& text);

std::string Quoted(const std::string& text);

std::string NeedWords(const Words& words, std::size_t count);
std::string NeedNumber(const std::string& text, const std::string& what, double least, double most);
std::string NeedWhole(const std::string& text, const std::string& what, int least, int most = 2147483647);

}  // namespace garage_emu::script
