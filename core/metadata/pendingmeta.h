#pragma once
// Readers whose formats are not read yet: each class here reads nothing. A
// reader written in a unit of its own replaces its class here: the class below
// drops out as soon as that unit's header exists.
#include <cstdint>

#include "metadata.h"

#if __has_include("pngmeta.h")
#include "pngmeta.h"
#endif
#if __has_include("gifmeta.h")
#include "gifmeta.h"
#endif
#if __has_include("bmpmeta.h")
#include "bmpmeta.h"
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
#if __has_include("icometa.h")
#include "icometa.h"
#endif
#if __has_include("psdmeta.h")
#include "psdmeta.h"
#endif
#if __has_include("mp3meta.h")
#include "mp3meta.h"
#endif
#if __has_include("xcfmeta.h")
#include "xcfmeta.h"
#endif
#if __has_include("svgmeta.h")
#include "svgmeta.h"
#endif
#if __has_include("flacmeta.h")
#include "flacmeta.h"
#endif
#if __has_include("ooxmlmeta.h")
#include "ooxmlmeta.h"
#endif
#if __has_include("odfmeta.h")
#include "odfmeta.h"
#endif
#if __has_include("aiffmeta.h")
#include "aiffmeta.h"
#endif
#if __has_include("oggmeta.h")
#include "oggmeta.h"
#endif
#if __has_include("matroskameta.h")
#include "matroskameta.h"
#endif
#if __has_include("mpegmeta.h")
#include "mpegmeta.h"
#endif
#if __has_include("ivfmeta.h")
#include "ivfmeta.h"
#endif
#if __has_include("epubmeta.h")
#include "epubmeta.h"
#endif
#if __has_include("pdfmeta.h")
#include "pdfmeta.h"
#endif

namespace morv {

#if !__has_include("pngmeta.h")
class TPngMeta : public TMetaData {};
#endif
#if !__has_include("gifmeta.h")
class TGifMeta : public TMetaData {};
#endif
#if !__has_include("bmpmeta.h")
class TBmpMeta : public TMetaData {};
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
#if !__has_include("icometa.h")
class TIcoMeta : public TMetaData {};
#endif
#if !__has_include("psdmeta.h")
class TPsdMeta : public TMetaData {};
#endif
#if !__has_include("mp3meta.h")
class TMp3Meta : public TMetaData {};
#endif
#if !__has_include("xcfmeta.h")
class TXcfMeta : public TMetaData {};
#endif
#if !__has_include("svgmeta.h")
class TSvgMeta : public TMetaData {};
#endif
#if !__has_include("flacmeta.h")
class TFlacMeta : public TMetaData {};
#endif
#if !__has_include("ooxmlmeta.h")
class TOOXmlMeta : public TMetaData {};
#endif
#if !__has_include("odfmeta.h")
class TOdfMeta : public TMetaData {};
#endif
#if !__has_include("aiffmeta.h")
class TAiffMeta : public TMetaData {};
#endif
#if !__has_include("oggmeta.h")
class TOggMeta : public TMetaData {};
#endif
#if !__has_include("matroskameta.h")
class TMatroskaMeta : public TMetaData {};
#endif
#if !__has_include("mpegmeta.h")
class TMpegMeta : public TMetaData {};
#endif
#if !__has_include("ivfmeta.h")
class TIvfMeta : public TMetaData {};
#endif
#if !__has_include("epubmeta.h")
class TEPubMeta : public TMetaData {};
#endif
#if !__has_include("pdfmeta.h")
class TPdfMeta : public TMetaData {};
#endif

}  // namespace morv
