#include "office/calc/TextWidth.h"

#include <cmath>

namespace arsenal::office {

namespace {

// Liberation Sans, thousandths of an em: U+0020 to U+007E, then U+0400 to U+045F.
constexpr int16_t kAscii[] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584,
};
constexpr int16_t kCyrillic[] = {
    667, 667, 865, 542, 719, 667, 278,  278, 500, 1057, 1010, 854, 583, 722, 635, 719, 667, 656, 667, 542,
    677, 667, 923, 604, 719, 719, 583,  656, 833, 722,  778,  719, 667, 722, 611, 635, 760, 667, 740, 667,
    917, 938, 792, 885, 656, 719, 1010, 722, 556, 573,  531,  365, 583, 556, 669, 458, 559, 559, 438, 583,
    688, 552, 556, 542, 556, 500, 458,  500, 823, 500,  573,  521, 802, 823, 625, 719, 521, 510, 750, 542,
    556, 556, 556, 365, 510, 500, 222,  278, 222, 906,  812,  556, 438, 559, 500, 552,
};
// A character of another script: about the widest Latin capitals.
constexpr int kOther = 778;
// Wide scripts (CJK and the like) take a whole em.
constexpr char32_t kFirstWide = 0x2E80;

int Advance(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) {
        return kAscii[c - 0x20];
    }
    if (c >= 0x400 && c <= 0x45F) {
        return kCyrillic[c - 0x400];
    }
    if (c == 0xA0) {
        return kAscii[0]; // a no-break space, as wide as a space
    }
    return c >= kFirstWide ? 1000 : kOther;
}

} // namespace

int64_t TextAdvance(std::string_view utf8) {
    int64_t total = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        total += Advance(c);
        i += length;
    }
    return total;
}

int32_t ColumnWidthFor(int64_t advance, double points) {
    // A point is 0.35278 mm; the cell keeps a margin on either side; a tenth to spare.
    constexpr double kHundredthsPerPoint = 35.278;
    constexpr double kSpare = 1.1;
    constexpr double kMargins = 300;
    const double text = static_cast<double>(advance) / 1000.0 * points * kHundredthsPerPoint;
    return static_cast<int32_t>(std::lround(text * kSpare + kMargins));
}

} // namespace arsenal::office
