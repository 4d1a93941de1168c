/*
 * Reads a value that holds either a number or text in whichever form the caller asks for,
 * converting on each call and storing nothing back.
 */
#include "platform/window/value.hpp"

#include <cmath>
#include <limits>

#include "platform/runtime/text.hpp"

namespace qm::win {

double Value::real() const {
    if (const double* d = std::get_if<double>(&v_)) {
        return *d;
    }
    return rt::toNumber(std::get<std::string>(v_));
}

// The limits are tested before the cast because casting an out-of-range double is undefined: 1e12
// gives 2147483647, while -2.9 gives -2.
int32_t Value::toLong() const {
    const double d = std::trunc(real());
    if (std::isnan(d)) {
        return 0;
    }
    if (d >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(d);
}

std::string Value::text() const {
    if (const double* d = std::get_if<double>(&v_)) {
        return rt::numberText(*d);
    }
    return std::get<std::string>(v_);
}

bool Value::empty() const {
    if (const double* d = std::get_if<double>(&v_)) {
        return *d == 0;
    }
    return rt::clipView(std::get<std::string>(v_)).empty();
}

}  // namespace qm::win
