#pragma once
// The rows of the main window's two result lists: the query parameters (code and
// description) and the extras (amount and description).

#include <cstdint>
#include <string>

#include "platform/runtime/queue.hpp"

namespace qm::tariffdesk {

struct QueryParamRow {  // T3QP
    int16_t code = 0;
    std::string description;
};
using QueryParamList = rt::Queue<QueryParamRow>;

struct ExtraRow {     // QXT
    std::string fee;  // "n/c" when free
    std::string description;
};
using ExtraList = rt::Queue<ExtraRow>;

}  // namespace qm::tariffdesk
