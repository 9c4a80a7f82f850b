#pragma once
// The rows of one Access table, each value decoded from the page bytes libmdb found it in rather
// than from libmdb's text (which cuts long values, rounds numbers and drops binary data):
//
//   yes/no            INTEGER 0 or 1, never empty
//   byte, integer,    INTEGER
//   long integer
//   currency          REAL, exact for every amount of up to 15 significant digits; an amount a
//                     REAL cannot hold exactly is refused rather than rounded
//   single, double    REAL (a single as the decimal Access shows for it)
//   decimal           INTEGER when whole, else REAL, refused like currency when it would round
//   date/time         TEXT "yyyy-mm-dd hh:mm:ss", 1.1.100 to 31.12.9999, with ".fff" or ".ffffff"
//                     when the stored value has a fraction of a second; refused when no text
//                     reads back as the stored number (NaN, another day, a finer fraction)
//   text, memo        TEXT, decoded whole (data/access/AccessText.h)
//   binary, OLE       BLOB, every byte
//   replication id    TEXT "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"

#include "data/access/AccessText.h"
#include "data/import/RegisterCopy.h"

#include <mdbtools.h>
#include <memory>
#include <string>
#include <vector>

namespace arsenal::data {

class AccessRowReader {
public:
    // `fileSize` bounds what a long value may claim to hold.
    AccessRowReader(MdbHandle* mdb, std::string path, long long fileSize);

    void Begin(MdbTableDef* table);
    // The next row, nullptr after the last; throws EDatabaseError when the table yields fewer rows
    // than it records or a value is damaged.
    const CopyRow* Next();

    // The code page of Jet 3 text; 0 for Unicode text.
    int CodePage() const { return jet3_ ? jet3_->CodePage() : 0; }

private:
    void Decode(MdbColumn* col, const MdbField& field, size_t at);
    void DecodeNumber(MdbColumn* col, const MdbField& field, CopyValue& v);
    void DecodeText(std::string_view bytes, std::string& out);
    void ReadLongValue(MdbColumn* col, const MdbField& field, std::string& out);
    [[noreturn]] void Damaged(MdbColumn* col, const std::string& what) const;
    [[noreturn]] void Inexact(MdbColumn* col, const std::string& value) const;
    [[noreturn]] void Unkept(MdbColumn* col, const std::string& why) const;

    MdbHandle* mdb_;
    std::string path_;
    long long fileSize_;
    std::unique_ptr<Jet3Text> jet3_;
    MdbTableDef* table_ = nullptr;
    unsigned fetched_ = 0;
    std::vector<MdbField> fields_;
    std::vector<std::string> buffers_;
    std::vector<char> chunk_;
    CopyRow row_;
};

} // namespace arsenal::data
