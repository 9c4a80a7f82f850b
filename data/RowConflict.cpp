/*
 * Words a write refused because its row changed or vanished, and returns the error instead of
 * throwing it, leaving the throw to the caller.
 */
#include "data/RowConflict.h"

namespace arsenal::data {

EDatabaseError RowConflictError(const std::string& table, const std::string& where, RowWrite write, bool deleted) {
    std::string message =
        "Строку таблицы \"" + table + "\" не удалось " + (write == RowWrite::Update ? "сохранить" : "удалить") + ": ";
    // Only the deleted case uses `where`; a changed row brings advice to refresh.
    if (deleted) {
        message += "её уже нет " + where + ", её удалила другая программа или другой пользователь.";
    } else {
        message += "после того как она была прочитана, её изменила другая программа или другой пользователь. "
                   "Обновите данные, чтобы увидеть её нынешние значения.";
    }
    return EDatabaseError(message, EDatabaseError::Kind::RowChanged);
}

} // namespace arsenal::data
