// Computer lists in text files: "pclist.txt" beside the program and any
// text file the user loads.
#pragma once

#include "SysUtils.h"
#include <functional>
#include <optional>
#include <vector>

// How the bytes of a list file were read.
enum TListEncoding {
    leCodePage,     // the system's 8-bit code page
    leUtf8,         // UTF-8 without a mark
    leUtf8Mark,     // UTF-8 behind its mark
    leUtf16LE,      // UTF-16 without a mark
    leUtf16BE,
    leUtf16LEMark,  // UTF-16 behind its mark
    leUtf16BEMark,
};

// A list file that cannot be read, or not as text. Message() says why in
// English; ListFileErrorText says it in the user's language.
class EListFileError : public EReadError {
public:
    enum TReason {
        lrCannotRead,     // Detail: the system's error code
        lrTooLarge,       // Detail: the file's size
        lrBadUtf8,        // a UTF-8 mark, then bytes that are not UTF-8
        lrHalfCharacter,  // a UTF-16 mark, then an odd number of bytes
        lrCannotExamine,  // "Save the list" could not look at the file it
                          // would replace; Detail: the system's error code
    };
    EListFileError(TReason Reason, const String& FileName, Int64 Detail);
    TReason Reason;
    String FileName;  // expanded
    Int64 Detail;
    // What the file's mark says it is, where it has one the bytes do not
    // live up to; else the code page.
    TListEncoding Encoding = leCodePage;
};

// Whether the names read from a list file are the file's own.
enum TListReading {
    rlWhole,           // written back in the form they were read in, they give
                       // the file's bytes again (its NULs and line breaks aside)
    rlNotWrittenBack,  // they would not
    rlTwoWays,         // UTF-16 without a mark whose bytes read as other names
                       // another way: with the other byte first, or with
                       // another NUL byte left out
};

struct TListFileText {
    String Text;
    TListEncoding Encoding = leCodePage;
    TListReading Reading = rlWhole;
};

// The text of a list file of the bytes Bytes, decoded by its byte-order
// mark; without one as UTF-8 where the bytes are UTF-8 and not all 7-bit,
// as UTF-16 where its units show it to be, else in the system's code page.
// A NUL is dropped: the list's window would end its text there and lose
// every line after it. A NUL byte that alone keeps the bytes from reading
// as UTF-8 or UTF-16 (inside a character, or an odd one out among the bytes
// of UTF-16) is left out before they are read. A mark the bytes do not live
// up to raises EListFileError naming FileName.
TListFileText DecodeListFile(const TBytes& Bytes, const String& FileName);
// How many times a list file that another program changes while it is read
// is read before what the last reading found is taken as it is.
constexpr int ListFileReadings = 3;
// The bytes of the list file FileName; raises EListFileError when it cannot
// be read. Whole is false where the file changed each time it was read:
// the bytes are then what the last reading found.
TBytes ReadListBytes(const String& FileName, bool& Whole);
// For tests: what another program does to a list file at a step of its
// reading, on the reading thread.
enum TListReadStep {
    lsSizeTaken,  // the file is open and its size known; nothing read yet
    lsClosed,     // the bytes are read and the file closed
};
extern std::function<void(const String& FileName, TListReadStep Step)> ListReadStepForTests;
// Whether FileName may hold a list: false only where there is no such file,
// or a folder stands there. A file that cannot be looked at is no absent
// file: reading it says why.
bool MayHoldList(const String& FileName);

// A list file as this program last read or wrote it, or found none: what
// "Save the list" compares the file with before it replaces it.
struct TListFileState {
    bool Exists = false;      // false: no file, or a folder, of the name
    bool Read = false;        // its bytes were read or written: the rest holds
    Int64 Size = 0;           // in bytes
    Int64 WriteTime = 0;      // last written, as the system counts; 0 unknown
    std::size_t Content = 0;  // a hash of the bytes
    bool InPart = false;      // changed by another program each time it was read
};
// The state of FileName just written with Bytes.
TListFileState WrittenListFile(const String& FileName, const TBytes& Bytes);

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
    TListEncoding Encoding = leCodePage;
    TListReading Reading = rlWhole;
    // Another program changed the file each time it was read: the text is
    // what the last reading found, and may lack some of the file.
    bool Changing = false;
    // The file as the reading found it.
    TListFileState File;
};
TComputerListText ReadComputerList(const String& FileName);

// The bytes "Save the list" writes for Text, one line of it per line ended by
// CR LF, in the encoding of the file they replace (Replaced), with its mark
// and byte order, so that other programs find the file as they left it; a
// new file is in the system's code page. Where the bytes would not read back
// as the same lines:
// - names that the code page cannot hold, or code-page bytes that would read
//   as UTF-8, are written in UTF-8 behind its mark, never as "?";
// - unmarked UTF-8 or UTF-16 that would read as other text takes its mark.
TBytes ComputerListBytes(const String& Text, TListEncoding Replaced);

// The texts of the program's boxes about list files, in the user's language.
String LeftOutMessage(const String& FileName, const TComputerListText& List);
// The box after a list file was read whose names may not be its own.
String NotWholeListMessage(const String& FileName, const TComputerListText& List);
String ListFileErrorText(const EListFileError& Error);
// The box after a list file was read that changed each time it was read,
// and the question "Save the list" asks before it replaces such a file.
String ChangingListMessage(const String& FileName);
String ChangingListQuestion(const String& FileName);
// The file "Save the list" would replace, as the list would read it.
struct TReplacedList {
    bool Exists = false;
    Int64 Size = 0;                        // in bytes; 0 where there is no file
    Int64 WriteTime = 0;                   // last written, as the system counts
    std::size_t Content = 0;               // a hash of the bytes read
    std::optional<EListFileError> Unread;  // why it could not be read
    TComputerListText List;                // what was read
    TListEncoding Encoding = leCodePage;   // the encoding to write it in
};
// FileName examined before it is replaced; no file (or a folder) of that
// name is an empty list. A file that cannot be looked at (anything but "no
// such file") raises EListFileError lrCannotExamine: it is never taken for
// an absent one.
TReplacedList ExamineReplacedList(const String& FileName);
// Whether two examinations found the same file: its size, time and bytes.
bool SameReplacedFile(const TReplacedList& Before, const TReplacedList& Now);
// The question "Save the list" asks before it replaces FileName, which holds
// what the list does not show: the file not read, changing each time it was
// read, names that may not be its own, or lines left out; or, where Known
// tells the file as this program last read or wrote it, a file another
// program has changed since, with something in it. Empty when the list
// would lose nothing of it.
String ReplaceListQuestion(const String& FileName, const TReplacedList& Replaced,
                           const TListFileState* Known = nullptr);
