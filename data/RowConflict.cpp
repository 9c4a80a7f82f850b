#include "data/RowConflict.h"

#include "data/Messages.h"

namespace arsenal::data {

EDatabaseError RowConflictError(const std::string& table, const std::string& where, RowWrite write, bool deleted) {
    const bool update = write == RowWrite::Update;
    return EDatabaseError(deleted ? messages::RowDeletedMeanwhile(table, where, update)
                                  : messages::RowChangedMeanwhile(table, update),
                          EDatabaseError::Kind::RowChanged);
}

} // namespace arsenal::data
