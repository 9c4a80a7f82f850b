#pragma once
// A program that may hold a password keeps it in its own memory only: from the first call on it
// dumps no core and no other process of its user may trace it or read its memory
// (PR_SET_DUMPABLE 0, RLIMIT_CORE 0), as password managers do. libpq keeps the password a
// connection was made with until the connection ends, so wiping the program's own copies is not
// enough. The windows call it at start, and every secret held calls it as it is made.

namespace arsenal::data {

void ProtectSecrets();

} // namespace arsenal::data
