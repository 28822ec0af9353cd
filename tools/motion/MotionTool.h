#pragma once
// The two commands of tsukimi-motion.
#include <string>
#include <vector>

namespace tsukimi::motion {

int Build(const std::vector<std::string>& args);
int Dump(const std::vector<std::string>& args);

} // namespace tsukimi::motion
