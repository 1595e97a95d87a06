#pragma once

#include "Rng.h"

#include <string>
#include <string_view>
#include <vector>

namespace quendra::shopgen {

// Hungarian names, titles and addresses for a believable shop.
namespace words {

const std::vector<std::string_view>& filmCategories();
std::string filmTitle(Rng& rng);
std::string_view surname(Rng& rng);
std::string_view givenName(Rng& rng);
std::string address(Rng& rng);

} // namespace words

} // namespace quendra::shopgen
