#pragma once
// The answer to one statement as libpq holds it, read as the datasets keep values.

#include "data/Field.h"
#include "data/pg/Types.h"

#include <cstdint>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <string_view>

namespace arsenal::data::pg {

struct ResultClear {
    void operator()(PGresult* r) const noexcept { PQclear(r); }
};

class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    int RowCount() const { return PQntuples(r_.get()); }
    int ColumnCount() const { return PQnfields(r_.get()); }
    // The parameters of a described statement.
    int ParameterCount() const { return PQnparams(r_.get()); }
    bool IsNull(int row, int column) const { return PQgetisnull(r_.get(), row, column) != 0; }
    std::string Text(int row, int column) const { return PQgetvalue(r_.get(), row, column); }
    // The value's text in the result itself, valid while the result lives.
    std::string_view View(int row, int column) const {
        return {PQgetvalue(r_.get(), row, column), static_cast<size_t>(PQgetlength(r_.get(), row, column))};
    }
    std::int64_t Integer(int row, int column) const;
    bool Bool(int row, int column) const { return Text(row, column) == "t"; }
    // The value in the form the datasets keep, by the column's type.
    Value ValueAt(int row, int column) const;
    FieldDef FieldAt(int column) const;
    // The table a column comes straight from (0 when it is computed).
    unsigned SourceTable(int column) const { return PQftable(r_.get(), column); }
    // Rows an INSERT, UPDATE or DELETE touched.
    std::int64_t Affected() const;

private:
    std::unique_ptr<PGresult, ResultClear> r_;
};

} // namespace arsenal::data::pg
