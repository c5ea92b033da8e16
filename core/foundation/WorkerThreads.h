#pragma once
// Work spread over threads: the calling thread and up to Threads - 1 more take the
// indexes of a range a chunk at a time. The other threads are kept from call to call, so
// many short calls cost no thread starts.
#include <cstddef>
#include <functional>

namespace morv {

// The processor cores of the machine (at least 1).
unsigned ProcessorCount();

// Calls fn(i) for every i in [0, count), chunk indexes at a time, on up to threads threads
// (0: one per core) of which the calling thread is one; returns when all calls are done.
// When a call raises, the calls not begun yet are left out and the first exception is
// raised again here. Fewer threads are used when the system gives no more.
void RunOnWorkers(size_t count, size_t chunk, unsigned threads, const std::function<void(size_t)>& fn);

}  // namespace morv
