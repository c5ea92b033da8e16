#pragma once
// Reads the metadata of many items on a pool of worker threads.
//
// Each item is read by one thread with its own reader; what the readers share (the key
// registry) keeps the outcome of reading the items one after the other, so the values,
// key spellings and everything named from them are the same with one worker or many.
// Items whose reader is the outside tool are read on the calling thread, in list order,
// as that tool reads the whole batch in one run.
#include <cstddef>

#include "RenInfo.h"

namespace morv {

// Worker threads for metadata reads: 0 (the default) means one per processor core.
int& MetadataReadThreads();

// ReadMetaData of items[first, last), which the caller gave their file-system data
// already. Returns when every item is read.
void ReadItemsMetaData(const TRenInfoList& items, size_t first, size_t last);

// ReadFileInfo of items[first, last), with the outcome of calling it for one item after
// the other: the file system asked on the worker threads, the file-system data given to
// the items on the calling thread (the one that owns the list), then the metadata as
// ReadItemsMetaData reads it.
void ReadItemsFileInfo(const TRenInfoList& items, size_t first, size_t last);

}  // namespace morv
