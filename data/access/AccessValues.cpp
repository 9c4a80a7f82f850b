#include "data/access/AccessValues.h"

#include "data/DatabaseError.h"
#include "data/ValueFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace arsenal::data {

namespace {

constexpr int kOffsetMask = 0x1FFF; // a row's offset in its page, without the flags above it
// The length of a long value is the low 24 bits of its header's first four bytes; the top byte is
// no part of it, so 0x80000005 means 5 bytes.
constexpr unsigned kLongValueLength = 0x00FFFFFF;

// Builds the number from the last byte down, as the file keeps it little-endian, so neither
// alignment nor the machine's byte order matters: 10 27 and six zero bytes give 10000.
std::int64_t Int64At(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return static_cast<std::int64_t>(v);
}

// `units` of 10^-scale as exact decimal text: "-1995.5000".
std::string ScaledDecimal(std::int64_t units, int scale) {
    bool negative = units < 0;
    // Negating in unsigned arithmetic also works for the smallest int64, whose positive
    // counterpart does not fit the signed type.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    std::string digits = std::to_string(magnitude);
    if (digits.size() <= static_cast<size_t>(scale)) {
        // Zeros in front guarantee a digit before the point: -5 at scale 4 becomes 00005 and then
        // -0.0005.
        digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<size_t>(scale), ".");
    return (negative ? "-" : "") + digits;
}

// The REAL nearest to exact decimal text, when it shows the same digits again; false otherwise.
bool ExactReal(const std::string& text, double* out) {
    double d = 0;
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), d);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) {
        return false;
    }
    size_t point = text.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    char back[400];
    // Prints the double with as many decimals as the text has. 0.1000 comes back unchanged and
    // passes; 922337203685477.5807 comes back as 922337203685477.6250, because doubles of that
    // size lie 0.125 apart, and is refused.
    auto written = std::to_chars(back, back + sizeof back, d, std::chars_format::fixed, decimals);
    std::string again(back, written.ptr);
    if (again == "-" + text || "-" + again == text) {
        again = text; // zero with and without a sign
    }
    *out = d;
    return again == text;
}

// A stored date as the text of the register that reads back as the same number of days: whole
// seconds when it has no fraction of one, else milliseconds or millionths. Empty for NaN, for a
// day outside 1.1.100-31.12.9999 and for a finer fraction. Access counts the days before
// 30.12.1899 negative with the time of day added as a positive fraction: -1.25 is 29.12.1899 6:00.
std::string ExactDateText(double days) {
    const double whole = std::trunc(days);
    std::optional<DateTime> date = DateTimeFromAccessDays(whole);
    if (!date || !std::isfinite(days)) {
        return {};
    }
    constexpr double kMicrosADay = 86400e6;
    const double fraction = std::fabs(days - whole);
    // The text's number and the stored one are each a rounding or two of the same moment: apart
    // by two units of the last digit at most. Finer than that the stored number tells nothing.
    const double tolerance = 2 * (std::nextafter(std::fabs(days), HUGE_VAL) - std::fabs(days));
    for (const int digits : {0, 3, 6}) {
        const std::int64_t unit = digits == 0 ? 1000000 : digits == 3 ? 1000 : 1;
        const std::int64_t micros = std::llround(fraction * kMicrosADay / static_cast<double>(unit)) * unit;
        if (micros >= static_cast<std::int64_t>(kMicrosADay)) {
            continue; // rounds up to the next midnight: only a finer text keeps it
        }
        const double back = std::fabs(whole) + static_cast<double>(micros) / kMicrosADay;
        if (std::fabs((days < 0 ? -back : back) - days) > tolerance) {
            continue;
        }
        const std::int64_t seconds = micros / 1000000;
        date->hour = static_cast<int>(seconds / 3600);
        date->minute = static_cast<int>(seconds / 60 % 60);
        date->second = static_cast<int>(seconds % 60);
        std::string text = FormatDateTimeStorage(*date);
        if (digits > 0) {
            const std::string part = std::to_string(micros % 1000000 + 1000000).substr(1);
            text += "." + part.substr(0, static_cast<size_t>(digits));
        }
        return text;
    }
    return {};
}

} // namespace

