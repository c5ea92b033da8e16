#pragma once
// Short-lived worker threads (network requests, outside-tool reads) that may outlive the
// window. At exit StopBackgroundTasks aborts their transfers, ends the programs they run and
// joins them within a time limit.
#include <functional>

namespace morv {

// Runs the task on a new thread; exceptions it raises are swallowed. Does nothing once
// StopBackgroundTasks was called.
void StartBackgroundTask(std::function<void()> task);
// Aborts running transfers (NetworkAbort) and waits up to timeoutMs for the tasks; a task
// still running then is left to end with the process. True when all ended.
bool StopBackgroundTasks(int timeoutMs = 1000);
// Allows tasks again after a stop (a new main window in the same process).
void RestartBackgroundTasks();
// Waits (without aborting) until no task runs or timeoutMs passed; true when none runs.
bool WaitBackgroundTasks(int timeoutMs);
// The calling thread is a task's.
bool OnBackgroundTaskThread();
// On a task's thread: StopBackgroundTasks was called (the outside programs it runs are
// ended). False on any other thread.
bool BackgroundTaskStopping();

}  // namespace morv
