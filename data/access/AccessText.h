#pragma once
// Text as Access keeps it, decoded to UTF-8 here rather than by libmdb, which reads Jet 4 text
// as UCS-2 (a character outside the Basic Multilingual Plane came out as "??") and Jet 3 text as
// Windows-1252 whatever the file says.

#include <iconv.h>
#include <string>
#include <string_view>

namespace arsenal::data {

// Jet 4 and ACE: UTF-16LE. A value beginning with FF FE is compressed: one byte per character
// (U+0000..U+00FF) in runs, a zero byte switching to two-byte units and back. Surrogate pairs
// decode to their one character; a lone surrogate becomes U+FFFD.
void AppendJet4Text(std::string_view bytes, std::string& out);

// The Windows code page a Jet 3 (Access 97) file's text is in: the one its header records, else
// the one of its sort order (a locale identifier), else Windows-1252.
int Jet3CodePage(int headerCodePage, int sortOrder);

// Jet 3 text in one code page; a byte the code page lacks becomes '?'.
class Jet3Text {
public:
    // Throws EDatabaseError when the system cannot convert the code page.
    explicit Jet3Text(int codePage);
    ~Jet3Text();
    Jet3Text(const Jet3Text&) = delete;
    Jet3Text& operator=(const Jet3Text&) = delete;

    void Append(std::string_view bytes, std::string& out);
    int CodePage() const { return codePage_; }

private:
    int codePage_;
    iconv_t cd_;
};

// The name iconv knows a Windows code page by ("CP1251").
std::string CodePageName(int codePage);

} // namespace arsenal::data
