// Computer lists in text files: "pclist.txt" beside the program and any
// text file the user loads.
#pragma once

#include "SysUtils.h"
#include <vector>

// The text of the list file FileName: decoded by its byte-order mark, as
// UTF-16 without a mark where its zero bytes show it to be, else in the
// system's code page. A NUL character inside a line is dropped: the list's
// window would end its text there and lose every line after it. A file that
// cannot be read, or not as text (a mark it does not live up to), raises an
// exception whose message names the file and the reason.
String ReadListFile(const String& FileName);

// A name in the domain name system is at most 255 characters long: a longer
// line is no computer name. Such a line is left out of the list when the file
// is read, so that the list's edit never takes in a line of megabytes, which
// the platform's edit measures for many seconds while the window waits.
constexpr std::size_t LongestComputerName = 255;

// A computer list file as the list shows it: its lines that can be computer
// names, with their breaks, and the lines left out.
struct TComputerListText {
    struct TLeftOut {
        int Line;            // counted from 1 in the file
        std::size_t Length;  // in characters
    };
    String Text;
    std::vector<TLeftOut> LeftOut;
};
TComputerListText ReadComputerList(const String& FileName);
// The text of the box that tells the user what the list left out of FileName.
String LeftOutMessage(const String& FileName, const TComputerListText& List);
