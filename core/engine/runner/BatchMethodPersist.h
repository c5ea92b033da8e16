#pragma once
// Method-list files (".morv"): an ordered list of methods with the batch mode, the output
// folder, pair renaming and the name-collision rule. The JSON form is read and written;
// the older INI-like form is only read.
#include <memory>
#include <string>
#include <vector>

#include "BatchRunner.h"
#include "JsonUtil.h"
#include "StuffBatchMode.h"

namespace morv {

class TBatchMethod;
class TNameCollisionRule;

// Methods owned by their list.
using TBatchMethodOwnedList = std::vector<std::unique_ptr<TBatchMethod>>;

class TBatchMethodPersist {
public:
    // Appends the file's methods to methods, returns a new rule in rule, and overwrites
    // batchMode, outputFolder and pairRename where the file names them. Raises
    // EFileOpenError for a file that cannot be read, EJSONParser for malformed JSON,
    // EJSONInvalidCast for a top value or method entry that is no object, and whatever a
    // method reader or the batch-mode word raises; methods appended before a failure stay
    // in methods, and rule is then left as it was.
    static void LoadFromFile(const std::string& fileName, TBatchMethodOwnedList& methods,
                             std::unique_ptr<TNameCollisionRule>& rule, TBatchMode& batchMode,
                             std::string& outputFolder, bool& pairRename);
    // Writes the JSON form, creating the file anew. Raises EFileCreateError.
    static void SaveToFile(const std::string& fileName, const TBatchMethodList& methods,
                           const TNameCollisionRule& rule, TBatchMode batchMode, const std::string& outputFolder,
                           bool pairRename);
    // The object SaveToFile writes.
    static TJSON SaveToJSON(const TBatchMethodList& methods, const TNameCollisionRule& rule, TBatchMode batchMode,
                            const std::string& outputFolder, bool pairRename);
    // A new method for a stored name (id, older class name or display name, each compared
    // exactly), or null.
    static std::unique_ptr<TBatchMethod> CreateMethod(const std::string& name);
};

}  // namespace morv
