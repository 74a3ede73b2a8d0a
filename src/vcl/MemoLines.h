// A memo's text as lines, for a text of many lines that its caller puts in a
// piece at a time while its windows answer between the pieces.
#pragma once

#include "StdCtrls.h"

// Text as a memo's lines hold it: lines from any line break become CR LF
// lines, and a text that ends in a break keeps one. Made on any thread.
String MemoLinesText(const String& Text);

// Puts Piece, whole CR LF lines, at the end of Memo's text with no word of a
// change; the view and the selection stay where they were.
void AppendMemoLines(TCustomMemo* Memo, const String& Piece);
// Tells the change of the pieces put in, once, as a text set whole would.
void EndAppendingMemoLines(TCustomMemo* Memo);
