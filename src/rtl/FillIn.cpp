/*
 * Copies the text from left to right, putting in a value wherever a percent sign and a digit name
 * one that was given.
 */
#include "FillIn.h"

String FillIn(const String& Text, std::initializer_list<String> Values)
{
    String filled;
    filled.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        // A character below '1' wraps round to a huge index and fails the range test, so "%0"
        // stays as written.
        const std::size_t place = i + 1 < Text.size() && Text[i] == L'%' ? static_cast<std::size_t>(Text[i + 1] - L'1')
                                                                         : Values.size();
        if (place < Values.size() && place < 9) {
            filled += Values.begin()[place];
            ++i;
        } else {
            filled += Text[i];
        }
    }
    return filled;
}
