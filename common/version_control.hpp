#pragma once
// The version control file: the server's list of each product's newest version, downloaded by
// the communications program and read at every start by the new-version notice. It holds a
// short entry per product, a few kilobytes of XML text; its compressed form may expand to no
// more than this, so that a broken or hostile answer costs neither program its memory or time.

#include <cstdint>

namespace qm::common {

inline constexpr int32_t kVersionFileMaxText = 4 * 1024 * 1024;

}  // namespace qm::common
