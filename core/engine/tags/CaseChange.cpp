#include "CaseChange.h"

#include "Utf8.h"
#include "uConfig.h"

namespace morv {

namespace {

// Title case: a word starts at byte 1 or after a separator byte; its first character is
// upper-cased unless the word is an exception word (never for the first word, nor for a
// word that ends at a separator that is the text's last byte).
template <class IsException>
std::string TitleCaseWith(const std::string& text, const TCharSet& separators, IsException isException) {
    auto sep = [&](std::size_t i) { return separators.test(static_cast<unsigned char>(text[i])); };
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const bool wordStart = i == 0 || sep(i - 1);
        const int len = Utf8CharLen(text, i);
        if (!wordStart) {
            out.append(text, i, len);
            i += len;
            continue;
        }
        bool capitalise = i == 0;
        if (!capitalise) {
            std::size_t e = i;
            while (e < text.size() && !sep(e)) ++e;
            const bool stoppedAtLast = e < text.size() && e == text.size() - 1;
            capitalise = stoppedAtLast || !isException(Utf8LowerCase(std::string_view(text).substr(i, e - i)));
        }
        // The whole first character changes, also when it takes more than one byte.
        const std::string_view ch = std::string_view(text).substr(i, len);
        if (capitalise)
            out += Utf8UpperCase(ch);
        else
            out.append(ch);
        i += len;
    }
    return out;
}

}  // namespace

std::string TitleCase(const std::string& text, const TCharSet& separators,
                      const std::set<std::string>& exceptions) {
    return TitleCaseWith(text, separators, [&](const std::string& w) { return exceptions.count(w) != 0; });
}

std::string ChangeCase(const std::string& text, TNewCaseType caseType) {
    switch (caseType) {
        case TNewCaseType::lower: return Utf8LowerCase(text);
        case TNewCaseType::upper: return Utf8UpperCase(text);
        case TNewCaseType::inverse: return Utf8SwapCase(text);
        case TNewCaseType::title: {
            const TConfig& cfg = Config();
            return TitleCaseWith(text, cfg.WordSeparatorSet, [&](const std::string& w) {
                return cfg.RenameTitleCaseExceptions.Contains(w);
            });
        }
    }
    return text;
}

}  // namespace morv
