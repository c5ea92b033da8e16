#pragma once
// Word tables of the methods' stored enum values: a value is the index of its word.
#include <cstddef>
#include <string>
#include <string_view>

#include "Utf8.h"

namespace morv {

// The index of a word in a table (compared exactly), -1 when it is not there.
template <std::size_t N>
int WordIndex(const char* const (&words)[N], std::string_view word) {
    for (std::size_t i = 0; i < N; ++i)
        if (word == words[i]) return static_cast<int>(i);
    return -1;
}

// The word of value i; outside the table raises E("Unknown <name> (<i>)").
template <class E, std::size_t N>
std::string WordOfValue(const char* const (&words)[N], long long i, const char* name) {
    if (i >= 0 && i < static_cast<long long>(N)) return words[i];
    throw E(std::string("Unknown ") + name + " (" + std::to_string(i) + ")");
}

// The value of a word read in ASCII lower case; a word not in the table raises
// E("<name> not recognized (<word>)"), an empty one too unless emptyIsFirst gives it value 0.
template <class E, std::size_t N>
int ValueOfWord(const char* const (&words)[N], const std::string& word, const char* name, bool emptyIsFirst) {
    const std::string w = AsciiLowerCase(word);
    if (w.empty() && emptyIsFirst) return 0;
    const int i = WordIndex(words, w);
    if (i < 0) throw E(std::string(name) + " not recognized (" + w + ")");
    return i;
}

}  // namespace morv
