// Where a button's picture sits beside its caption; shared by the class
// library's buttons and the skin painters, which lay them out alike.
#pragma once

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
