// The numbered adapter entry (see adapters.h).
#include "platform/adapters.h"

namespace platform {

std::string NumberedAdapterEntry(int number, const std::string& description, const LeadBytes& lead) {
    return CutToWholeChars(std::to_string(number) + "." + description, kAdapterEntryMaxBytes, lead);
}

}  // namespace platform
