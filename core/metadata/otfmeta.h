#pragma once
// OpenType and TrueType font reader: the strings of the naming table.
#include <cstdint>
#include <string>

#include "metadata.h"

namespace morv {

class TOtfMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

    // The key of a name id; empty for ids without one.
    static std::string OtfNameKey(uint16_t nameId);

private:
    // Reads the offset table; the number of tables, or -1 when the file is no font.
    int32_t ReadOtfOffsetTable(TStream& stream);
    // Reads one table record and the naming table when the record is hers; true
    // for the record of the naming table.
    bool ReadOtfTableRecord(TStream& stream);
    void ReadOtfNameTable(TStream& stream, uint32_t offset, uint32_t length);
};

}  // namespace morv
