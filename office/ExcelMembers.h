#pragma once
// The identities of Excel's application: its class, its interfaces, and the dispatch ids of the
// members the report calls, shared by TExcelApplication and every server of the class. Range.Item
// keeps Excel's published id 170; Value is reached by its name.

#include "office/Dispatch.h"

namespace arsenal::office::excel {

inline constexpr const char* kApplicationClassId = "{00024500-0000-0000-C000-000000000046}";
inline constexpr const char* kApplicationInterfaceId = "{000208D5-0000-0000-C000-000000000046}";
inline constexpr const char* kApplicationEventsId = "{00024413-0000-0000-C000-000000000046}";

enum : DispId {
    kWorkbooks = 1,
    kScreenUpdating = 2,
    kCells = 3,
    kVisible = 4,
    kQuit = 5,
    kOpen = 6,
    kValue = 7,
    kItem = 170,
};

// Workbooks.Open: the file name, twelve optional arguments.
inline constexpr size_t kOpenOptionalCount = 12;
// The member name Range.Value is looked up by.
inline constexpr const char* kValueName = "value";

} // namespace arsenal::office::excel
