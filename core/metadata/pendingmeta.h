#pragma once
// Readers whose formats are not read yet: each class here reads nothing. A
// reader written in a unit of its own replaces its class here: the class below
// drops out as soon as that unit's header exists.
#include <cstdint>

#include "metadata.h"

#if __has_include("asfmeta.h")
#include "asfmeta.h"
#endif
#if __has_include("riffmeta.h")
#include "riffmeta.h"
#endif
#if __has_include("qtffmeta.h")
#include "qtffmeta.h"
#endif

namespace morv {

#if !__has_include("asfmeta.h")
class TAsfMeta : public TMetaData {};
#endif
#if !__has_include("riffmeta.h")
class TRiffMeta : public TMetaData {};
#endif
#if !__has_include("qtffmeta.h")
class TQtffMeta : public TMetaData {};
#endif

}  // namespace morv
