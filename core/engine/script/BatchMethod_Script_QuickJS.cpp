/*
 * Runs a user's script over the items of a batch in a QuickJS engine. Execute resets the shared
 * run state, generates JavaScript around the script, registers the native functions and evaluates
 * prelude, PreScript, item function and driver loop in that order, stopping at the first error.
 * Script objects carry only an item's index; the natives turn it back into the item through the
 * current engine and write new names straight into it. A watchdog thread and the interrupt handler
 * enforce the time limit. The run state is one static object, so runs must not overlap, and its
 * error and log stay readable until the next run.
 */
#include "BatchMethod_Script_QuickJS.h"
#include "ScriptEngineFaults.h"

#include <chrono>
#include <condition_variable>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "quickjs.h"

// deps/quickjs_interrupt.c: the script calls its interrupt handler at its next step.
extern "C" void morv_js_request_interrupt(JSContext* ctx);

#include "BatchFileStore.h"
#include "ItemStatus.h"
#include "PlatformUtils.h"
#include "StuffDates.h"
#include "StuffPaths.h"
#include "StuffPositions.h"
#include "Utf8.h"
#include "metadata.h"
#include "uConfig.h"
#include "uPreparedTags.h"
#include "uTagParser.h"

namespace morv {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kSourceName = "main";

// ---- run state ----

struct TScriptRunState {
    // Not owned; set by Execute so that the natives, which are plain functions, can reach the
    // items.
    TBatchMethod_Script_QuickJS* CurrentEngine = nullptr;
    // Also the stop signal between sources: Evaluate does nothing once it is filled.
    std::string ErrorText;
    std::string ErrorStack;
    std::vector<std::string> LogList;
    bool Ran = false;  // a run took place in this process
    int64_t StartTick = 0;
    // Execute replaces this with a limit derived from the number of items.
    int64_t TimeLimitMs = 3000;
    bool TimedOut = false;
};

TScriptRunState& RunState() {
    static TScriptRunState state;
    return state;
}

// The watchdog turns this count back into a steady_clock time point, so both must keep to the same
// clock and to milliseconds.
int64_t NowTick() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Called by the engine on the script's own thread. Zero lets the script go on; any other answer
// makes QuickJS raise an interruption that the script's own try/catch cannot stop. With a limit of
// 3000 ms, 2999 continues and 3000 ends the run.
int ScriptInterruptHandler(JSRuntime*, void*) {
    TScriptRunState& s = RunState();
    const int64_t elapsed = NowTick() - s.StartTick;
    if (elapsed < s.TimeLimitMs) return 0;
    // The handler can be asked again while the script unwinds; the flag keeps the message to one
    // log line per run.
    if (!s.TimedOut) {
        s.TimedOut = true;
        s.ErrorText = "Script timeout: Running time: " + std::to_string(elapsed) + "ms";
        s.LogList.push_back(s.ErrorText);
    }
    return 2;
}

// Makes the engine ask the interrupt handler once the time limit has passed: by itself it
// asks only every ten thousand steps, and one step can be a built-in call that runs for
// many milliseconds (new Array(1e6).fill(1), "x".repeat(1e7)). Asked again every few
// milliseconds until the run ends, as the engine may count the request away.
class TScriptWatchdog {
public:
    TScriptWatchdog(JSContext* ctx, int64_t deadlineTick) : ctx_(ctx), deadline_(deadlineTick) {
        // Started in the constructor's body, when the mutex, the condition variable and done_
        // already exist for the new thread to use.
        thread_ = std::thread([this] { Watch(); });
    }
    ~TScriptWatchdog() {
        {
            // done_ changes under the lock, so the notice cannot fall between the thread's test of
            // it and its going to sleep. After the join no request can touch the context any more.
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    TScriptWatchdog(const TScriptWatchdog&) = delete;
    TScriptWatchdog& operator=(const TScriptWatchdog&) = delete;

private:
    void Watch() {
        using namespace std::chrono;
        std::unique_lock<std::mutex> lock(mutex_);
        auto at = steady_clock::time_point(milliseconds(deadline_));
        // wait_until answers false only when the time has come and done_ is still unset. With a
        // limit of 3000 ms the first request goes out at about 3000, the next about 5 ms later,
        // and so on until the destructor ends the loop.
        while (!wake_.wait_until(lock, at, [this] { return done_; })) {
            morv_js_request_interrupt(ctx_);
            at = steady_clock::now() + milliseconds(5);
        }
    }
    JSContext* ctx_;
    int64_t deadline_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// The engine's exception is already pending: the native returns JS_EXCEPTION.
struct TPendingException {};

// The engine writes a lone surrogate of a JavaScript text as three bytes that are no
// UTF-8; each such sequence becomes U+FFFD, so names taken from scripts stay writable.
std::string WellFormed(const char* s, std::size_t len) {
    std::string out(s, len);
    for (std::size_t i = out.find('\xED'); i != std::string::npos && i + 2 < out.size(); i = out.find('\xED', i + 1)) {
        const auto b1 = static_cast<unsigned char>(out[i + 1]);
        const auto b2 = static_cast<unsigned char>(out[i + 2]);
        // U+D800 arrives as ED A0 80 and leaves as EF BF BD, while a second byte below A0 belongs
        // to a valid character and stays. Both sequences are three bytes long, so the length and
        // the search position remain right.
        if (b1 >= 0xA0 && b1 <= 0xBF && b2 >= 0x80 && b2 <= 0xBF) out.replace(i, 3, "\xEF\xBF\xBD");
    }
    return out;
}

// Discards the pending exception, unless the run has timed out: then the engine's
// interruption must go on unwinding the script.
void DropException(JSContext* ctx) {
    // JS_GetException hands over ownership and clears the pending state. The value must therefore
    // be either thrown again, as after a timeout, or freed.
    JSValue exc = JS_GetException(ctx);
    if (RunState().TimedOut) {
        JS_Throw(ctx, exc);
        throw TPendingException{};
    }
    JS_FreeValue(ctx, exc);
}

// The text of a value; a value that cannot be turned into text gives false.
bool TryToText(JSContext* ctx, JSValueConst v, std::string& out) {
    std::size_t len = 0;
    const char* s = JS_ToCStringLen2(ctx, &len, v, 0);
    if (!s) {
        out.clear();
        return false;
    }
    out = WellFormed(s, len);
    JS_FreeCString(ctx, s);
    return true;
}

// The text of a native's argument; one that cannot be turned into text is empty.
std::string ArgText(JSContext* ctx, JSValueConst v) {
    std::string out;
    if (!TryToText(ctx, v, out)) DropException(ctx);
    return out;
}

int32_t ArgIndex(JSContext* ctx, JSValueConst v) {
    int32_t i = -1;
    // NaN and undefined convert to 0 without an error; only a conversion that throws gives -1,
    // which ItemAt answers with no item.
    if (JS_ToInt32(ctx, &i, v) < 0) {
        DropException(ctx);
        return -1;
    }
    return i;
}

// An argument read as text and converted to an integer: 0 when it is none, negative
// values become 0.
int64_t ArgCount(JSContext* ctx, JSValueConst v) {
    // The prelude's app.readFileText passes index and count even when the script left them out.
    // They arrive as the text "undefined", become 0, and so ask for the whole file.
    const int64_t n = StrToInt64Def(ArgText(ctx, v), 0);
    return n < 0 ? 0 : n;
}

// Passing the length keeps a text with zero bytes whole.
JSValue MakeText(JSContext* ctx, const std::string& s) { return JS_NewStringLen(ctx, s.data(), s.size()); }

// Null for the -1 that log sends while no item is current, and for any other index outside the
// batch.
TRenInfo* ItemAt(int32_t index) {
    TBatchMethod_Script_QuickJS* engine = RunState().CurrentEngine;
    if (!engine || index < 0 || static_cast<std::size_t>(index) >= engine->Items.size()) return nullptr;
    return engine->Items[static_cast<std::size_t>(index)];
}

// ---- item properties ----

JSValue DateValue(JSContext* ctx, TDateTime dt) {
    if (dt > 0) return MakeText(ctx, FormatItemDateTime(dt));
    return JS_NULL;
}

// The item properties a script reads by their lower-case names: each is a published
// property of the item record, read through the record's own table.
const std::unordered_map<std::string, const TRenInfoProperty*>& PropertyGetters() {
    // Built once, on first use. Keys are lower-case because the natives lower the requested name,
    // so item.newName and item.NEWNAME read the same property. A name the record does not publish
    // would be stored as null, hence the pointer test in NativeRenInfoProperty.
    static const std::unordered_map<std::string, const TRenInfoProperty*> getters = [] {
        std::unordered_map<std::string, const TRenInfoProperty*> m;
        for (const char* name : {"Name", "NewName", "Path", "NewPath", "Ext", "Extension", "NewExt", "NewBasename",
                                 "Filename", "ErrorMessage", "ErrorCode", "Size", "IsImage", "IsVideo", "IsAudio",
                                 "IsDocument", "GpsExists", "MediaType", "Checked", "MediaDate", "ModifiedDate",
                                 "CreatedDate"})
            m.emplace(AsciiLowerCase(name), TRenInfo::FindPublishedProperty(name));
        return m;
    }();
    return getters;
}

// A published value as the script sees it: dates as text (null when unset), the size as
// a 64-bit number.
JSValue PublishedValue(JSContext* ctx, TRenInfo& item, const TRenInfoProperty& property) {
    TRenInfoValue value;
    if (!item.GetPublishedValue(property.Name, value)) return JS_UNDEFINED;
    // The kind must match the type held in the value: std::get throws on a mismatch, which Guarded
    // then reports as a script error.
    switch (property.Kind) {
        case TRenInfoPropKind::Boolean: return JS_NewBool(ctx, std::get<bool>(value));
        case TRenInfoPropKind::Integer: return JS_NewInt32(ctx, std::get<int32_t>(value));
        case TRenInfoPropKind::Int64: return JS_NewInt64(ctx, std::get<int64_t>(value));
        case TRenInfoPropKind::Float: return JS_NewFloat64(ctx, std::get<double>(value));
        case TRenInfoPropKind::DateTime: return DateValue(ctx, std::get<double>(value));
        case TRenInfoPropKind::Text: return MakeText(ctx, std::get<std::string>(value));
        case TRenInfoPropKind::TextList: break;
    }
    return JS_UNDEFINED;
}

// A date text of a property write: fields at fixed positions; a "Z" anywhere means UTC,
// moved to local time with the offset in force at that date. 0 when unreadable.
TDateTime ScriptDateText(const std::string& text) {
    // "2024-05-06T07:08:09" is exactly 19 characters, with fields starting at 0, 5, 8, 11, 14 and
    // 17. The separators between them are not checked, and anything after the seconds, such as
    // ".000", is ignored.
    if (text.size() < 19) return 0;
    const std::string_view t(text);
    const std::string_view parts[6] = {t.substr(0, 4),  t.substr(5, 2),  t.substr(8, 2),
                                       t.substr(11, 2), t.substr(14, 2), t.substr(17, 2)};
    int v[6];
    for (int i = 0; i < 6; ++i) {
        // With digits only, and four at most, stoi can neither throw nor overflow.
        if (!IsAllDigits(parts[i])) return 0;
        v[i] = std::stoi(std::string(parts[i]));
    }
    TDateTime dt = 0;
    if (!TryEncodeDateTime(v[0], v[1], v[2], v[3], v[4], v[5], 0, dt)) return 0;
    if (text.find_first_of("Zz") != std::string::npos) dt = UniversalToLocal(dt);
    return dt;
}

// ---- natives ----

using TNative = JSValue (*)(JSContext*, int, JSValueConst*);

// No C++ exception may cross the engine's C frames: each native turns one into a
// thrown script error.
template <TNative F>
JSValue Guarded(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    try {
        return F(ctx, argc, argv);
    } catch (const TPendingException&) {
        // Nothing new is thrown here, as the engine already holds the exception; returning
        // JS_EXCEPTION lets it continue.
        return JS_EXCEPTION;
    } catch (const std::exception& e) {
        // The message goes in as an argument, so a percent sign in a file name is not read as a
        // format.
        return JS_ThrowInternalError(ctx, "%s", e.what());
    } catch (...) {
        return JS_ThrowInternalError(ctx, "%s", "Unknown error in a native function");
    }
}

JSValue NativeAppLog(JSContext* ctx, int argc, JSValueConst* argv) {
    // A log() call without arguments sends just the index and so leaves no line.
    if (argc < 2) return JS_UNDEFINED;
    const int32_t index = ArgIndex(ctx, argv[0]);
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ", ";
        line += ArgText(ctx, argv[i]);
    }
    RunState().LogList.push_back(line);
    // Lines logged outside an item, for instance by PreScript, carry index -1 and reach the run's
    // log only.
    if (TRenInfo* item = ItemAt(index)) item->AppendScriptLog(line);
    return JS_UNDEFINED;
}

using TItemAnswer = std::string (*)(TRenInfo& item, int32_t index, const std::string& arg);

// The natives called as (index, text) that answer with a text about that item; undefined
// without both arguments or without such an item.
template <TItemAnswer Answer>
JSValue NativeItemText(JSContext* ctx, int argc, JSValueConst* argv) {
    // The answering function is a template argument, which makes each instance a plain function
    // that the table of natives can hold.
    if (argc < 2) return JS_UNDEFINED;
    const int32_t index = ArgIndex(ctx, argv[0]);
    const std::string arg = ArgText(ctx, argv[1]);
    TRenInfo* item = ItemAt(index);
    if (!item) return JS_UNDEFINED;
    return MakeText(ctx, Answer(*item, index, arg));
}

std::string AnswerParseTags(TRenInfo& item, int32_t index, const std::string& pattern) {
    return EvaluateTagPattern(pattern, item, index);
}

std::string AnswerExifToolValue(TRenInfo& item, int32_t, const std::string& tag) {
    return item.ExifToolValue(tag);
}

std::string AnswerMetadata(TRenInfo& item, int32_t, const std::string& field) {
    return item.MetaDataValue(field);
}

std::string AnswerCsv(TRenInfo& item, int32_t, const std::string& column) {
    // A column that is no number is asked for as column 0.
    return item.GetCsvValue(StrToIntDef(column, 0));
}

JSValue NativeRenInfoProperty(JSContext* ctx, int argc, JSValueConst* argv) {
    if (argc < 2) return JS_UNDEFINED;
    const int32_t index = ArgIndex(ctx, argv[0]);
    const std::string name = AsciiLowerCase(ArgText(ctx, argv[1]));
    TRenInfo* item = ItemAt(index);
    if (!item) return JS_UNDEFINED;
    const auto& getters = PropertyGetters();
    auto it = getters.find(name);
    if (it != getters.end() && it->second) return PublishedValue(ctx, *item, *it->second);
    // Any name not in the table is looked up as metadata, so item.width asks for the field
    // "width".
    return MakeText(ctx, item->MetaDataValue(name));
}

JSValue NativeSetRenInfoProperty(JSContext* ctx, int argc, JSValueConst* argv) {
    if (argc < 3) return JS_UNDEFINED;
    const int32_t index = ArgIndex(ctx, argv[0]);
    const std::string name = AsciiLowerCase(ArgText(ctx, argv[1]));
    const std::string value = ArgText(ctx, argv[2]);
    TRenInfo* item = ItemAt(index);
    if (!item) return JS_UNDEFINED;
    if (name == "newname") {
        // Takes effect at once on the item, both for the driver's assignment and for one made
        // inside the script.
        item->NewName = value;
    } else if (name == "newpath") {
        // A relative folder counts from the item's own folder, so the checks and the journal
        // see the absolute path; a control character in it is refused like one in a name.
        if (PathHasControlChar(value)) {
            item->SetErrorCode(stInvalidChars);
            item->SetErrorMessage("The new path holds a control character: " + PathForDisplay(value));
        } else {
            item->SetNewPath(!value.empty() && value[0] == '/' ? value : ResolveRelativeFolder(std::string(item->Path()), value));
        }
    } else if (name == "newmodifieddate" || name == "newcreateddate") {
        const TDateTime dt = ScriptDateText(value);
        // An unreadable date leaves the item's date as it was, without a message.
        if (dt > 0) {
            if (name == "newmodifieddate")
                item->SetNewModifiedDate(dt);
            else
                item->SetNewCreatedDate(dt);
        }
    }
    // Names not handled above are ignored but still answered with true, because a false answer
    // from a proxy's set handler raises a TypeError in strict code.
    return JS_TRUE;
}

JSValue NativeReadFileText(JSContext* ctx, int argc, JSValueConst* argv) {
    if (argc < 1) return JS_UNDEFINED;
    const std::string fileName = ArgText(ctx, argv[0]);
    int64_t index = 0, count = 0;
    // A slice needs both numbers; with fewer than three arguments the whole file is read.
    if (argc >= 3) {
        index = ArgCount(ctx, argv[1]);
        count = ArgCount(ctx, argv[2]);
    }
    std::string text;
    try {
        text = TBatchFileStore::ReadFileText(fileName, index, count);
    } catch (const std::exception& e) {
        // A failed read does not stop the script: it gets undefined, and the reason goes to the
        // run's log, as in "readFileText: File not found: /d/a.txt".
        std::string line = std::string("readFileText: ") + e.what() + ": " + fileName;
        if (count > 0) line += ", " + std::to_string(index) + ", " + std::to_string(count);
        RunState().LogList.push_back(line);
        return JS_UNDEFINED;
    }
    return MakeText(ctx, text);
}

JSValue NativeReadFilePdf(JSContext* ctx, int argc, JSValueConst* argv) {
    if (argc < 1) return JS_UNDEFINED;
    const std::string fileName = ArgText(ctx, argv[0]);
    int64_t page = 0;
    if (argc >= 2) page = ArgCount(ctx, argv[1]);
    // Without the clamp, page 4294967297 would be cut to 32 bits and return page 1.
    if (page > INT32_MAX) page = INT32_MAX;  // no such page
    std::string text;
    try {
        text = TBatchFileStore::ReadFilePdf(fileName, static_cast<int32_t>(page));
    } catch (const std::exception& e) {
        RunState().LogList.push_back(std::string("readFilePdf: ") + e.what() + ": " + fileName);
        return JS_UNDEFINED;
    }
    return MakeText(ctx, text);
}

JSValue NativeFormatDate(JSContext* ctx, int argc, JSValueConst* argv) {
    if (argc < 2) return JS_UNDEFINED;
    double ms = 0;
    if (JS_ToFloat64(ctx, &ms, argv[0]) < 0) {
        DropException(ctx);
        return JS_UNDEFINED;
    }
    const std::string format = ArgText(ctx, argv[1]);
    // An invalid Date arrives as NaN; dates beyond year 9999 cannot be formatted.
    constexpr double kMaxMs = 253402300800000.0;  // 10000-01-01 00:00
    if (!std::isfinite(ms) || ms <= 0 || ms >= kMaxMs) return JS_UNDEFINED;
    // 1500 ms is 1.5 and becomes 2 seconds; 2500 ms is 2.5 and becomes 2 as well.
    const double seconds = std::nearbyint(ms / 1000.0);  // halves to even
    // A TDateTime counts days from 30 December 1899, and 1 January 1970 is day 25569. So 86400000
    // ms gives 86400 seconds, one day, and 25570.0. The prelude has already shifted the
    // milliseconds to local time, so no zone is applied here.
    const TDateTime dt = 25569.0 + seconds / 86400.0;
    return MakeText(ctx, FormatDateTimeText(format, dt));
}

struct TNativeEntry {
    const char* Name;
    // Becomes the function's JavaScript length and does not limit a call; the natives test argc
    // for the arguments really passed.
    int Length;
    JSCFunction* Func;
};

// These names become global functions, and the prelude calls them by exactly these names, so a
// rename has to be made in both places.
const TNativeEntry kNatives[] = {
    {"appLog", 1, &Guarded<NativeAppLog>},
    {"parseTags", 1, &Guarded<NativeItemText<AnswerParseTags>>},
    {"exifToolValue", 1, &Guarded<NativeItemText<AnswerExifToolValue>>},
    {"_Morv_metadata", 1, &Guarded<NativeItemText<AnswerMetadata>>},
    {"_Morv_csv", 1, &Guarded<NativeItemText<AnswerCsv>>},
    {"RenInfoProperty", 1, &Guarded<NativeRenInfoProperty>},
    {"SetRenInfoProperty", 1, &Guarded<NativeSetRenInfoProperty>},
    {"_Morv_readFileText", 3, &Guarded<NativeReadFileText>},
    {"_Morv_readFilePdf", 2, &Guarded<NativeReadFilePdf>},
    {"_Morv_formatDate", 2, &Guarded<NativeFormatDate>},
};

// ---- generated sources ----

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += kCrLf;
    }
    return out;
}

// Mentions app before the prelude defines it, which works because the body runs only when log is
// called. Objects are logged as indented JSON and other values through String; null counts as an
// object here and gives "null".
const char* const kPreludeLog =
    "function log(v) { var a = [(app.currentItem === null) ? -1 : app.currentIndex]; "
    "for (var i = 0; i < arguments.length; i++) { var x = arguments[i]; "
    "a.push((typeof x === 'object') ? JSON.stringify(x, null, 2) : String(x)); } "
    "return appLog.apply(null, a); }";

const char* const kPreludeRenInfo =
    "function RenInfo(index) { this.index = index; "
    "this.metadata = function(fieldName) { return _Morv_metadata(this.index, fieldName); }; "
    "this.csv = function(column) { return _Morv_csv(this.index, column); }; }";

// Answers index, metadata and csv in JavaScript and sends every other name to the natives. The two
// functions are bound to the target so that their this.index is the plain field. A Date is written
// as UTC text ending in Z, which ScriptDateText moves back to local time.
const char* const kPreludeHandler =
    "var renInfoHandler = { "
    "get: function(target, prop) { "
    "if (prop === 'index') return target.index; "
    "if (prop === 'metadata' || prop === 'csv') return target[prop].bind(target); "
    "return RenInfoProperty(target.index, prop); }, "
    "set: function(target, prop, value) { "
    "if (value instanceof Date) value = value.toISOString(); "
    "return SetRenInfoProperty(target.index, prop, value); } };";

// itemCount is read from items as soon as this source runs, so the items array has to come first.
// readFileLines turns an unreadable file into one empty line. formatDate subtracts the zone
// offset: at UTC+2 it is -120 minutes, so 7200000 ms are added and the native formats local time.
const char* const kPreludeApp =
    "var app = { "
    "parseTags: function(pattern) { return parseTags(app.currentIndex, pattern); }, "
    "exifToolValue: function(tagName) { return exifToolValue(app.currentIndex, tagName); }, "
    "log: log, "
    "currentIndex: 0, "
    "currentItem: null, "
    "itemCount: items.length, "
    "prevItem: null, "
    "getItem: function(index) { return items[index]; }, "
    "metadata: function(fieldName) { return _Morv_metadata(app.currentIndex, fieldName); }, "
    "readFileText: function(fileName, index, count) { return _Morv_readFileText(fileName, index, count); }, "
    "readFileLines: function(fileName) { var t = _Morv_readFileText(fileName); "
    "if (t === undefined || t === '') t = ''; return t.split('\\n'); }, "
    "readFilePdf: function(fileName, page) { return _Morv_readFilePdf(fileName, page); }, "
    "formatDate: function(date, format) { if (typeof date === 'string') date = new Date(date); "
    "return _Morv_formatDate(date.getTime() - date.getTimezoneOffset() * 60000, format); } "
    "};";

// Frees the context and the runtime on every path.
struct TEngine {
    JSRuntime* Runtime = nullptr;
    JSContext* Context = nullptr;
    ~TEngine() {
        // The context belongs to the runtime and has to go first. Either may be null when creation
        // failed halfway.
        if (Context) JS_FreeContext(Context);
        if (Runtime) JS_FreeRuntime(Runtime);
    }
};


void Evaluate(JSContext* ctx, const std::string& source) {
    TScriptRunState& s = RunState();
    // A failure in the prelude or PreScript thus keeps the driver from running, and no item is
    // renamed by a half-prepared script.
    if (!s.ErrorText.empty()) return;
    // Global evaluation keeps the variables and functions of one source visible to the sources
    // evaluated after it.
    int flags = JS_EVAL_TYPE_GLOBAL;
    if (Config().ScriptStrict) flags |= JS_EVAL_FLAG_STRICT;
    JSValue result = JS_Eval(ctx, source.c_str(), source.size(), kSourceName, flags);
    if (!JS_IsException(result)) {
        JS_FreeValue(ctx, result);
        return;
    }
    JSValue exc = JS_GetException(ctx);
    // A run that hit the memory limit may need a little more to tell why.
    JS_SetMemoryLimit(JS_GetRuntime(ctx), static_cast<size_t>(-1));
    std::string text;
    if (!TryToText(ctx, exc, text)) {
        // The failed conversion left an exception of its own, which is taken and freed so that the
        // stack can be read with nothing pending.
        JSValue inner = JS_GetException(ctx);
        JS_FreeValue(ctx, inner);
    }
    // A thrown value without a text still fails the run.
    if (text.empty()) text = "Script raised an exception that cannot be shown as text";
    std::string stack;
    JSValue stackValue = JS_GetPropertyStr(ctx, exc, "stack");
    // Reached for "throw null", for example: reading a property of null raises again, and the
    // stack stays empty.
    if (JS_IsException(stackValue)) {
        JSValue inner = JS_GetException(ctx);
        JS_FreeValue(ctx, inner);
    } else if (!TryToText(ctx, stackValue, stack)) {
        JSValue inner = JS_GetException(ctx);
        JS_FreeValue(ctx, inner);
    }
    JS_FreeValue(ctx, stackValue);
    JS_FreeValue(ctx, exc);
    if (text == "InternalError: out of memory") text = "out of memory";
    s.ErrorText = text;
    s.ErrorStack = stack;
}

}  // namespace

