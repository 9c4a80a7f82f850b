#pragma once
// The refusal every engine gives when an update or delete finds the row no longer as it was read:
// another program or user changed it, or deleted it, in the meantime. Nothing was stored; the
// dataset keeps the row in editing as typed.

#include "data/DatabaseError.h"

#include <string>

namespace arsenal::data {

enum class RowWrite { Update, Delete };

// `where` says where the row was kept, for messages: "в файле "..."" and the like.
EDatabaseError RowConflictError(const std::string& table, const std::string& where, RowWrite write, bool deleted);

} // namespace arsenal::data
