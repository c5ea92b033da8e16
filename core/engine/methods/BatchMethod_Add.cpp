/*
 * Inserts an evaluated tag text into the chosen part of each accepted item's name. Both patterns
 * are prepared once before the loop, then for each item the position is searched in the current
 * part, the text is evaluated and the part is written back.
 */
#include "BatchMethod_Add.h"

#include "BatchList.h"
#include "ItemStatus.h"
#include "RegexSearch.h"
#include "RenInfo.h"
#include "TagPositions.h"
#include "Utf8.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

std::string TBatchMethodAdd::GetDisplayName() const {
    return lang::methodname_add();
}

void TBatchMethodAdd::Apply(TBatchList& items, bool /*testMode*/) {
    TPreparedTags* addPattern = GetPreparedTags(Add);
    TPreparedTags* positionPattern = PreparedPosition(Position);
    // Either pattern failing is enough: TakesItem then refuses the items, so the null pointers are
    // not used in the loop.
    const bool invalid = !addPattern || !positionPattern;

    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!TakesItem(item, invalid)) continue;
        std::string part = GetNamePart(item, ApplyTo);
        int pos = 0;
        bool failed = false;
        try {
            pos = FindTextPosition(part, *positionPattern, i, 1, item, false, Backwards, RegularExpressions);
        } catch (const ERegexCompileError& e) {
            item.SetErrorCode(stInvalidRegex);
            item.SetErrorMessage(e.what());
            failed = true;
        }
        if (!failed) {
            const std::string text = addPattern->Evaluate(item, i);
            // Measured in characters, not bytes, to be comparable with pos. For "abc", pos 2 gives
            // "a", the text, then "bc", while pos 4 is past the end and appends.
            const auto length = static_cast<int>(Utf8Length(part));
            if (pos > length)
                part += text;
            else if (pos >= 1)
                part = Utf8Insert(text, part, pos);
            else if (pos == 0)
                part = RegularExpressions ? text + part : part;
            else
                part = Backwards ? text + part : part + text;
        }
        // The extension always gets a dot of its own in front, also when the part has one.
        if (item.isFile && ApplyTo == TApplyTo::extension)
            SetNamePart(item, ApplyTo, "." + part);
        else
            SetNamePart(item, ApplyTo, part);
    }
}

void TBatchMethodAdd::ExchangeFields(TMethodFields& f) {
    f.Text("position", Position);
    f.Text("add", Add);
    f.Flag("backwards", Backwards);
    f.Part(ApplyTo);
    f.Flag("regularexpressions", RegularExpressions);
}

void TBatchMethodAdd::FieldsLoaded(bool) {
    // Fills the field itself, so that a later save writes "1" and not an empty position.
    if (Position.empty()) Position.push_back('1');
}

}  // namespace morv
