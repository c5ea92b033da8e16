#pragma once
// Base of every renaming method: shared fields, the stored forms and the
// name-part rule that all kinds use.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "JsonUtil.h"

#include "ApplyTo.h"
#include "BatchMethodCondition.h"
#include "Exception.h"
#include "MethodFields.h"

namespace morv {

class TPreparedTags;

class TRenInfo;
class TBatchList;

MORV_DECLARE_EXCEPTION(EApplyToException)

// Name=value list of the older stored form (names compared without regard to ASCII case).
class TMethodValues {
public:
    // The value of a name, empty when missing.
    std::string Value(const std::string& name) const;
    bool Has(const std::string& name) const;
    // Sets a value, replacing an entry of the same name.
    void SetValue(const std::string& name, const std::string& value);
    void Clear() { entries_.clear(); }
    std::size_t Count() const { return entries_.size(); }
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

class TBatchMethod {
protected:
    // A position or count field: empty means "1", as a loaded list reads it.
    static TPreparedTags* PreparedPosition(const std::string& text);

public:
    TBatchMethod();
    virtual ~TBatchMethod();
    TBatchMethod(const TBatchMethod&) = delete;
    TBatchMethod& operator=(const TBatchMethod&) = delete;

    std::string Description;
    bool Active = true;
    TBatchMethodCondition Condition;

    // The kind's operations. A kind's own constructor plays the part of the virtual
    // constructor; the method registry creates kinds through it.
    virtual std::string GetDisplayName() const = 0;
    virtual void Apply(TBatchList& items, bool testMode) = 0;
    // The older key=value form and the JSON form (below) are read and written from the
    // kind's one list of stored fields.
    virtual void LoadFromStrings(const TMethodValues& values);
    virtual void SaveToStrings(TMethodValues& values) const;
    // The kind's id and type bit, from its row in the method-kind registry.
    virtual std::string GetMethodId() const;
    virtual std::uint32_t GetTypeBit() const;
    // The common keys (description, active, condition), then the kind's fields.
    virtual void LoadFromJSON(const TJSON& obj);
    virtual TJSON SaveToJSON() const;
    // The kind's stored fields, in the order the JSON form writes them.
    virtual void ExchangeFields(TMethodFields& fields) { (void)fields; }
    // After a load: defaults for fields left empty and the like (legacy: the older form).
    virtual void FieldsLoaded(bool legacy) { (void)legacy; }

    // False for kinds that reach an item's metadata only through the tag patterns of their
    // stored texts. Kinds that read it any other way (or might) keep true.
    virtual bool ReadsMetadataBesidesPatterns() const { return true; }
    // Whether a run of this method needs the items' metadata read first: it is active, and
    // its kind reads metadata itself, its condition tests metadata, or one of its stored
    // texts is a tag pattern that may read some (PatternReadsMetadata).
    bool NeedsMetadata();

    // Applies the method when it is active and the list is not empty.
    void Execute(TBatchList& items, bool testMode);
    // The condition test that kinds use inside Apply: a condition regular expression
    // that does not compile gives the item stInvalidRegex with the engine's message, and
    // the item counts as not matching.
    bool MatchesCondition(TRenInfo& item);
    // The first test of a kind's item loop: whether to change the item. An item that meets
    // the condition while the kind's tag patterns did not compile (invalidTags) gets stInvalidTag
    // when its status is still stOk, and is left as it is.
    bool TakesItem(TRenInfo& item, bool invalidTags);
    // Reads one method of the older form: pairs name:"value"; repeated.
    void LoadFromLegacyValues(const std::string& text);

    // CR becomes "$?$13$:$" and LF "$?$10$:$", and back.
    static std::string EscapeLineBreaks(const std::string& text);
    static std::string UnescapeLineBreaks(const std::string& text);
    static TJSON StringsToJSONArray(const std::vector<std::string>& strings);
    // Clears strings, then adds each element's text; a missing or non-array value adds nothing.
    static void JSONArrayToStrings(const TJSON* array, std::vector<std::string>& strings);
    // "name", "extension", "nameandextension"; raises "Unknown ApplyTo (%d)".
    static std::string ApplyToToStr(TApplyTo value);
    // Any case; empty gives name; raises "ApplyTo not recognized (%s)".
    static TApplyTo StrToApplyTo(const std::string& text);

    // The name part a method works on: the whole new name for a folder or with
    // nameandextension; the new name without its extension with name; the extension
    // without its dot with extension.
    static std::string GetNamePart(const TRenInfo& item, TApplyTo applyTo);
    // Puts a changed part back into the item's new name by the same rule.
    static void SetNamePart(TRenInfo& item, TApplyTo applyTo, const std::string& part);
    // The same rule on a plain name (isFile false means a folder).
    static std::string NamePartOf(const std::string& newName, bool isFile, TApplyTo applyTo);
    static std::string WithNamePart(const std::string& newName, bool isFile, TApplyTo applyTo,
                                    const std::string& part);
    // Byte index of a name's extension dot, or npos when it has none (a name whose
    // only dot is its first character has none).
    static std::size_t ExtensionDot(const std::string& name);
};

}  // namespace morv
