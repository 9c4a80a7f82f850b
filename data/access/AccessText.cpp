/*
 * Turns the text bytes of an Access file into UTF-8. Jet 4 text goes through AppendJet4Text, which
 * undoes the compression and feeds UTF-16 units to Utf16Decoder; Jet 3 text goes through a
 * Jet3Text, which keeps one iconv descriptor for its whole life. A Jet 3 reader first picks the
 * code page with Jet3CodePage and then builds the Jet3Text from it. Both paths append to the
 * caller's string without clearing it, and put a substitute for what they cannot decode instead of
 * failing.
 */
#include "data/access/AccessText.h"

#include "data/DatabaseError.h"

#include <cerrno>

namespace arsenal::data {

namespace {

// Expects a code point up to U+10FFFF that is no surrogate; the decoder passes U+FFFD in place of
// a lone one. U+0416 takes the two-byte branch: 0xC0 | 0x10 and 0x80 | 0x16 give D0 96.
void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 code units to UTF-8, pairing surrogates.
class Utf16Decoder {
public:
    explicit Utf16Decoder(std::string& out) : out_(out) {}
    // Text ending in a high surrogate has no later unit to reveal it, so its U+FFFD is written
    // here; the output string must outlive the decoder.
    ~Utf16Decoder() { Flush(); }
    Utf16Decoder(const Utf16Decoder&) = delete;
    Utf16Decoder& operator=(const Utf16Decoder&) = delete;

    void Unit(char16_t u) {
        if (u >= 0xDC00 && u <= 0xDFFF && high_) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600.
            AppendUtf8(0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (u - 0xDC00), out_);
            high_ = 0;
            return;
        }
        // A high surrogate still waiting here did not get its low half, so its U+FFFD goes out
        // before this unit and the order is kept.
        Flush();
        if (u >= 0xD800 && u <= 0xDBFF) {
            high_ = u;
        } else {
            AppendUtf8(u >= 0xDC00 && u <= 0xDFFF ? 0xFFFD : u, out_);
        }
    }

private:
    void Flush() {
        if (high_) {
            AppendUtf8(0xFFFD, out_);
            high_ = 0;
        }
    }

    std::string& out_;
    char16_t high_ = 0;
};

char16_t UnitAt(std::string_view b, size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8));
}

// The ANSI code page of a Windows locale, by its primary language (and, where one language is
// written in two scripts, by the whole identifier).
int CodePageOfLocale(int lcid) {
    switch (lcid) {
    case 0x0C1A: // Serbian, Cyrillic
    case 0x1C1A: // Bosnian, Cyrillic
        return 1251;
    case 0x0804: // Chinese, PRC
    case 0x1004: // Chinese, Singapore
        return 936;
    case 0x0404: // Chinese, Taiwan
    case 0x0C04: // Chinese, Hong Kong
    case 0x1404: // Chinese, Macao
        return 950;
    default:
        break;
    }
    // The low ten bits are the primary language: 0x0419 gives 0x19. Serbian, Croatian and Bosnian
    // share 0x1A, so the Cyrillic identifiers have to be caught above, before 0x1A answers 1250.
    switch (lcid & 0x3FF) {
    case 0x02: // Bulgarian
    case 0x19: // Russian
    case 0x22: // Ukrainian
    case 0x23: // Belarusian
    case 0x28: // Tajik
    case 0x2F: // Macedonian
    case 0x3F: // Kazakh
    case 0x40: // Kyrgyz
    case 0x44: // Tatar
    case 0x50: // Mongolian
        return 1251;
    case 0x05: // Czech
    case 0x0E: // Hungarian
    case 0x15: // Polish
    case 0x18: // Romanian
    case 0x1A: // Croatian
    case 0x1B: // Slovak
    case 0x1C: // Albanian
    case 0x24: // Slovenian
        return 1250;
    case 0x08:
        return 1253; // Greek
    case 0x1F:
        return 1254; // Turkish
    case 0x0D:
        return 1255; // Hebrew
    case 0x01:       // Arabic
    case 0x20:       // Urdu
    case 0x29:       // Persian
        return 1256;
    case 0x25: // Estonian
    case 0x26: // Latvian
    case 0x27: // Lithuanian
        return 1257;
    case 0x2A:
        return 1258; // Vietnamese
    case 0x1E:
        return 874; // Thai
    case 0x11:
        return 932; // Japanese
    case 0x12:
        return 949; // Korean
    default:
        return 0;
    }
}

bool Convertible(int codePage) {
    if (codePage <= 0) {
        return false;
    }
    iconv_t cd = iconv_open("UTF-8", CodePageName(codePage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    iconv_close(cd);
    return true;
}

} // namespace

void AppendJet4Text(std::string_view b, std::string& out) {
    Utf16Decoder decoder(out);
    if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xFE) {
        bool compressed = true;
        size_t i = 2;
        // FF FE 41 00 16 04 00 42 reads as A, a switch, the unit 0x0416, a switch back and B.
        while (i < b.size()) {
            if (b[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                decoder.Unit(static_cast<unsigned char>(b[i]));
                ++i;
            } else if (i + 1 < b.size()) {
                decoder.Unit(UnitAt(b, i));
                i += 2;
            } else {
                break; // an odd byte at the end
            }
        }
        return;
    }
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        decoder.Unit(UnitAt(b, i));
    }
}

int Jet3CodePage(int headerCodePage, int sortOrder) {
    if (Convertible(headerCodePage)) {
        return headerCodePage;
    }
    int byLocale = CodePageOfLocale(sortOrder);
    // 0x0409 has no entry in the table, gives 0 and ends at 1252. That last resort is not tried
    // out here, so building the Jet3Text can still throw.
    return Convertible(byLocale) ? byLocale : 1252;
}

std::string CodePageName(int codePage) {
    return "CP" + std::to_string(codePage);
}

Jet3Text::Jet3Text(int codePage) : codePage_(codePage), cd_(iconv_open("UTF-8", CodePageName(codePage).c_str())) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
        throw EDatabaseError("Текст в кодировке Windows-" + std::to_string(codePage) +
                             " нельзя прочитать: эта кодировка в системе не установлена.");
    }
}

Jet3Text::~Jet3Text() {
    iconv_close(cd_);
}

void Jet3Text::Append(std::string_view bytes, std::string& out) {
    // Puts the descriptor back in its initial state, since one descriptor serves value after
    // value.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* to = buffer;
        size_t toLeft = sizeof buffer;
        size_t rc = iconv(cd_, &in, &inLeft, &to, &toLeft);
        out.append(buffer, static_cast<size_t>(to - buffer));
        // E2BIG just means the buffer is full, and the loop goes on from where in stands. After
        // any other error one byte is skipped, so the text behind a bad byte is still read.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte the code page does not define, or a character cut at the end.
            out += '?';
            ++in;
            --inLeft;
        }
    }
}

} // namespace arsenal::data
