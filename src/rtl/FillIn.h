// Texts with places for values, as translated texts are written.
#pragma once

#include "SysUtils.h"
#include <initializer_list>

// Text with "%1" .. "%9" replaced by the values given, in one pass: a value
// is never searched for places of its own, and a place without a value
// stays as written. A translated text may hold anything.
String FillIn(const String& Text, std::initializer_list<String> Values);
