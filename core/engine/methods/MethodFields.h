#pragma once
// The stored fields of a method kind, stated once. A kind lists its fields in
// `TBatchMethod::ExchangeFields`; each stored form (the older key=value form and the JSON
// form, each loaded and saved) is one visitor that walks that list.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ApplyTo.h"

namespace morv {

// Where a field is read and written.
enum TFieldForms : unsigned {
    ffLegacyLoad = 1,
    ffLegacySave = 2,
    ffJsonLoad = 4,
    ffJsonSave = 8,
    ffLegacy = ffLegacyLoad | ffLegacySave,
    ffJson = ffJsonLoad | ffJsonSave,
    ffBoth = ffLegacy | ffJson,
};

class TMethodFields {
public:
    virtual ~TMethodFields() = default;

    // A text; missing gives "".
    virtual void Text(const char* key, std::string& field, unsigned forms = ffBoth) = 0;
    // A text with line breaks: escaped in the older form, plain in JSON.
    virtual void Block(const char* key, std::string& field, unsigned forms = ffBoth) = 0;
    // A flag: "1"/"0" in the older form, a boolean in JSON; missing gives false.
    virtual void Flag(const char* key, bool& field, unsigned forms = ffBoth) = 0;
    // A 32-bit number; missing or unreadable gives the default.
    virtual void Number(const char* key, std::int32_t& field, std::int32_t def, unsigned forms = ffBoth) = 0;
    // Lines kept as one text of lines (escaped in the older form).
    virtual void LinesInText(const char* key, std::vector<std::string>& field, unsigned forms = ffBoth) = 0;
    // Lines kept as a JSON array (escaped text in the older form); another JSON type raises
    // "Invalid type cast".
    virtual void LinesInArray(const char* key, std::vector<std::string>& field, unsigned forms = ffBoth) = 0;
    // A word read and written through the kind's converters; a save that gives nothing
    // leaves the key out. jsonDefault is what a missing JSON key reads as.
    virtual void Word(const char* key, const std::function<std::optional<std::string>()>& save,
                      const std::function<void(const std::string&)>& load, unsigned forms = ffBoth,
                      const char* jsonDefault = "") = 0;
    // A word field with the kind's two converters.
    template <class T, class ToWord, class FromWord>
    void Choice(const char* key, T& field, ToWord toWord, FromWord fromWord, unsigned forms = ffBoth,
                const char* jsonDefault = "") {
        Word(
            key, [&]() -> std::optional<std::string> { return toWord(field); },
            [&](const std::string& w) { field = fromWord(w); }, forms, jsonDefault);
    }
    // The part a method changes ("applyto").
    void Part(TApplyTo& field, unsigned forms = ffBoth);

    // While false, the fields that follow are not written in the given forms (they are
    // still read).
    void SaveWhen(bool save, unsigned forms = ffLegacySave | ffJsonSave) { suppressed_ = save ? 0 : forms; }

protected:
    // Whether a field of these forms is written by a visitor that writes the given form.
    bool Writes(unsigned forms, unsigned form) const { return (forms & form) && !(suppressed_ & form); }

private:
    unsigned suppressed_ = 0;
};

}  // namespace morv
