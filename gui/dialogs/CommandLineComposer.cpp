/*
 * Turns the dialog's fields into one line of text that a POSIX shell splits back into the same
 * words. ComposeSwitches first gathers name and value pairs, choosing them by item source, order
 * and batch mode, then drops the empty ones and quotes the rest with ShellQuote.
 * ComposeCommandLine puts the quoted program path in front. The functions that compose text keep
 * no state, so equal fields give equal text.
 */
#include "CommandLineComposer.h"

#include <utility>
#include <vector>

#include "StuffPaths.h"
#include "Utf8.h"

namespace morv {

namespace {

// The ranges are spelled out for ASCII, so the bytes of a multi-byte UTF-8 character fall to the
// default and force quoting, as do blanks, * and $.
bool IsPlainShellChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '_': case '.': case '/': case ':': case '=': case '@': case '%': case '+': case ',': case '-':
            return true;
        default:
            return false;
    }
}

// The item paths joined by ";": lines end at LF, a CR before it is dropped.
std::string JoinLines(const std::string& text) {
    // For example "a\r\nb" becomes "a;b"; a CR that no LF follows stays in the text.
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            if (!out.empty() && out.back() == '\r') out.pop_back();
            out += ';';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string ShellQuote(const std::string& value) {
    // An empty value counts as not plain and comes out as '', since otherwise the shell would see
    // no word at all.
    bool plain = !value.empty();
    for (char c : value) plain = plain && IsPlainShellChar(c);
    if (plain) return value;
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : value) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

std::string ComposeSwitches(const TCommandLineFields& f) {
    // A switch without value has its own name as value.
    std::vector<std::pair<std::string, std::string>> options;
    // With a.morv as the method list, /tmp as the path, no mask, order or log, and mode 0, the
    // result is: -e a.morv -t files -p /tmp -m rename.
    options.emplace_back("-e", f.MethodListFile);
    options.emplace_back("-t", f.Folders ? "folders" : "files");
    if (f.Source == TCommandItemSource::cisPath) {
        options.emplace_back("-p", f.Path);
        if (f.Subfolders) options.emplace_back("-s", "-s");
        options.emplace_back("-msk", f.Mask);
        options.emplace_back("-r", f.RegexMask);
    }
    if (f.Source == TCommandItemSource::cisList) options.emplace_back("-f", JoinLines(f.Items));
    if (f.Source == TCommandItemSource::cisFile) options.emplace_back("-i", f.ItemsFile);
    if (!f.Order.empty()) {
        options.emplace_back("-o", f.Order);
        if (f.OrderReverse) options.emplace_back("-od", "-od");
    }
    options.emplace_back("-m", f.BatchMode == 1 ? "move" : f.BatchMode == 2 ? "copy" : "rename");
    // A rename stays in place, so a destination left in the field is ignored for mode 0.
    if (f.BatchMode != 0) options.emplace_back("-d", f.Destination);
    options.emplace_back("-l", f.LogFile);

    std::string joined;
    for (const auto& [name, value] : options) {
        if (value.empty()) continue;
        joined += name + ' ';
        if (value != name) joined += ShellQuote(value) + ' ';
    }
    return std::string(TrimControls(joined));
}

std::string ComposeCommandLine(const std::string& programPath, const TCommandLineFields& fields) {
    return ShellQuote(programPath) + ' ' + ComposeSwitches(fields);
}

std::string ConsoleProgramPath() { return IncludeTrailingPathDelimiter(GetProgramFolder()) + "morvc"; }

std::string CommandLineScript(const std::string& command) { return "#!/bin/sh\n" + command + "\n"; }

}  // namespace morv
