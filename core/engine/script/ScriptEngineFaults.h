#pragma once
// Fault injection for the script engine's tests, kept out of the engine's own header.

namespace morv {

// While true, every run fails as if the engine could not be created.
bool& ScriptEngineCreationFails();

}  // namespace morv