// ---- the engine ----

const std::string& TBatchMethod_Script_QuickJS::ErrorText() { return RunState().ErrorText; }
bool TBatchMethod_Script_QuickJS::HasRun() { return RunState().Ran; }
const std::string& TBatchMethod_Script_QuickJS::ErrorStack() { return RunState().ErrorStack; }
const std::vector<std::string>& TBatchMethod_Script_QuickJS::LogList() { return RunState().LogList; }

// Returns a reference so that a caller can set it; while it is true, Execute creates no runtime
// and takes its failure path.
bool& ScriptEngineCreationFails() {
    static bool fails = false;
    return fails;
}

std::string TBatchMethod_Script_QuickJS::BuildPrelude() const {
    std::string items = "var items = [";
    // The fixed text of an item with its comma is 41 characters, so 48 leaves room for an index of
    // seven digits.
    items.reserve(16 + Items.size() * 48);
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (i) items += ",";
        items += "new Proxy(new RenInfo(";
        items += std::to_string(i);
        items += "), renInfoHandler)";
    }
    items += "];";
    // renInfoHandler must stand before items, which passes it to every Proxy, and items before
    // app, which reads its length.
    return JoinLines({kPreludeLog, kPreludeRenInfo, kPreludeHandler, items, kPreludeApp,
                      "var console = {log: log};", "var document = app;", "var window = app;"});
}

