// The start-up benchmark's reference, an empty window program: a plain form
// of the main window's designed size and caption, created and shown the way
// the program creates and shows its main window (the class library's units
// started, the application's window, the message loop), with nothing on it.
#include <windows.h>
#include "BenchStartup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const bench::TStartedUnits units(bench::VisualUnits());
    SetThreadLocale(MAKELCID(1049, SORT_DEFAULT));
    Application->Initialize();
    Application->SetTitle(L"Tavelin");
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->SetClientWidth(974);
    form->SetClientHeight(618);
    form->SetCaption(L"Tavelin (v.1.0.2)");
    Application->Run();
    return 0;
}
