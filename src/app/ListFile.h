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

// A list file that cannot be read. Message() says why in English;
// ListFileErrorText says it in the user's language.
class EListFileError : public EReadError {
public:
    enum TReason {
        lrCannotRead,     // Detail: the system's error code
        lrTooLarge,       // Detail: the file's size
        lrCannotExamine,  // "Save the list" could not look at the file it
                          // would replace; Detail: the system's error code
    };
    EListFileError(TReason Reason, const String& FileName, Int64 Detail);
    TReason Reason;
    String FileName;  // expanded
    Int64 Detail;
};

// Whether the names read from a list file are the file's own.
enum TListReading {
    rlWhole,           // written back in the form the next "Save the list"
                       // writes them in, they give the file's bytes again (its
                       // NULs and line breaks aside)
    rlNotWrittenBack,  // they would not
    rlTwoWays,         // UTF-16 without a mark whose bytes read as other names
                       // with the other byte first (each order with its own
                       // stray bytes), or as UTF-8 with stray NULs; UTF-16
                       // read with a NUL left out, which a lost byte leaves too
};

// What a form of list file is: the same form without its mark and behind
// one (UTF-8's for the code page, which has none), whether it is UTF-16 and
// in which byte order, its encoding, and its name as the boxes say it (none
// for the code page, which the user's language names).
struct TListForm {
    TListEncoding Plain, WithMark;
    bool Utf16, BigEndian;
    TEncoding* (*Encoding)();
    const wchar_t* Name;
};
const TListForm& ListForm(TListEncoding Form);

struct TListFileText {
    String Text;  // the lines read whole
    TListEncoding Encoding = leCodePage;
    TListReading Reading = rlWhole;
    // The lines (counted from 1 in the file) that are no text in Encoding,
    // left out of Text.
    std::vector<int> Damaged;
};

// The text of a list file of the bytes Bytes. Its form is the one under
// which the most of its lines read as names, every form weighed over the
// whole file (the system's code page, UTF-8, UTF-16 of either byte order);
// a byte-order mark is evidence for its form, and a mark of another form
// than the one taken is damage of line 1. A line that is no text in that
// form (bytes that are not UTF-8, units out of step, a character cut short,
// a control character, in a list of 7 bits a sequence UTF-8 forbids) is
// damage, left out and named in Damaged: damage costs the lines it touches
// and no other. A
// NUL is dropped: the list's window would end its text there and lose every
// line after it. A NUL byte that alone keeps a line from reading (inside a
// UTF-8 character, or an odd one out among the bytes of UTF-16 that no other
// byte could be) is left out before it is read.
TListFileText DecodeListFile(const TBytes& Bytes);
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

// The line of Text that begins at Start, as the list splits lines (at CR
// LF, LF or CR): where it ends, before its break, and where the next begins.
// Of characters or of eight-bit bytes, whose breaks are the bytes CR and LF.
struct TLineSpan {
    std::size_t End, Next;
};
template <class TChar>
TLineSpan LineAt(const TChar* Text, std::size_t Size, std::size_t Start)
{
    std::size_t end = Start;
    while (end < Size && Text[end] != TChar('\r') && Text[end] != TChar('\n'))
        ++end;
    std::size_t next = end == Size ? end : end + 1;
    if (next < Size && Text[end] == TChar('\r') && Text[next] == TChar('\n'))
        ++next;
    return {end, next};
}
inline TLineSpan LineAt(const String& Text, std::size_t Start)
{
    return LineAt(Text.data(), Text.size(), Start);
}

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
    // The lines, counted from 1 in the file, that are no text in Encoding.
    std::vector<int> Damaged;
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
// - unmarked UTF-8 or UTF-16 that would read as other text takes its mark;
// - a name holding one unit of a UTF-16 pair without the other is kept in
//   UTF-16 behind its mark, never as a replacement character.
TBytes ComputerListBytes(const String& Text, TListEncoding Replaced);

// The texts of the program's boxes about list files, in the user's language.
String LeftOutMessage(const String& FileName, const TComputerListText& List);
// The box after a list file was read with lines that are no text in its form.
String DamagedListMessage(const String& FileName, const TComputerListText& List);
// The box after a list file was read whose names may not be its own.
String NotWholeListMessage(const String& FileName, const TComputerListText& List);
// The one box after a list file was read that the list does not show whole:
// names that may not be its own, lines that are no text in its form and
// lines too long for a name, together; empty where it shows the file whole.
String ReadListMessage(const String& FileName, const TComputerListText& List);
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
// read, names that may not be its own, lines that are no text in its form,
// or lines left out; or, where Known tells the file as this program last read
// or wrote it, a file another program has changed since, holding a name that
// Shown, the list to be saved, lacks. Empty when the list would lose nothing
// of it.
String ReplaceListQuestion(const String& FileName, const TReplacedList& Replaced,
                           const TListFileState* Known = nullptr, const String& Shown = String());
