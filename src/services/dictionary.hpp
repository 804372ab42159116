#pragma once
// The dictionary look-up service. For now: the answer from the offline dictionary alone.

#include <optional>
#include <string_view>

#include "records/dictionary.hpp"
#include "state.hpp"

namespace tessavol::services {

// The word's entry built from the offline dictionary (verb forms, level, Uzbek senses), with the
// look-up recorded in the history; none without a dictionary or when the file knows no sense.
std::optional<records::LookupResult> lookup_offline(AppState& state, std::string_view word,
                                                    OfflineDictionary* dictionary);

}  // namespace tessavol::services