std::string TBatchMethod_Script_QuickJS::BuildItemFunction() const {
    // The script becomes a function body, so it answers with return. It starts on the first line
    // of the source, which keeps the line numbers in error messages equal to the script's own.
    return "var _itemFunc = function(index, item) { " + Script + "}";
}

std::string TBatchMethod_Script_QuickJS::BuildDriver() const {
    std::string e;
    // The expression turns the script's answer into a full name. For "a.jpg", answer "b" under
    // name gives "b.jpg"; under extension both "png" and ".png" give "a.png", as the dot is added
    // only when missing; under nameandextension the answer is used as it is.
    switch (ApplyTo) {
        case TApplyTo::name:
            e = "newName+item.ext";
            break;
        case TApplyTo::extension:
            e = "item.newBasename+((newName!='' && newName[0]=='.')?'':'.')+newName";
            break;
        case TApplyTo::nameandextension:
            e = "newName";
            break;
    }
    // The loose comparison also catches null, so a script that returns nothing or null keeps the
    // item's present new name. Names are written item by item: when item 3 throws, items 0 to 2
    // already have theirs.
    return JoinLines({"for (var index=0; index<app.itemCount; index++ ) {", "var item = items[index];",
                      "app.currentIndex = index;", "app.currentItem = item;",
                      "var newName = _itemFunc.call(item, index, item);",
                      "item.newName = (newName == undefined) ? item.newName : " + e + ";",
                      "app.prevItem = item;", "}"});
}

