// The name an author most likely meant when a name is unknown: the known name closest
// in spelling, compared without regard to case. Nothing is suggested for names too far
// apart to be a slip of the keyboard, so most unknown names get no suggestion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cgc {

// "" when no known name is close to `wanted`; among equally close ones the first in
// byte order, so the message does not depend on how `known` was gathered.
std::string ClosestName(std::string_view wanted, const std::vector<std::string_view>& known);

// " (did you mean 'NAME'?)" for the closest known name, or "".
std::string DidYouMean(std::string_view wanted, const std::vector<std::string_view>& known);

}  // namespace cgc
