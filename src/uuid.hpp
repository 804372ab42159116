#pragma once
// Random identifiers drawn from the operating system's random source.

#include <string>

#include "error.hpp"

namespace tessavol {

// A version 4 UUID in its 36-character hyphenated lower-case form.
Result<std::string> random_uuid_v4();

}  // namespace tessavol
