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
    // The bytes that were read.
    void SaveToStream(TStream* Stream) override;
    // Bytes the decoded first frame holds: a frame may pass its screen.
    Int64 FrameBytes() const { return frame_ ? Int64(frame_->GetWidth()) * frame_->GetHeight() * 4 : 0; }

protected:
    // The first frame at its place on the screen, scaled with it into Rect
    // and cut at the screen's edge; the rest of the screen, and the frame's
    // transparent colour, show what lies below.
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    std::vector<Byte> data_;
    TOwned<TBitmap> frame_;
    TRect framePlace_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};
