/*
 * Maps the exception being handled to an EOleException with a Russian text, and spells cell
 * addresses in A1 notation.
 */
#include "office/calc/CalcErrors.h"

#include <com/sun/star/lang/DisposedException.hpp>

namespace arsenal::office {

void RaiseGone() {
    throw EOleException("Связь с LibreOffice Calc потеряна: программа закрыта или завершилась аварийно. "
                        "Следующий отчёт запустит её заново",
                        RPC_E_DISCONNECTED);
}

void Raise(const std::string& sentence) {
    try {
        throw;
    } catch (const css::lang::DisposedException&) {
        RaiseGone();
    } catch (...) {
        throw EOleException(sentence, DISP_E_EXCEPTION);
    }
}

std::string ColumnName(int32_t column) {
    std::string letters;
    // Letters run 1 to 26 with no zero digit, hence the minus one: 28 gives 'B', then 27 / 26 = 1
    // gives 'A', so "AB".
    for (int32_t c = column; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return letters;
}

std::string CellName(int32_t row, int32_t column) {
    return ColumnName(column) + std::to_string(row);
}

} // namespace arsenal::office
