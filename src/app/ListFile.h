// Computer lists in text files: "pclist.txt" beside the program and any
// text file the user loads.
#pragma once

#include "SysUtils.h"

// The text of the list file FileName: decoded by its byte-order mark, as
// UTF-16 without a mark where its zero bytes show it to be, else in the
// system's code page. A NUL character inside a line is dropped: the list's
// window would end its text there and lose every line after it. A file that
// cannot be read, or not as text (a mark it does not live up to), raises an
// exception whose message names the file and the reason.
String ReadListFile(const String& FileName);
