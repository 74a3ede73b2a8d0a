/*
 * Converts between column numbers and spreadsheet letters, and handles an automation server from
 * start to quit. StartApplication creates the server, CallAnswering runs a call on it from another
 * thread, and a TStartedApplication on the caller's stack quits it at scope exit. That guard keeps
 * a reference to the caller's Variant, so the Variant must outlive it.
 */
#include "AdvGridAutomation.h"

#include "Forms.h"
#include <cwctype>

namespace advgrid_automation {

String ColumnLetters(int Column)
{
    String letters;
    // There is no zero digit, hence the minus one: 28 gives B, then 27 / 26 = 1 gives A, so "AB".
    for (; Column > 0; Column = (Column - 1) / 26)
        letters.insert(letters.begin(), static_cast<wchar_t>(L'A' + (Column - 1) % 26));
    return letters;
}

int ColumnNumber(const String& Letters)
{
    long long number = 0;
    for (wchar_t c : Letters) {
        const wchar_t upper = static_cast<wchar_t>(std::towupper(c));
        // Testing the size before multiplying keeps the result at about 26 million at most, which
        // fits an int.
        if (upper < L'A' || upper > L'Z' || number > 1000000)
            return 0;
        number = number * 26 + (upper - L'A' + 1);
    }
    return static_cast<int>(number);
}

Variant StartApplication(const wchar_t* ProgId)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return CreateOleObject(ProgId);
        } catch (const EOleSysError& e) {
            const bool unknown = e.ErrorCode == REGDB_E_CLASSNOTREG || e.ErrorCode == CO_E_CLASSSTRING;
            if (unknown || attempt == 3)
                throw;
            // Waits 250 ms, then 500 ms; the third failure goes to the caller.
            Sleep(250 * attempt);
        }
    }
}

void CallAnswering(const Variant& Object, const std::function<void(const Variant& Object)>& Call)
{
    IDispatch* dispatch = Object.ToDispatch();
    if (!dispatch)
        throw EVariantError(L"Variant does not reference an automation object");
    TComPtr<IStream> packed;
    OleCheck(CoMarshalInterThreadInterfaceInStream(IID_IDispatch, dispatch, packed.ReleaseAndGetAddressOf()));
    RunAnswering([&] {
        // Declared before the pointer, so the pointer is released while COM is still initialized
        // on this thread.
        const TComInitializer com(COINIT_MULTITHREADED);
        TComPtr<IDispatch> there;
        // This call releases the stream itself, so the smart pointer has to give it up.
        OleCheck(CoGetInterfaceAndReleaseStream(packed.Detach(), IID_IDispatch,
                                                reinterpret_cast<void**>(there.ReleaseAndGetAddressOf())));
        Call(Variant(there.Get()));
    });
}

TStartedApplication::~TStartedApplication()
{
    if (!FStarted)
        return;
    try {
        FApp.OleProcedure(L"Quit");
    } catch (const Exception&) {
        // An application that will not quit ends with its last reference.
    }
}

} // namespace advgrid_automation
