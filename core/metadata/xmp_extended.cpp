/*
 * Keeps every accepted chunk with its offset, so the segments may arrive in any order, and joins
 * them only when CompleteExtendedXmp is called after the last one. The values are copied from a
 * temporary TXmp, and the state is reset once they are in.
 */
#include "xmp_extended.h"

#include <algorithm>
#include <memory>

#include "Digest.h"
#include "Utf8.h"
#include "xmp.h"

namespace morv {

namespace {

std::string Md5Hex(const std::string& data) { return DigestHex(TDigest::Of(TDigest::dkMd5, data), true); }

}  // namespace

void TXmpExtended::LoadFromStream(TStream& stream) {
    ExtendedGuid = stream.ReadBytes(32);
    const uint32_t fullLength = stream.ReadUInt32BE();
    const uint32_t offset = stream.ReadUInt32BE();
    const int64_t left = stream.Remaining();

    // A chunk that disagrees on the full length or reaches past it is dropped.
    if (!chunks_.empty() && fullLength != fullLength_) return;
    // The offset is tested first so that the unsigned subtraction cannot wrap.
    if (offset > fullLength || left > static_cast<int64_t>(fullLength - offset)) return;
    fullLength_ = fullLength;
    chunks_.push_back({offset, stream.ReadBytes(left)});
}

void TXmpExtended::CompleteExtendedXmp() {
    if (chunks_.empty()) return;
    // The chunks must cover the packet from 0 to its full length.
    std::vector<const TChunk*> order;
    for (const TChunk& c : chunks_) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(),
                     [](const TChunk* a, const TChunk* b) { return a->Offset < b->Offset; });
    uint64_t covered = 0;
    for (const TChunk* c : order) {
        // A chunk starting beyond the covered range leaves a gap: after bytes 0 to 99, an offset
        // of 150 stops the count at 100.
        if (c->Offset > covered) break;
        covered = std::max<uint64_t>(covered, c->Offset + c->Data.size());
    }
    if (covered < fullLength_ || fullLength_ == 0) return;

    ExtendedData.assign(fullLength_, '\0');
    // Every kept chunk fits in the full length, so the text never grows here; where chunks
    // overlap, the later arrival wins.
    for (const TChunk& c : chunks_) ExtendedData.replace(c.Offset, c.Data.size(), c.Data);

    if (!SameTextAscii(Md5Hex(ExtendedData), ExtendedGuid)) return;

    auto xmp = std::make_unique<TXmp>();
    xmp->SetMediaTypes(MediaTypes);
    xmp->ReadXmlText(ExtendedData);
    for (const auto& [key, value] : xmp->Values) Values.AddValue(key, value);
    ExtendedData.clear();
    chunks_.clear();
    fullLength_ = 0;
}

}  // namespace morv
