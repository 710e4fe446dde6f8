#include "mailstore/journal_rules.h"

namespace mailstore::journal {

// Decode accepts no other format, so anything else is a caller's fault; it gets the current rules.
const FormatRules& RulesOf(uint32_t format) {
    switch (format) {
    case kUnsaltedFormat: return kFormat2Rules;
    case kSaltedFormat: return kFormat3Rules;
    default: return kFormat4Rules;
    }
}

}  // namespace mailstore::journal
