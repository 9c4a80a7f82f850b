#pragma once
// The one error type of the dataset layer and the engines. Its message is a Russian sentence for
// the user, naming the file, table or field; its kind tells callers what happened without reading
// the text; its codes are the engine's own (SQLite's result code and extended code, or the
// server's SQLSTATE), for logs and for the engines themselves.

#include <stdexcept>
#include <string>
#include <utility>

class EDatabaseError : public std::runtime_error {
public:
    enum class Kind {
        Other,
        Missing,    // no such file, table, field or parameter
        Damaged,    // the file cannot be read as what it says it is
        Busy,       // another program or clerk holds what is needed; trying again may work
        ReadOnly,   // nothing may be changed here (file, folder, Access file, rights)
        Constraint, // the engine refused the values: a required field, a unique value, a reference, a check
        RowChanged, // the row was changed or deleted by another program or user since it was read
        Connection, // the server cannot be reached, or the connection to it was lost
        Closed,     // the dataset is closed
    };

    explicit EDatabaseError(const std::string& message, Kind kind = Kind::Other, int code = 0, int extendedCode = 0,
                            std::string sqlState = {})
        : std::runtime_error(message), kind_(kind), code_(code), extendedCode_(extendedCode),
          sqlState_(std::move(sqlState)) {}

    Kind GetKind() const { return kind_; }
    // SQLite's primary and extended result codes; 0 when the error is not SQLite's.
    int Code() const { return code_; }
    int ExtendedCode() const { return extendedCode_; }
    // The server's five-character SQLSTATE; empty when the error is not the server's.
    const std::string& SqlState() const { return sqlState_; }

private:
    Kind kind_;
    int code_;
    int extendedCode_;
    std::string sqlState_;
};
