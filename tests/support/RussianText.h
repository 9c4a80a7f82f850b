#pragma once
// The check that a message speaks Russian: what is left of it, once the names it quotes are put
// aside, holds Cyrillic words and no Latin ones but a few proper names (SQLite, Access, ...).

#include <string>
#include <vector>

namespace arsenal::test {

// The Latin words of `message` outside quotes ("...", «...») and outside `names` (files, tables,
// fields the message may name unquoted); a message without any Cyrillic letter gives itself.
// Empty when the message is Russian.
std::vector<std::string> NonRussianWords(const std::string& message, const std::vector<std::string>& names = {});

} // namespace arsenal::test
