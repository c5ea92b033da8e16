/*
 * Builds the list index error text: 5 gives "List index out of bounds (5)".
 */
#include "Exception.h"
#include "Types.h"
#include "uVersion.h"

namespace morv {

std::string ListIndexOutOfBoundsText(long long index) {
    return "List index out of bounds (" + std::to_string(index) + ")";
}

}  // namespace morv
