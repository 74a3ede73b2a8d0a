// TIFF directories walked before the platform's codec reads any of them.
#pragma once
#include "Classes.h"
#include <vector>

// Walks the directories of the TIFF in Bytes in the order of their chain,
// each once: a directory that lies outside the bytes or over another (a
// loop in the chain among them) is damage, so no more directories are read
// than the bytes can hold. Every directory's size, as the codec reads it
// (the first of a tag named twice), is held to the pixel limit in force;
// a tile larger than its picture rounded up to whole 16-pixel tiles, and a
// strip or tile of the first directory (the one decoded) whose bytes lie
// outside the file, are damage.
// EPictureTooLarge or EInvalidGraphic with Invalid.
void CheckTiffDirectories(const std::vector<Byte>& Bytes, const wchar_t* Invalid);
