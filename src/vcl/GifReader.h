// GIF pictures read by the project's own reader: the first frame, shown on
// the picture's logical screen.
#pragma once
#include "Graphics.h"
#include <vector>

class TGifPicture : public TGraphic {
public:
    TGifPicture();
    ~TGifPicture() override;

    // The logical screen's size (the first frame's extent when the screen
    // states none).
    bool GetEmpty() const override { return !frame_; }
    int GetWidth() const override { return screenWidth_; }
    int GetHeight() const override { return screenHeight_; }
    // A GIF picture is not resized in place: EInvalidGraphicOperation.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;

    // Reads every block of the GIF from the stream's position to its end,
    // holding the screen and each frame's size against the pixel limit in
    // force as it reads them, before anything of that size is made, and
    // decodes the first frame. EInvalidGraphic when the bytes hold no frame
    // or the first frame's codes stop before it is whole; the picture is
    // unchanged then.
    void LoadFromStream(TStream* Stream) override;
    // Reads Bytes as LoadFromStream reads a stream, keeping only what is
    // drawn: for a holder that keeps the bytes itself, so that they are not
    // held twice. The picture then saves nothing.
    void LoadToDraw(const std::vector<Byte>& Bytes);
    // The bytes that were read.
    void SaveToStream(TStream* Stream) override;

protected:
    // The first frame's part on the screen at its place, scaled with the
    // screen into Rect; the rest of the screen, and the frame's
    // transparent colour, show what lies below.
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    void TakeRead(const std::vector<Byte>& Bytes);

    std::vector<Byte> data_;
    // The first frame's part on the screen, and its place there.
    TOwned<TBitmap> frame_;
    TRect framePlace_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};
