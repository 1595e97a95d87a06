#pragma once

#include "db/engine/Firebird.h"

namespace quendra::shopgen {

// Owns one reference to a Firebird interface; see db::Ref. Operations such as commit, detach and
// dropDatabase release the interface themselves when they succeed: call release() after them.
template <class T> using FbHandle = db::Ref<T>;

} // namespace quendra::shopgen
