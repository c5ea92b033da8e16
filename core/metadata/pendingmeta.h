#pragma once
// Readers whose formats are not read yet: each class here reads nothing. A
// reader written in a unit of its own replaces its class here: the class below
// drops out as soon as that unit's header exists.
#include <cstdint>

#include "metadata.h"

#if __has_include("tiffmeta.h")
#include "tiffmeta.h"
#endif
#if __has_include("rw2meta.h")
#include "rw2meta.h"
#endif
#if __has_include("orfmeta.h")
#include "orfmeta.h"
#endif
#if __has_include("asfmeta.h")
#include "asfmeta.h"
#endif
#if __has_include("riffmeta.h")
#include "riffmeta.h"
#endif
#if __has_include("qtffmeta.h")
#include "qtffmeta.h"
#endif
#if __has_include("jpeg2000meta.h")
#include "jpeg2000meta.h"
#endif
#if __has_include("rafmeta.h")
#include "rafmeta.h"
#endif

namespace morv {

#if !__has_include("tiffmeta.h")
class TTiffMeta : public TMetaData {
public:
    // The 16-bit number the files carry after the byte-order mark.
    virtual uint16_t GetTiffMagic() { return 42; }
};
#endif
#if !__has_include("rw2meta.h")
class TRW2Meta : public TTiffMeta {
public:
    uint16_t GetTiffMagic() override { return 85; }
};
#endif
#if !__has_include("orfmeta.h")
class TOrfMeta : public TTiffMeta {
public:
    uint16_t GetTiffMagic() override { return 20306; }
};
#endif
#if !__has_include("asfmeta.h")
class TAsfMeta : public TMetaData {};
#endif
#if !__has_include("riffmeta.h")
class TRiffMeta : public TMetaData {};
#endif
#if !__has_include("qtffmeta.h")
class TQtffMeta : public TMetaData {};
#endif
#if !__has_include("jpeg2000meta.h")
class TJpeg2000Meta : public TMetaData {};
#endif
#if !__has_include("rafmeta.h")
class TRafMeta : public TMetaData {};
#endif

}  // namespace morv
