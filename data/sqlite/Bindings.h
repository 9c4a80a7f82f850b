#pragma once
// The values of one statement's parameters, each given its marker (?1, ?2, ...) as the text is
// written (data/Dialect.h's BindValue): the same statement written again has the same markers,
// so the statement cache keeps it, and its values are bound all at once.

#include "data/Dialect.h"
#include "data/sqlite/Sqlite.h"
#include "data/sqlite/SqliteDialect.h"

#include <string>
#include <vector>

namespace arsenal::data::sqlite {

class Bindings {
public:
    Bindings() = default;
    // Starting with these values as ?1, ?2, ...: a filter written once for many statements.
    explicit Bindings(std::vector<Value> first) : values_(std::move(first)) {}

    std::string Bind(const Value& value) {
        values_.push_back(value);
        return SqliteSql().Parameter(static_cast<int>(values_.size()));
    }
    BindValue Binder() {
        return [this](const Value& value) { return Bind(value); };
    }
    const std::vector<Value>& Values() const { return values_; }
    void BindTo(Statement& s) const {
        for (size_t i = 0; i < values_.size(); ++i) {
            s.Bind(static_cast<int>(i + 1), values_[i]);
        }
    }

private:
    std::vector<Value> values_;
};

} // namespace arsenal::data::sqlite
