// The frames of a skinned form's animations ("Caption" test skin): one
// hover-fade frame of a caption button (TacSBAnimation: its picture kept,
// only the alpha changes) against a plain UpdateLayeredWindow of the same
// picture, and one minimise frame (TacMinTimer: the form image stretched
// into the frame bitmap and shown) against a plain StretchBlt plus
// UpdateLayeredWindow of the same image. Prints the ratios.
#include <windows.h>
#include <cstdio>
#include "BenchClock.h"
#include "BenchSkin.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "PlatformProbe.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "acGraphicsStartup.h"
#include "sSkinManager.h"
#include "sSkinManagerStartup.h"
#include "sGraphUtils.h"
#include "sSkinProviderAnim.h"

namespace {

// Reference for both ratios: shows a ready bitmap in a layered window with one UpdateLayeredWindow
// call and no drawing. With AC_SRC_ALPHA the picture's own per-pixel alpha is multiplied by Alpha,
// so the bitmap must be 32-bit with premultiplied colours. The window takes the bitmap's size and
// moves to At.
void PlainUpdate(HWND Wnd, TBitmap* Bmp, const POINT& At, Byte Alpha)
{
    const TWindowDC screen(nullptr);
    POINT at = At, source{0, 0};
    SIZE size{Bmp->GetWidth(), Bmp->GetHeight()};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, Alpha, AC_SRC_ALPHA};
    UpdateLayeredWindow(Wnd, screen.Get(), &at, &size, Bmp->GetCanvas()->GetHandle(), &source, 0, &blend, ULW_ALPHA);
}

} // namespace

int wmain()
{
    SysUtils_Initialize();
    Graphics_Initialize();
    Controls_Initialize();
    Forms_Initialize();
    SkinGraphics_Initialize();
    sSkinManager_Initialize();
    {
        // Declared before the manager so that it is destroyed after it; the skin is loaded with
        // this directory at hand.
        testing_support::TempDir dir;
        TOwned<TsSkinManager> manager(bench::LoadDescribedSkin(dir, bench::FixtureSkin(L"Caption.skin"), L"Caption"));
        PlatformProbe().CompositionEnabled = true;
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBorderStyle(bsSizeable);
        form->SetBounds(100, 100, 500, 360);
        form->Show();
        auto* provider = New<TsSkinProvider>(form.get());
        provider->FCommonData->SetSkinManager(manager.get());
        provider->FCommonData->UpdateIndexes(true);
        provider->PrepareForm();
        provider->FCommonData->BGChanged = true;
        // A wParam of 1 stands for the whole window frame. Sent here, after BGChanged is set, this
        // paint falls outside the timed loops.
        SendMessageW(form->GetHandle(), WM_NCPAINT, 1, 0);
        constexpr int frames = 300;
        // Gives the seconds per frame: each of the five tries runs 300 frames and divides by that
        // number. The frame index goes to the body so that it can vary the alpha or the step from
        // frame to frame.
        auto timed = [](auto&& f) {
            return bench::Best(5, [&] {
                const double start = bench::Seconds();
                for (int i = 0; i < frames; ++i)
                    f(i);
                return (bench::Seconds() - start) / frames;
            });
        };

        // The hover fade: frames between its ends, the picture made once.
        provider->ButtonClose.cpState = 1;
        TOwned<TacSBAnimation> fade(New<TacSBAnimation>(nullptr));
        fade->Provider = provider;
        fade->FormHandle = form->GetHandle();
        fade->SkinData = provider->FCommonData;
        fade->PBtnData = &provider->ButtonClose;
        fade->MaxIterations = 10;
        fade->StartAnimation(1, true);
        // The alpha runs from 25 to 224 and then starts over: frame 199 gets 224, frame 200 gets
        // 25 again. It never reaches 0 or 255.
        const double fadeFrame = timed([&](int i) { fade->UpdateForm(static_cast<Byte>(25 + i % 200)); });
        HWND fadeWnd = fade->AForm->GetHandle();
        RECT fr{};
        GetWindowRect(fadeWnd, &fr);
        // Same window, picture, position and alpha sequence as the fade loop, so the two differ
        // only in what UpdateForm does around the update.
        const double plainFade =
            timed([&](int i) { PlainUpdate(fadeWnd, fade->ABmp, POINT{fr.left, fr.top}, static_cast<Byte>(25 + i % 200)); });

        // The minimise: each frame from the start again, so that all are in-between frames.
        TOwned<TacMinTimer> timer(New<TacMinTimer>(provider));
        // The timer's present image is freed before the pointer is replaced, as the assignment
        // alone would leak it.
        FreeAndNil(timer->SavedImage);
        timer->SavedImage = provider->CreateFormBitmap(false);
        // With the timer off, frames advance only through the direct TimeHandler calls below.
        timer->SetEnabled(false);
        HWND animWnd = timer->AnimForm->GetHandle();
        const double minFrame = timed([&](int i) {
            // Restarting at frames 0, 8, 16 and so on keeps the animation from running to its end.
            // The 38 InitData calls in 300 frames are part of the measured time.
            if (i % 8 == 0) {
                timer->Minimized = false;
                timer->InitData();
            }
            timer->TimeHandler();
        });
        TBitmap* image = timer->SavedImage;
        TOwned<TBitmap> frame(MakeBitmap32(image->GetWidth(), image->GetHeight()));
        const double plainMin = timed([&](int i) {
            // Shrinks in eighths about the centre: at step 3 an image 500 wide is drawn 312 wide
            // from x = 94. Step 7 still leaves one eighth, so the size does not fall to zero, and
            // the alpha below goes from 200 down to 60.
            const int w = image->GetWidth() * (8 - i % 8) / 8, h = image->GetHeight() * (8 - i % 8) / 8;
            StretchBlt(frame->GetCanvas()->GetHandle(), (image->GetWidth() - w) / 2, (image->GetHeight() - h) / 2, w, h,
                       image->GetCanvas()->GetHandle(), 0, 0, image->GetWidth(), image->GetHeight(), SRCCOPY);
            PlainUpdate(animWnd, frame.get(), POINT{100, 100}, static_cast<Byte>(200 - i % 8 * 20));
        });
        std::printf("fade picture %d x %d, form image %d x %d\n", fade->ABmp->GetWidth(), fade->ABmp->GetHeight(),
                    image->GetWidth(), image->GetHeight());
        std::printf("%-16s %12s %12s %7s\n", "frame", "library us", "plain us", "ratio");
        std::printf("%-16s %12.1f %12.1f %7.2f\n", "hover fade", fadeFrame * 1e6, plainFade * 1e6, fadeFrame / plainFade);
        std::printf("%-16s %12.1f %12.1f %7.2f\n", "minimise", minFrame * 1e6, plainMin * 1e6, minFrame / plainMin);
        provider->SetFormState(0);
    }
    // The block above has closed, so the form, manager and animations are gone before their units
    // are finalized, in the reverse of the starting order.
    sSkinManager_Finalize();
    SkinGraphics_Finalize();
    Forms_Finalize();
    Controls_Finalize();
    Graphics_Finalize();
    SysUtils_Finalize();
    return 0;
}
