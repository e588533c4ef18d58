/*
 * Unpacks a packed code into its characters, starting with the most significant byte.
 */
#include "platform/au/FourCharCode.h"

namespace au {

std::string fourCharCodeText(FourCharCode code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[i] = char((code >> (24 - 8 * i)) & 0xff);
    return text;
}

} // namespace au
