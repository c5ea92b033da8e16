#pragma once
// Name-collision rules: what the runner does with an item whose new full path clashes
// with another item of the batch or with an entry on disk; and the manager that lists
// the seven rules and creates them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "Exception.h"

namespace morv {

class TBatchList;
class TRenInfo;

class TNameCollisionRule {
public:
    TNameCollisionRule();
    virtual ~TNameCollisionRule();
    TNameCollisionRule(const TNameCollisionRule&) = delete;
    TNameCollisionRule& operator=(const TNameCollisionRule&) = delete;

    TBatchList* Items = nullptr;  // the batch's items, set by the runner; not owned
    std::string Separator = "_";  // between the old base name and the suffix
    std::string Pattern;          // tag pattern of append_pattern and newname
    std::string StartValue;       // first number or letters of append_number and append_character
    std::string Id;               // set by the manager

    // Renames the item at index of Items (and for some rules later items with the same
    // target). Called by the runner only, after Prepare.
    virtual void Resolve(TRenInfo& item, int32_t index) = 0;
    virtual int32_t GetRuleNumber() const { return 0; }
    // Called once per run after Items is set.
    virtual void Prepare() {}
    // Whether the rule's new names may use the items' metadata; true unless the rule
    // says otherwise.
    virtual bool ReadsMetadata() const { return true; }

    // Items whose new name the last Resolve calls changed, in the order changed. The
    // runner empties it before each call and re-reads the targets of these items.
    std::vector<TRenInfo*> ResolvedItems;

protected:
    // Gives an item a new name and status and records it in ResolvedItems.
    void SetResolvedName(TRenInfo& item, const std::string& newName, int32_t status);
    // Base name (without extension) and extension (with its dot) of a new name.
    static std::string BaseNameOf(const std::string& newName);
    static std::string ExtensionOf(const std::string& newName);
};

class TNameCollisionRuleFail : public TNameCollisionRule {
public:
    bool ReadsMetadata() const override { return false; }
    void Resolve(TRenInfo& item, int32_t index) override;
    int32_t GetRuleNumber() const override { return 1; }
};

class TNameCollisionRuleIgnore : public TNameCollisionRule {
public:
    bool ReadsMetadata() const override { return false; }
    void Resolve(TRenInfo& item, int32_t index) override;
    int32_t GetRuleNumber() const override { return 2; }
};

class TNameCollisionRuleAppendNumber : public TNameCollisionRule {
public:
    bool ReadsMetadata() const override { return false; }
    void Resolve(TRenInfo& item, int32_t index) override;
    int32_t GetRuleNumber() const override { return 3; }
    void Prepare() override;

    int64_t Counter = 1;
    int32_t Digits = 3;
    std::string Format = "%s%s%.3lld%s";
    // Why the start value cannot be used (a number too large for the counter); empty when
    // it can. The clashing items then keep their names and say why.
    std::string StartValueError;
};

class TNameCollisionRuleAppendCharacter : public TNameCollisionRule {
public:
    bool ReadsMetadata() const override { return false; }
    void Resolve(TRenInfo& item, int32_t index) override;
    int32_t GetRuleNumber() const override { return 4; }
    void Prepare() override;

    bool LowerCase = false;
    // The first suffix: the start value's letters in one case. Letters count on as numbers
    // do, however many there are (Z, AA; ZZ, AAA).
    std::string Letters = "A";
    // The letters after these.
    static std::string NextLetters(std::string letters, bool lowerCase);
};

class TNameCollisionRuleAppendImgSubsec : public TNameCollisionRule {
public:
    void Resolve(TRenInfo& item, int32_t index) override;
    int32_t GetRuleNumber() const override { return 5; }
};

class TNameCollisionRuleAppendPattern : public TNameCollisionRule {
public:
    bool ReadsMetadata() const override;  // when Pattern does
    void Resolve(TRenInfo& item, int32_t index) override;
    int32_t GetRuleNumber() const override { return 6; }
};

class TNameCollisionRuleNewName : public TNameCollisionRule {
public:
    bool ReadsMetadata() const override;  // when Pattern does
    void Resolve(TRenInfo& item, int32_t index) override;
    int32_t GetRuleNumber() const override { return 7; }
};

// One row of the manager's table.
struct TNameCollisionRuleInfo {
    std::string Caption;  // the caption's UI text when the manager was made
    std::string Id;
    std::type_index RuleClass;
    std::function<std::unique_ptr<TNameCollisionRule>()> Factory;
};

class TNameCollisionRuleManager {
public:
    // Fills the seven rows: fail, ignore, append_number, append_character,
    // append_imgsubsec, append_pattern, newname.
    TNameCollisionRuleManager();

    // Copied into every rule made; empty after construction.
    std::string Separator;
    std::string Pattern;
    std::string StartValue;

    // A new rule of the row's class with the row's id and the three texts above.
    std::unique_ptr<TNameCollisionRule> CreateRule(const TNameCollisionRuleInfo& info) const;
    // The row of an id (ASCII lower-cased first, then compared exactly); the fail row
    // when none matches.
    const TNameCollisionRuleInfo& FindById(const std::string& id) const;
    // The row of the rule's exact class; the fail row when none matches.
    const TNameCollisionRuleInfo& FindByRule(const TNameCollisionRule& rule) const;
    // That row's index, 0 when none.
    int32_t IndexOfRule(const TNameCollisionRule& rule) const;
    // Row 0 to 6; raises outside.
    const TNameCollisionRuleInfo& GetRuleInfo(int32_t index) const;
    int32_t Count() const { return static_cast<int32_t>(Rows.size()); }
    // The seven captions in row order.
    std::vector<std::string> GetCaptions() const;

private:
    std::vector<TNameCollisionRuleInfo> Rows;
};

}  // namespace morv