void TBatchMethod_Script_QuickJS::Execute() {
    TScriptRunState& s = RunState();
    s.CurrentEngine = this;
    s.Ran = true;
    s.ErrorText.clear();
    s.ErrorStack.clear();
    s.LogList.clear();
    s.TimedOut = false;
    // The clock starts before the sources are generated, so building them for a large batch counts
    // towards the limit.
    s.StartTick = NowTick();
    s.TimeLimitMs = TimeLimitFor(Items.size());

    const std::string prelude = BuildPrelude();
    const std::string itemFunction = BuildItemFunction();
    const std::string driver = BuildDriver();

    // Declared before the watchdog and so destroyed after it: the thread has been joined by the
    // time the context is freed.
    TEngine engine;
    if (!ScriptEngineCreationFails()) engine.Runtime = JS_NewRuntime();
    if (engine.Runtime) engine.Context = JS_NewContext(engine.Runtime);
    if (!engine.Runtime || !engine.Context) {
        // Nothing can run, so nothing may be renamed as if the script had said so.
        s.ErrorText = "Script engine could not be created";
        return;
    }
    JSContext* ctx = engine.Context;
    JS_SetInterruptHandler(engine.Runtime, &ScriptInterruptHandler, nullptr);
    const int32_t limitMB = Config().ScriptMemoryLimitMB > 0 ? Config().ScriptMemoryLimitMB : 256;
    // Cast before the shift, so 4096 MB does not overflow 32 bits. The default of 256 gives
    // 268435456 bytes.
    JS_SetMemoryLimit(engine.Runtime, static_cast<size_t>(limitMB) << 20);

    JSValue global = JS_GetGlobalObject(ctx);
    // JS_SetPropertyStr takes over each new function value, so only the reference to the global
    // object is left to free.
    for (const TNativeEntry& n : kNatives)
        JS_SetPropertyStr(ctx, global, n.Name, JS_NewCFunction2(ctx, n.Func, n.Name, n.Length, JS_CFUNC_generic, 0));
    JS_FreeValue(ctx, global);

    TScriptWatchdog watchdog(ctx, s.StartTick + s.TimeLimitMs);
    Evaluate(ctx, prelude);
    // Runs once, with app and items ready but no current item; what it declares globally can be
    // used by the item function.
    Evaluate(ctx, PreScript);
    Evaluate(ctx, itemFunction);
    Evaluate(ctx, driver);
}

