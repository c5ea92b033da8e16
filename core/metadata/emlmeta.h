#pragma once
// E-mail reader: the header section of an Internet message (RFC 5322), with
// encoded words decoded, the date in ISO 8601 form and address fields split
// into display names and addresses.
#include <string>

#include "metadata.h"

namespace morv {

class TEmlMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

    // Exposed for the tests: the value with its RFC 2047 encoded words decoded.
    static std::string DecodeEncodedWords(const std::string& value);
    // 'Tue, 5 Mar 2024 10:00:00 +0100' -> '2024-03-05T10:00:00+01:00'; a value
    // that does not parse comes back as it is. Raises EConvertError for fields
    // that make no date-time.
    static std::string RewriteDate(const std::string& value);
};

}  // namespace morv
