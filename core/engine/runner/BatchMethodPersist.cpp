/*
 * Loads and saves a list of batch methods together with the collision rule, batch mode, output
 * folder and pair flag. LoadFromFile picks a loader from the first bytes; both loaders create
 * methods by name, let each read its own fields, and append them to the caller's list without
 * clearing it. Mode, folder and pair flag keep the caller's value when the file lacks them,
 * whereas the rule is always built anew, with "fail" as its default. Saving produces only the JSON
 * form.
 */
#include "BatchMethodPersist.h"

#include "BatchMethod.h"
#include "BatchMethodRegistry.h"
#include "IniFile.h"
#include "TextEncoding.h"
#include "NameCollisionRule.h"
#include "Utf8.h"
#include "uPreparedTags.h"
#include "uVersion.h"

namespace morv {

namespace {

// The file's bytes as UTF-8: a byte-order mark picks UTF-8 or UTF-16; without one, valid
// UTF-8 stays and anything else is read in the system code page.
std::string BytesToUtf8(const std::string& bytes) {
    bool hadMark = false;
    std::string text = DecodeByByteOrderMark(bytes, hadMark);
    if (hadMark || IsValidUtf8(text)) return text;
    return SystemAnsiToUtf8(bytes);
}

// The older form starts with '[' and a character from 'A' to 'z'.
bool IsOlderForm(const std::string& bytes) {
    // Ten bytes are enough to see two characters behind a byte-order mark: UTF-16 needs 2 + 4
    // bytes here, UTF-8 needs 3 + 2.
    const size_t n = bytes.size() < 10 ? bytes.size() : 10;
    if (n < 2) return false;
    const std::string head = BytesToUtf8(bytes.substr(0, n));
    if (head.size() < 2 || head[0] != '[') return false;
    const unsigned char c = static_cast<unsigned char>(head[1]);
    // "[methods]" passes with 'm' = 109. A JSON array such as "[{" has 123 there, and a quote is
    // 34, so both go to the JSON loader, which then rejects them for not being an object.
    return c >= 65 && c <= 122;
}

std::unique_ptr<TNameCollisionRule> MakeRule(const std::string& id, const std::string& separator,
                                             const std::string& pattern, const std::string& startValue) {
    TNameCollisionRuleManager manager;
    std::unique_ptr<TNameCollisionRule> rule = manager.CreateRule(manager.FindById(id));
    // All three values are set whichever rule was made; SaveToJSON decides by rule id which of
    // them are written.
    rule->Separator = separator;
    rule->Pattern = pattern;
    rule->StartValue = startValue;
    return rule;
}

void LoadJSONForm(const std::string& bytes, TBatchMethodOwnedList& methods,
                  std::unique_ptr<TNameCollisionRule>& rule, TBatchMode& batchMode, std::string& outputFolder,
                  bool& pairRename, const std::string& fileName) {
    std::string_view body = SkipUtf8ByteOrderMark(bytes);
    // A blank file stays this empty object, so it loads as no methods and the default rule instead
    // of raising a parse error.
    TJSON obj = TJSON::object();
    if (body.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        try {
            obj = ParseJSONText(body);
        } catch (const EJSONParser& e) {
            throw EJSONParser(std::string(e.what()) + " in \"" + fileName + "\"");
        }
        if (!obj.is_object()) throw EJSONInvalidCast("Invalid type cast in \"" + fileName + "\"");
    }

    if (const TJSON* stored = JSONFind(obj, "methods")) {
        const std::string where = " in \"" + fileName + "\" at \"methods\"";
        if (!stored->is_array()) throw EJSONInvalidCast("Invalid type cast" + where);
        for (const TJSON& element : *stored) {
            if (!element.is_object()) throw EJSONInvalidCast("Invalid type cast" + where);
            std::unique_ptr<TBatchMethod> method =
                TBatchMethodPersist::CreateMethod(JSONGetStr(element, "methodname", ""));
            // An element without a method name gives null and is passed over, while an element
            // that is not an object stops the whole load.
            if (!method) continue;
            method->LoadFromJSON(element);
            methods.push_back(std::move(method));
        }
    }

    // The rule is built in a local and the mode converted before any of the caller's four settings
    // is assigned, so an exception from either step leaves those settings as they were. Methods
    // appended earlier stay in the list.
    std::unique_ptr<TNameCollisionRule> made =
        MakeRule(JSONGetStr(obj, "namecollision.rule", "fail"), JSONGetStr(obj, "namecollision.separator", "_"),
                 JSONGetStr(obj, "namecollision.pattern", ""), JSONGetStr(obj, "namecollision.startvalue", ""));

    const std::string mode = JSONGetStr(obj, "batchmode", "");
    const TBatchMode newMode = mode.empty() ? batchMode : StrToBatchMode(mode);
    batchMode = newMode;
    outputFolder = JSONGetStr(obj, "outputfolder", outputFolder);
    pairRename = JSONGetBool(obj, "pairrename", pairRename);
    rule = std::move(made);
}

void LoadOlderForm(const std::string& bytes, TBatchMethodOwnedList& methods,
                   std::unique_ptr<TNameCollisionRule>& rule, TBatchMode& batchMode, std::string& outputFolder,
                   bool& pairRename) {
    TMemIniFile ini;
    ini.SetText(BytesToUtf8(bytes));
    // Each key in this section stands for one method, and its value is a property list. The name
    // has to be found first, because it decides which object gets the whole value to read.
    for (const std::string& key : ini.ReadSection("methods")) {
        const std::string value = ini.ReadString("methods", key, "");
        std::vector<std::string> entries;
        ReadPropertyList(entries, value);
        std::string name;
        for (const std::string& entry : entries) {
            const size_t eq = entry.find('=');
            if (eq != std::string::npos && SameTextAscii(std::string_view(entry).substr(0, eq), "methodname")) {
                // Only the first '=' separates key and value, so further ones stay in the name;
                // the first matching entry wins.
                name = entry.substr(eq + 1);
                break;
            }
        }
        std::unique_ptr<TBatchMethod> method = TBatchMethodPersist::CreateMethod(name);
        if (!method) continue;
        method->LoadFromLegacyValues(value);
        methods.push_back(std::move(method));
    }

    // No start value is read from this form, so the rule gets an empty one.
    std::unique_ptr<TNameCollisionRule> made =
        MakeRule(ini.ReadString("namecollision", "rule", "fail"), ini.ReadString("namecollision", "separator", "_"),
                 ini.ReadString("namecollision", "pattern", ""), std::string());

    const std::string mode = ini.ReadString("header", "batchmode", "");
    if (!mode.empty()) batchMode = StrToBatchMode(mode);
    outputFolder = ini.ReadString("header", "outputfolder", outputFolder);
    pairRename = ini.ReadBool("header", "pairrename", pairRename);
    rule = std::move(made);
}

}  // namespace

// Returns null for an empty name, which both loaders take as a sign to skip the entry.
std::unique_ptr<TBatchMethod> TBatchMethodPersist::CreateMethod(const std::string& name) {
    if (name.empty()) return nullptr;
    return CreateBatchMethod(name);
}

void TBatchMethodPersist::LoadFromFile(const std::string& fileName, TBatchMethodOwnedList& methods,
                                       std::unique_ptr<TNameCollisionRule>& rule, TBatchMode& batchMode,
                                       std::string& outputFolder, bool& pairRename) {
    const std::string bytes = LoadTextFile(fileName);
    // Only the JSON loader receives the file name, since it puts the name into its error messages.
    if (IsOlderForm(bytes))
        LoadOlderForm(bytes, methods, rule, batchMode, outputFolder, pairRename);
    else
        LoadJSONForm(bytes, methods, rule, batchMode, outputFolder, pairRename, fileName);
}

TJSON TBatchMethodPersist::SaveToJSON(const TBatchMethodList& methods, const TNameCollisionRule& rule,
                                      TBatchMode batchMode, const std::string& outputFolder, bool pairRename) {
    TNameCollisionRuleManager manager;
    const std::string ruleId = manager.FindByRule(rule).Id;
    TJSON obj = TJSON::object();
    obj["type"] = "preset";
    obj["program"] = kProgramName;
    obj["version"] = kProgramVersion;
    obj["batchmode"] = AsciiLowerCase(BatchModeToStr(batchMode));
    // The folder is left out for bmRename; loading such a preset then keeps whatever folder the
    // caller passed in.
    if (batchMode != TBatchMode::bmRename) obj["outputfolder"] = outputFolder;
    obj["pairrename"] = pairRename;
    // The dotted names are single keys of the top object, not nested objects.
    obj["namecollision.rule"] = ruleId;
    // Only values the rule uses are written: "append_number" gets separator and start value,
    // "newname" separator and pattern, "fail" none. Left-out keys load as "_" for the separator
    // and empty for the others.
    if (ruleId != "fail" && ruleId != "ignore") obj["namecollision.separator"] = rule.Separator;
    if (ruleId == "append_pattern" || ruleId == "newname") obj["namecollision.pattern"] = rule.Pattern;
    if (ruleId == "append_number" || ruleId == "append_character") obj["namecollision.startvalue"] = rule.StartValue;
    TJSON saved = TJSON::array();
    // Null entries are dropped and the others keep their list order, which loading restores.
    for (const TBatchMethod* method : methods)
        if (method) saved.push_back(method->SaveToJSON());
    obj["methods"] = std::move(saved);
    return obj;
}

void TBatchMethodPersist::SaveToFile(const std::string& fileName, const TBatchMethodList& methods,
                                     const TNameCollisionRule& rule, TBatchMode batchMode,
                                     const std::string& outputFolder, bool pairRename) {
    // The complete text is built before the file function is called, so an exception while
    // collecting the fields leaves an existing file untouched.
    SaveTextFileAtomic(fileName, FormatJSON(SaveToJSON(methods, rule, batchMode, outputFolder, pairRename)));
}

}  // namespace morv