void TBatchMethod_Script_QuickJS::GetCompletionItems(const std::string& prefix, std::vector<std::string>& list) {
    list.clear();
    // The prelude makes document and window the same object as app, so the three share one list.
    // An unknown prefix leaves the list empty.
    if (prefix == "app" || prefix == "document" || prefix == "window") {
        list = {"currentIndex: integer [readonly]",
                "currentItem: object [readonly]",
                "exifToolValue(tag): string",
                "formatDate(date, format): string",
                "getItem(index): object",
                "itemCount: integer [readonly]",
                "log(str)",
                "parseTags(tags): string",
                "prevItem: object [readonly]",
                "readFileLines(filename): array",
                "readFileText(filename): string",
                "readFileText(filename, index, count): string",
                "readFilePdf(filename, page): string"};
    } else if (prefix == "item") {
        list = {"createdDate: string",   "checked: boolean",     "errorcode: integer", "errorMessage: string",
                "ext: string",           "filename: string",     "isAudio: boolean",   "isDocument: boolean",
                "isImage: boolean",      "isVideo: boolean",     "GPSExists: boolean", "mediaDate: string",
                "mediaType: string",     "modifiedDate: string", "name: string",       "newBasename: string",
                "newExt: string",        "newName: string",      "newPath: string",    "path: string",
                "size: integer",         "csv(columnIndex): string", "metadata(fieldName): string"};
        for (const std::string& key : TMetaDataDictionary::GetAllKeyNames()) {
            // Only a key shaped like an identifier can follow "item."; one with a space or colon,
            // such as "A:B", is offered as metadata('A:B') instead.
            bool plain = !key.empty() && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= 'a' && key[0] <= 'z'));
            for (std::size_t i = 1; plain && i < key.size(); ++i) {
                const char c = key[i];
                plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            }
            list.push_back(plain ? key + ": string" : "metadata('" + key + "'): string");
        }
    } else if (prefix.empty()) {
        list = {"app: object", "item: object"};
    }
}

}  // namespace morv
