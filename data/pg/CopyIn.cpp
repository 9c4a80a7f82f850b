#include "data/pg/CopyIn.h"

#include "data/SqlText.h"

namespace arsenal::data::pg {

namespace {

constexpr size_t kSendAt = 256 * 1024;

} // namespace

BulkTransaction::BulkTransaction(Session& session) : session_(session) {
    session_.ExecOnce("BEGIN");
    session_.SetAnswerTimeout(kBulkAnswerTimeout);
    session_.ExecOnce("SET LOCAL statement_timeout = 0");
}

BulkTransaction::~BulkTransaction() {
    if (open_) {
        session_.Abandon();
    }
    session_.SetAnswerTimeout(kAnswerTimeout);
}

void BulkTransaction::Commit() {
    session_.ExecOnce("COMMIT");
    open_ = false;
}

CopyIn::CopyIn(Session& session, const std::string& table, const std::vector<std::string>& columns)
    : session_(session) {
    std::string list;
    for (const std::string& c : columns) {
        list += (list.empty() ? "" : ", ") + QuoteName(c);
    }
    session_.CopyInBegin("COPY " + QuoteName(table) + " (" + list + ") FROM STDIN");
    buffer_.reserve(kSendAt + 4096);
}

void CopyIn::Separate() {
    if (rowStarted_) {
        buffer_ += '\t';
    }
    rowStarted_ = true;
}

void CopyIn::Null() {
    Separate();
    buffer_ += "\\N";
}

void CopyIn::Field(std::string_view text) {
    Separate();
    for (char c : text) {
        switch (c) {
        case '\\':
            buffer_ += "\\\\";
            break;
        case '\n':
            buffer_ += "\\n";
            break;
        case '\r':
            buffer_ += "\\r";
            break;
        case '\t':
            buffer_ += "\\t";
            break;
        default:
            buffer_ += c;
        }
    }
}

void CopyIn::EndRow() {
    buffer_ += '\n';
    rowStarted_ = false;
    if (buffer_.size() >= kSendAt) {
        session_.CopyInPut(buffer_);
        buffer_.clear();
    }
}

void CopyIn::Finish() {
    if (!buffer_.empty()) {
        session_.CopyInPut(buffer_);
        buffer_.clear();
    }
    session_.CopyInEnd();
}

} // namespace arsenal::data::pg