AccessRowReader::AccessRowReader(MdbHandle* mdb, std::string path, long long fileSize)
    : mdb_(mdb), path_(std::move(path)), fileSize_(fileSize), chunk_(static_cast<size_t>(mdb->fmt->pg_size) * 2) {
    // jet3_ is set just for Jet 3 files, and DecodeText and CodePage tell the formats apart by it.
    if (IS_JET3(mdb)) {
        jet3_ = std::make_unique<Jet3Text>(Jet3CodePage(mdb->f->code_page, mdb->f->lang_id));
    }
}

// Must run before the first Next, which relies on table_ and on the vectors having one entry per
// column. The rewind lets a table be read again from its first row.
void AccessRowReader::Begin(MdbTableDef* table) {
    table_ = table;
    fetched_ = 0;
    mdb_rewind_table(table);
    fields_.assign(table->num_cols, MdbField());
    buffers_.assign(table->num_cols, std::string());
    row_.assign(table->num_cols, CopyValue());
}

const CopyRow* AccessRowReader::Next() {
    // The counts are compared for inequality, so a table that yields more rows than it records is
    // refused at its end as well.
    if (!mdb_fetch_row(table_)) {
        // libmdb stops quietly at a page it cannot read; the table's own row count tells.
        if (fetched_ != table_->num_rows) {
            throw EDatabaseError("Файл \"" + path_ + "\" повреждён: из таблицы \"" + table_->name + "\" прочитано " +
                                 std::to_string(fetched_) + " строк из " + std::to_string(table_->num_rows) + ".");
        }
        return nullptr;
    }
    ++fetched_;
    // The row libmdb has just read, taken apart again here for its fields' bytes and empty marks.
    int start = 0;
    size_t size = 0;
    // mdb_fetch_row leaves cur_row one past the row it has read, hence the - 1.
    if (mdb_find_row(mdb_, static_cast<int>(table_->cur_row) - 1, &start, &size) != 0 ||
        mdb_crack_row(table_, start & kOffsetMask, size, fields_.data()) < 0) {
        throw EDatabaseError("Файл \"" + path_ + "\" повреждён: не читается строка " + std::to_string(fetched_) +
                             " таблицы \"" + table_->name + "\".");
    }
    for (unsigned i = 0; i < table_->num_cols; ++i) {
        const MdbField& field = fields_[i];
        // A negative colnum becomes a huge size_t, so the single comparison below catches it too.
        size_t at = static_cast<size_t>(field.colnum);
        if (at >= row_.size()) {
            throw EDatabaseError("Файл \"" + path_ + "\" повреждён: в таблице \"" + table_->name +
                                 "\" строка ссылается на несуществующее поле.");
        }
        Decode(static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, at)), field, at);
    }
    return &row_;
}

