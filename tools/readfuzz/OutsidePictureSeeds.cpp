/*
 * Gathers sets of picture files, built in memory by the form builders, as byte strings that
 * readers can damage and load.
 */
#include "OutsidePictureSeeds.h"
#include "InkJpeg.h"
#include "MetafileForms.h"
#include "PictureForms.h"

namespace readfuzz {

std::vector<std::string> MetafileSeeds()
{
    return {metafileforms::RecordedEmf(), metafileforms::RecordedWmf(true),
            metafileforms::EmfPlusFile(metafileforms::EmfPlusRedRectangle())};
}

std::vector<std::string> TiffSeeds()
{
    using pictureforms::TiffChain;
    return {TiffChain({1, 0, 16, 16}), TiffChain({4, 0}), TiffChain({4, 0, 16, 16})};
}

std::vector<std::string> InkJpegSeeds()
{
    std::vector<std::string> seeds;
    for (const inkjpeg::TInkForm form :
         {inkjpeg::TInkForm::AdobeCmyk, inkjpeg::TInkForm::AdobeYcck, inkjpeg::TInkForm::PlainCmyk}) {
        // The last argument is true for the AdobeYcck form alone.
        const std::vector<unsigned char> file = inkjpeg::InkJpeg(24, 16, form, form == inkjpeg::TInkForm::AdobeYcck);
        // The builder returns unsigned bytes, so the range is copied into a string.
        seeds.emplace_back(file.begin(), file.end());
    }
    return seeds;
}

} // namespace readfuzz
