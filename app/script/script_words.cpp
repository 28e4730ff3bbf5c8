/*
 * Reads words as numbers with std::from_chars, which must consume the whole word, so "1.5x" or a
 * leading + or blank fails, and builds the error texts that directive checks return.
 */
#include "app/script/script_words.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace garage_emu::script {

bool ReadNumber(const std::string& text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text for infinity or NaN parses but is refused by isfinite, so every accepted value can be
    // compared against a range.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ReadWhole(const std::string& text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value beyond int gives result_out_of_range and is refused, so NeedWhole reports it as not
    // a whole number.
    return error == std::errc() && end == text.data() + text.size();
}

double Number(const std::string& text) {
    double value = 0;
    return ReadNumber(text, value) ? value : 0;
}

int Whole(const std::string& text) {
    int value = 0;
    return ReadWhole(text, value) ? value : 0;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string NeedWords(const Words& words, std::size_t count) {
    if (words.size() == count) return {};
    // Two words where one is needed give "takes 1 word, not 2".
    return "takes " + std::to_string(count) + (count == 1 ? " word" : " words") + ", not " +
           std::to_string(words.size());
}

std::string NeedNumber(const std::string& text, const std::string& what, double least, double most) {
    double value = 0;
    if (!ReadNumber(text, value)) return what + " must be a number, not " + Quoted(text);
    // Both bounds are inclusive: for THROTTLE from -1 to 1, both -1 and 1 pass and 1.5 fails.
    if (value < least || value > most) {
        std::ostringstream range;
        range << what << " must lie between " << least << " and " << most << ", not " << text;
        return range.str();
    }
    return {};
}

std::string NeedWhole(const std::string& text, const std::string& what, int least, int most) {
    int value = 0;
    // A word that does not read and a value under least get one message; a value above most gets
    // its own, e.g. with most 10, 12 gives "N must be at most 10, not 12".
    if (!ReadWhole(text, value) || value < least)
        return what + " must be a whole number of at least " + std::to_string(least) + ", not " + Quoted(text);
    if (value > most) return what + " must be at most " + std::to_string(most) + ", not " + text;
    return {};
}

}  // namespace garage_emu::script