void AccessRowReader::Decode(MdbColumn* col, const MdbField& field, size_t at) {
    CopyValue& v = row_[at];
    std::string& buffer = buffers_[at];
    v = CopyValue();
    if (col->col_type == MDB_BOOL) {
        // A yes/no value lives in the row's empty marks: marked empty means "no".
        v.kind = CopyValue::Integer;
        v.integer = field.is_null ? 0 : 1;
        return;
    }
    if (field.is_null) {
        return;
    }
    const unsigned char* bytes = mdb_->pg_buf + field.start;
    size_t size = static_cast<size_t>(std::max(field.siz, 0));
    if (field.start < 0 || static_cast<size_t>(field.start) + size > static_cast<size_t>(mdb_->fmt->pg_size)) {
        Damaged(col, "значение выходит за пределы страницы");
    }
    switch (col->col_type) {
    case MDB_TEXT:
        buffer.clear();
        DecodeText(std::string_view(reinterpret_cast<const char*>(bytes), size), buffer);
        v.kind = CopyValue::Text;
        v.bytes = buffer;
        return;
    case MDB_MEMO: {
        std::string raw;
        ReadLongValue(col, field, raw);
        buffer.clear();
        DecodeText(raw, buffer);
        v.kind = CopyValue::Text;
        v.bytes = buffer;
        return;
    }
    case MDB_OLE:
        ReadLongValue(col, field, buffer);
        v.kind = CopyValue::Blob;
        v.bytes = buffer;
        return;
    case MDB_REPID: {
        if (size < 16) {
            Damaged(col, "код репликации короче 16 байт");
        }
        char* text = mdb_uuid_to_string(mdb_->pg_buf, field.start);
        buffer = text ? text : "";
        g_free(text);
        v.kind = CopyValue::Text;
        v.bytes = buffer;
        return;
    }
    case MDB_DATETIME: {
        if (size < 8) {
            Damaged(col, "дата короче 8 байт");
        }
        const double days = mdb_get_double(mdb_->pg_buf, field.start);
        buffer = ExactDateText(days);
        if (buffer.empty()) {
            char number[40];
            std::snprintf(number, sizeof number, "%.17g", days);
            Unkept(col, std::isnan(days) ? std::string("вместо даты в нём не число")
                        : DateTimeFromAccessDays(std::trunc(days))
                            ? std::string("доли секунды в дате точнее миллионных")
                            : "дата вне 1.1.100–31.12.9999 (" + std::string(number) + " дней от 30.12.1899)");
        }
        v.kind = CopyValue::Text;
        v.bytes = buffer;
        return;
    }
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        DecodeNumber(col, field, v);
        return;
    default:
        // Binary, and kinds this reader has no name for: every byte as it is.
        buffer.assign(reinterpret_cast<const char*>(bytes), size);
        v.kind = CopyValue::Blob;
        v.bytes = buffer;
        return;
    }
}

void AccessRowReader::DecodeNumber(MdbColumn* col, const MdbField& field, CopyValue& v) {
    static const struct {
        int type;
        size_t size;
    } kSizes[] = {{MDB_BYTE, 1},  {MDB_INT, 2},   {MDB_LONGINT, 4}, {MDB_COMPLEX, 4},
                  {MDB_MONEY, 8}, {MDB_FLOAT, 4}, {MDB_DOUBLE, 8},  {MDB_NUMERIC, 17}};
    // The getters below read a fixed width at the offset, whatever siz says, so a shorter field
    // would take in bytes that are not its own.
    for (const auto& s : kSizes) {
        if (s.type == col->col_type && static_cast<size_t>(field.siz) < s.size) {
            Damaged(col, "число короче " + std::to_string(s.size) + " байт");
        }
    }
    unsigned char* pg = mdb_->pg_buf;
    int at = field.start;
    v.kind = CopyValue::Integer;
    switch (col->col_type) {
    case MDB_BYTE:
        v.integer = mdb_get_byte(pg, at);
        return;
    case MDB_INT:
        // The cast restores the sign: 0xFFFF becomes -1, not 65535.
        v.integer = static_cast<std::int16_t>(mdb_get_int16(pg, at));
        return;
    case MDB_LONGINT:
    case MDB_COMPLEX:
        v.integer = static_cast<std::int32_t>(mdb_get_int32(pg, at));
        return;
    case MDB_DOUBLE:
        v.kind = CopyValue::Real;
        v.real = mdb_get_double(pg, at);
        return;
    case MDB_FLOAT: {
        // The single's own shortest decimal, as Access shows it, not its binary expansion.
        char text[32];
        // A stored 0.1 becomes the text 0.1 and then the nearest double, where plain widening
        // would give 0.10000000149011612.
        auto written = std::to_chars(text, text + sizeof text, mdb_get_single(pg, at));
        std::from_chars(text, written.ptr, v.real);
        v.kind = CopyValue::Real;
        return;
    }
    case MDB_MONEY: {
        // Currency is a 64-bit count of ten-thousandths: 19955000 is 1995.5000.
        std::string exact = ScaledDecimal(Int64At(pg + at), 4);
        if (!ExactReal(exact, &v.real)) {
            Inexact(col, exact);
        }
        v.kind = CopyValue::Real;
        return;
    }
    default: { // MDB_NUMERIC
        char* text = mdb_numeric_to_string(mdb_, at, col->col_scale, col->col_prec);
        std::string exact = text ? text : "";
        g_free(text);
        // The whole text must be consumed to count as an integer. 12.50 stops at the point and
        // goes on to ExactReal, and so does a number too big for 64 bits, such as
        // 9223372036854775808, which a double holds exactly. Empty text fails both tests and ends
        // in Inexact.
        auto parsed = std::from_chars(exact.data(), exact.data() + exact.size(), v.integer);
        if (parsed.ec == std::errc() && parsed.ptr == exact.data() + exact.size()) {
            return;
        }
        if (!ExactReal(exact, &v.real)) {
            Inexact(col, exact);
        }
        v.kind = CopyValue::Real;
        return;
    }
    }
}

void AccessRowReader::DecodeText(std::string_view bytes, std::string& out) {
    if (jet3_) {
        jet3_->Append(bytes, out);
    } else {
        AppendJet4Text(bytes, out);
    }
}

void AccessRowReader::ReadLongValue(MdbColumn* col, const MdbField& field, std::string& out) {
    out.clear();
    if (field.siz < MDB_MEMO_OVERHEAD) {
        Damaged(col, "заголовок длинного значения короче " + std::to_string(MDB_MEMO_OVERHEAD) + " байт");
    }
    // The header gives the whole length; the value cannot be longer than the file it is in.
    unsigned char header[MDB_MEMO_OVERHEAD];
    std::memcpy(header, mdb_->pg_buf + field.start, sizeof header);
    const size_t length = static_cast<std::uint32_t>(mdb_get_int32(header, 0)) & kLongValueLength;
    // Tested before the reserve below, so a damaged length cannot ask for more memory than the
    // file could fill.
    if (static_cast<long long>(length) > fileSize_) {
        Damaged(col, "длина значения (" + std::to_string(length) + " байт) больше самого файла");
    }
    out.reserve(length);
    // libmdb reads the pages a long value spans into our buffer, one page's worth at a time.
    col->bind_ptr = chunk_.data();
    col->cur_value_start = field.start;
    col->cur_value_len = field.siz;
    size_t n = mdb_ole_read(mdb_, col, header, chunk_.size());
    // Stops short of a chunk that would run past length, leaving n above zero; that and a read
    // ending too early are both reported below. A value of length 0 passes when the first read
    // gives nothing.
    while (n > 0 && out.size() + n <= length) {
        out.append(chunk_.data(), n);
        n = mdb_ole_read_next(mdb_, col, header);
    }
    // Unbound before the check that can throw, so the column keeps no pointer into chunk_.
    col->bind_ptr = nullptr;
    if (n > 0 || out.size() != length) {
        Damaged(col, "длинное значение обрывается: прочитано " + std::to_string(out.size() + n) + " байт из " +
                         std::to_string(length));
    }
}

// fetched_ is raised before a row is decoded, so the row number in the message counts from 1.
void AccessRowReader::Damaged(MdbColumn* col, const std::string& what) const {
    throw EDatabaseError("Файл \"" + path_ + "\" повреждён: в строке " + std::to_string(fetched_) + " таблицы \"" +
                         table_->name + "\" поле \"" + col->name + "\": " + what + ".");
}

void AccessRowReader::Unkept(MdbColumn* col, const std::string& why) const {
    throw EDatabaseError("Значение поля \"" + std::string(col->name) + "\" в строке " + std::to_string(fetched_) +
                         " таблицы \"" + table_->name + "\" файла \"" + path_ +
                         "\" нельзя прочитать без искажения: " + why + ".");
}

void AccessRowReader::Inexact(MdbColumn* col, const std::string& value) const {
    throw EDatabaseError("Значение " + value + " поля \"" + col->name + "\" в строке " + std::to_string(fetched_) +
                         " таблицы \"" + table_->name + "\" файла \"" + path_ +
                         "\" не переносится без потери знаков: в копии оно было бы округлено.");
}

} // namespace arsenal::data
